/*
 * Runs play with the slime, from a frozen start until the scene goes. Awake registers the
 * controller and stops game time, Start finds the deformer and hides the slime, and Open shows it,
 * restarts time and picks up a stored boost. After that Update counts down to the next coin, while
 * LateUpdate turns the deformer's touch state into a sound loop and a currency reward. The mode
 * decides whether coins and the boost run at all, so a loader must set it before calling Open.
 */
#include "core/slime_game.h"

#include <algorithm>

#include "audio/sound_player.h"
#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "economy/rewarded_video_controller.h"
#include "maker/child_objects_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

SlimeGame* SlimeGame::Instance = nullptr;

void SlimeGame::Awake() {
    Instance = this;
    // The same object is registered a second time under its link interface, for callers that know
    // only PlayControllerLink.
    PlayControllerLink::Instance = this;
    Screen::SetNeverSleep(true);
    // Holds game time still until Open sets the scale to 1.
    Time::SetTimeScale(0);
    Time::SetFixedDeltaTime(0.02f);
}

void SlimeGame::OnDestroy() {
    // Each pointer is cleared only if it still names this object, so a controller that registered
    // later keeps its place.
    if (Instance == this) Instance = nullptr;
    if (PlayControllerLink::Instance == this) PlayControllerLink::Instance = nullptr;
}

void SlimeGame::ReadFields(const Fields& f) {
    f.GetRef("activeGameItem", activeGameItem);
    f.GetAsset("currentSlimeSound", currentSlimeSound);
    f.Get("basicFOV", basicFOV);
    f.Get("mode4FOV", mode4FOV);
    f.Get("baseTimeSpawnCoin", baseTimeSpawnCoin);
    f.Get("timeRandomCoin", timeRandomCoin);
    f.Get("timeDestroyCoin", timeDestroyCoin);
    f.Get("X2_Spawn_Coin_time", X2_Spawn_Coin_time);
}

void SlimeGame::Start() {
    if (GameObject* slime = activeGameItem.get()) {
        meshDeformerScript = slime->GetComponent<MeshDeformer>();
        // Open must come after this Start, or the slime it had shown would be hidden again.
        slime->SetActive(false);
    } else {
        Log::Warning("SlimeGame: no slime object (activeGameItem)");
    }
    mode = Store::GetInt(kModeKey, 0);
}

void SlimeGame::ShowCoinCounter() {
    // Any missing link in the chain from wallet to label to parent ends in a null panel, and
    // nothing happens.
    const RewardedVideoController* wallet = RewardedVideoController::Instance;
    const Label* label = wallet ? wallet->currencyLabel.get() : nullptr;
    Transform* panel = label ? label->transform()->parent() : nullptr;
    if (panel) panel->gameObject()->SetActive(true);
}

void SlimeGame::Open() {
    if (Camera* cam = Camera::main()) cam->fieldOfView = basicFOV;
    if (GameObject* slime = activeGameItem.get()) {
        slime->SetActive(true);
        if (Grid* grid = slime->GetComponent<Grid>()) grid->ClothActivate_Cor();
    }
    ShowCoinCounter();
    isStarted = true;
    Time::SetTimeScale(1);
    // Modes 3 and 7 skip this and leave the stored boost time untouched for a later game.
    if (IsCanGenerateCoinAndCrystal()) {
        X2_Spawn_Coin_timer = Store::GetFloat(kX2TimerKey, 0);
        // A stored 45 resumes the boost with 45 seconds left; 0 or less leaves the flag as it was.
        if (X2_Spawn_Coin_timer > 0) X2_Spawn_Coin = true;
    }
}

void SlimeGame::Activate_X2_Coin(bool resetTimer) {
    X2_Spawn_Coin = true;
    // Without a reset the time left is kept, so the boost goes on from wherever the timer stands.
    if (resetTimer) X2_Spawn_Coin_timer = X2_Spawn_Coin_time;
    // Kept at once too: a boost just earned would otherwise be lost if the game ended
    // before its first hundredth frame.
    Store::SetFloat(kX2TimerKey, X2_Spawn_Coin_timer);
}

void SlimeGame::ChangeColorLizun(const Color& color) {
    GameObject* slime = activeGameItem.get();
    Renderer* r = slime ? slime->GetComponent<SkinnedMeshRenderer>() : nullptr;
    if (!r || !r->sharedMaterial()) return;
    r->material()->SetMainColor(Color(color.r, color.g, color.b, 0.78f));
}

