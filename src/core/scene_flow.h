// The way through the game's scenes: the splash, the choice buttons into the play scene, the
// waiting scene, the loading screen, the menu's idle slime and the paced scene buttons.
#pragma once

#include <memory>
#include <string>

#include "lattice/level_keys.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace gloop {

class Image;
class Label;
class MeshDeformer;
class SceneLoad;

// The keys and names the level scene shares with the flow are declared once, with the levels
// (which sit below this subsystem); the flow's own are here.
namespace SceneNames {
constexpr const char* kMainMenu = LevelKeys::kMainMenuScene;
constexpr const char* kWaiting = LevelKeys::kWaitingScene;
constexpr const char* kCreateGame = "CreateGameScene";
constexpr const char* kDefaultSlime = LevelKeys::kLevelScene;
constexpr const char* kLevels = "LevelsScene";
}  // namespace SceneNames

// "LastSelect" belongs to the mode loader that reads it (SlimeSelect::kLastSelectKey).
namespace SceneFlowKeys {
constexpr const char* kLastScene = LevelKeys::kLastScene;
constexpr const char* kFullScreenAdsCount = LevelKeys::kFullScreenAdsCount;
}  // namespace SceneFlowKeys

/// Advert pacing shared by every paced scene change: a stored count below 1 goes up by one,
/// otherwise it goes back to 0 and a full-screen advert is asked for. True when it asked.
bool PaceFullScreenAdvert();

/// Mathf-style ping-pong: t folded into 0..length, rising then falling.
float PingPong(float t, float length);

/// The first scene: initialises the host, and after one second of game time opens the menu.
class SplashScreen : public Behaviour {
public:
    static constexpr float kDelay = 1.0f;  ///< seconds of game time

    /// Goes to the menu scene.
    void LoadGame();

    void Start() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;

private:
    bool loadRequested_ = false;
};

/// The buttons into the play scene: remember which screen it opens with, then go through
/// the waiting scene.
class LoadNextScene : public Behaviour {
public:
    /// The scene the waiting scene opens next; the play scene unless a scene names another
    /// (the level picker's, which also wants the rest of the game downloaded first).
    std::string sceneName = SceneNames::kCreateGame;

    /// index: 3 opens the drawing mode's choice screen, anything else the collection.
    void ButtonClicked(int index);

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;
};

/// The waiting scene: loads whatever "LastScene" names. With nothing stored (or a name that
/// is no scene) it would have nowhere to go, so it warns and opens the menu instead.
class WaitingHandler : public Behaviour {
public:
    void Start() override;
    void DumpFields(DumpWriter& out) const override;

private:
    std::string target_;
};

/// The loading screen: asks the host for its banner and loads the scene of build index
/// `scene` in the background, pulsing its label and filling its bar with the real progress.
class LoadingHandler : public Behaviour {
public:
    static constexpr float kStartDelay = 0.5f;  ///< seconds of game time before loading begins

    bool loadScene = false;  ///< loading has begun
    int scene = 0;           ///< build index of the scene to load
    Ref<Label> loadingText;
    Ref<Image> progressBar;  ///< filled to the progress; optional
    float progress = 0;      ///< of the background load, 0..1

    /// The loading routine: a short wait, then the background load, polled every frame.
    RoutineId LoadNewScene();

    void ReadFields(const Fields& f) override;
    void Start() override;
    void Update() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;

private:
    std::shared_ptr<const SceneLoad> load_;
};

/// Shows how far the scene change under way is (SceneManager::loadProgress) on a bar, and
/// the label's alpha pulses while it waits; for the waiting scene, which loads at once but
/// may have to wait for files still arriving on a web page.
class LoadProgressBar : public Behaviour {
public:
    Ref<Image> bar;
    Ref<Label> label;  ///< pulses; optional
    float progress = 0;

    void ReadFields(const Fields& f) override;
    void Update() override;
    void DumpFields(DumpWriter& out) const override;
};

/// The menu's idle slime: its table applied the start preset with the deformer and the cloth
/// off; three frame ends later they come on, so the slime ignores touches until it has settled.
class Menu_ActiveSlimeOnStart : public Behaviour {
public:
    Ref<MeshDeformer> slime;

    RoutineId SetActiveSlime_Cor();

    void ReadFields(const Fields& f) override;
    void Start() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;

private:
    bool activated_ = false;
};

/// A scene button with advert pacing (every second paced change shows a full-screen advert).
class LoadLevelOnClick : public Behaviour {
public:
    std::string levelName;  ///< the scene to load; empty still counts for the pacing

    void OnClick();

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;
};

}  // namespace gloop
