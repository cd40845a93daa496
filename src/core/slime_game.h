// The slime play controller: the game mode, opening play, touch tracking with the squelch
// loop and the touch reward, timed coins and the stored double-coin boost.
#pragma once

#include <memory>
#include <string>

#include "maker/play_link.h"
#include "platform/engine/audio.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

class MeshDeformer;

class SlimeGame : public Behaviour, public PlayControllerLink {
public:
    static SlimeGame* Instance;

    // Stored keys, spelled here only.
    inline static const std::string kModeKey = "mode";
    inline static const std::string kX2TimerKey = "KelpGame_X2_Spawn_Coin_timer";
    /// The boost's remaining time is stored on frames whose counter is a multiple of this.
    static constexpr int kBoostSaveEveryFrames = 100;

    bool isStarted = false;
    Ref<GameObject> activeGameItem;  ///< carries the slime mesh and the deformer
    int mode = 0;
    bool isTouch = false;  ///< touched in the previous late step
    std::shared_ptr<AudioClip> currentSlimeSound;
    float basicFOV = 60;
    float mode4FOV = 60;
    float rewardMultiplier = 0;
    float timer_Touch = 0;
    float baseTimeSpawnCoin = 5;
    float timeRandomCoin = 2;
    float timeDestroyCoin = 5;
    float timer_SpawnCoin = 0;
    bool X2_Spawn_Coin = false;
    float X2_Spawn_Coin_time = 120;
    float X2_Spawn_Coin_timer = 0;
    Ref<MeshDeformer> meshDeformerScript;
    float timeLeftToNextReward = 0;

    void Open();
    void Activate_X2_Coin(bool resetTimer);
    bool IsCanGenerateCoinAndCrystal() const { return mode != 3 && mode != 7; }
    /// Red, green and blue of `color` with alpha 0.78.
    void ChangeColorLizun(const Color& color);
    /// The slime sound buttons reach this; the squelch stays currentSlimeSound.
    void ChangeSlimeSound(int num);
    void UpdateReward();
    /// Shows the coin counter: the parent of the wallet's currency label.
    static void ShowCoinCounter();

    // PlayControllerLink
    bool IsSlimeTouched() const override { return isTouch; }
    GameObject* ActiveSlime() const override { return activeGameItem.get(); }
    float CoinLifetime() const override { return timeDestroyCoin; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    void UpdateTimedCoins(float dt);
};

}  // namespace gloop