void SlimeGame::ChangeSlimeSound(int) {}

void SlimeGame::UpdateTimedCoins(float dt) {
    if (X2_Spawn_Coin) {
        // The boost works by running the coin countdown at double speed. With the default 5
        // seconds give or take 2, the gap of 3 to 7 seconds shrinks to 1.5 to 3.5.
        timer_SpawnCoin -= 2 * dt;
        X2_Spawn_Coin_timer -= dt;
        if (X2_Spawn_Coin_timer <= 0) {
            X2_Spawn_Coin = false;
            Store::SetFloat(kX2TimerKey, 0);
        }
        // If the boost ends on one of these frames, this writes its final value, zero or below,
        // over the 0 just stored. Open reads either as no boost.
        if (Time::frameCount() % kBoostSaveEveryFrames == 0) Store::SetFloat(kX2TimerKey, X2_Spawn_Coin_timer);
    } else {
        timer_SpawnCoin -= dt;
    }
    // The timer starts at 0, so the first coin falls due on the first counted frame after Open.
    if (timer_SpawnCoin <= 0) {
        if (ChildObjectsController::Instance) ChildObjectsController::Instance->GenerateCoin();
        timer_SpawnCoin = baseTimeSpawnCoin + Random::Range(-timeRandomCoin, timeRandomCoin);
    }
}

void SlimeGame::Update() {
    if (isStarted && IsCanGenerateCoinAndCrystal()) UpdateTimedCoins(Time::deltaTime());
}

void SlimeGame::LateUpdate() {
    const MeshDeformer* deformer = meshDeformerScript.get();
    const bool touched = deformer && deformer->MeshTouched();
    // isTouch still holds the previous frame's state here, so the sound starts once per touch and
    // not on every frame. A touch on a hidden slime is tracked but stays silent.
    if (touched && !isTouch) {
        isTouch = true;
        const GameObject* slime = activeGameItem.get();
        if (slime && slime->activeInHierarchy() && SoundPlayer::Instance)
            SoundPlayer::Instance->PlayLoopSound(currentSlimeSound, 0, "");
    }
    if (!touched && isTouch) {
        // The next touch starts again at the lowest reward rate.
        timer_Touch = 0;
        isTouch = false;
        if (SoundPlayer::Instance) SoundPlayer::Instance->StopLoopSound("");
    }
    if (isTouch) {
        timer_Touch += Time::deltaTime();
        UpdateReward();
    }
}

void SlimeGame::UpdateReward() {
    if (timeLeftToNextReward > 0) {
        // Longer touches pay faster: the rate is 3 at first, 4 * 0.5 + 3 = 5 after four seconds,
        // and stays at 8 from ten seconds on. One unit of countdown then takes about a third of a
        // second at first and an eighth at the top rate.
        rewardMultiplier = std::min(std::max(timer_Touch, 0.0f), 10.0f) * 0.5f + 3.0f;
        timeLeftToNextReward -= Time::deltaTime() * rewardMultiplier;
    } else {
        // The countdown starts at 0, so the very first touched frame pays at once. It is not reset
        // on release, so a part-used countdown carries over to the next touch.
        timeLeftToNextReward = 1;
        if (RewardedVideoController::Instance) RewardedVideoController::Instance->AddCurrency(1, -1);
    }
}

bool SlimeGame::DumpState(DumpWriter& out) const {
    out.Set("mode", mode);
    out.Set("isStarted", isStarted);
    out.Set("isTouch", isTouch);
    out.Set("timer_Touch", timer_Touch);
    out.Set("timeLeftToNextReward", timeLeftToNextReward);
    out.Set("X2_Spawn_Coin", X2_Spawn_Coin);
    out.Set("X2_Spawn_Coin_timer", X2_Spawn_Coin_timer);
    out.Set("timer_SpawnCoin", timer_SpawnCoin);
    out.Set("rewardMultiplier", rewardMultiplier);
    return true;
}

bool SlimeGame::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "Open") Open();
    else if (name == "Activate_X2_Coin") Activate_X2_Coin(arg.AsInt() != 0);
    else if (name == "ChangeColorLizun") ChangeColorLizun(arg.color);
    else if (name == "ChangeSlimeSound") ChangeSlimeSound(arg.AsInt());
    else return false;
    return true;
}

}  // namespace gloop
