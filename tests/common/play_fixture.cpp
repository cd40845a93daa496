/*
 * Brings a test into the play scene and acts as the player. SetUp registers the components, loads
 * the scene and runs one frame, after which the scene's singletons are kept as plain pointers. The
 * input helpers then feed the engine one InputFrame at a time, and the knead state lasts across
 * calls until Release.
 */
#include "common/play_fixture.h"

#include <cmath>

#include "app/runner.h"
#include "core/slime_game.h"
#include "core/slime_select.h"
#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "economy/rewarded_video_controller.h"
#include "maker/child_objects_controller.h"
#include "maker/maker_buttons.h"
#include "maker/slime_maker.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop::test {

void PlayTest::SetUp() {
    EngineTest::SetUp();
    // Has to come before loading, because the scene's components are created from registered
    // types.
    RegisterAllComponents();
    LoadPlayScene();
}

void PlayTest::LoadPlayScene() {
    ASSERT_TRUE(SceneManager::LoadSceneNow("CreateGameScene"));
    Engine::Frames(1);  // starts run: the collection is shown, the slime hidden
    TakeInstances();
}

void PlayTest::TakeInstances() {
    game = SlimeGame::Instance;
    select = SlimeSelect::Instance;
    maker = SlimeMaker::Instance;
    spawner = ChildObjectsController::Instance;
    wallet = RewardedVideoController::Instance;
    deformer = MeshDeformer::Instance;
    // Guarded because `game` may be null here; the assertion below then reports the missing piece
    // instead of crashing.
    slime = game ? game->activeGameItem.get() : nullptr;
    ASSERT_TRUE(game && select && maker && spawner && wallet && deformer && slime);
}

void PlayTest::ShowSlime(int preset) {
    SlimeSettings::Instance->SetSettings(preset);
    slime->SetActive(true);
    Time::SetTimeScale(1);
    game->Open();
    Engine::Frames(3);  // the cloth and the deformer come on after two frame ends
}

void PlayTest::Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(InputFrame{});
}

void PlayTest::TouchAt(Vector2 pixels, int finger, TouchPhase phase) {
    InputFrame in;
    Finger t;
    t.id = finger;
    t.position = pixels;
    t.phase = phase;
    in.fingers.push_back(t);
    Engine::Frame(in);
}

// Only builds the frames, so a caller can prepare input first and run it later. The knead state
// moves on as if they had been played.
std::vector<InputFrame> PlayTest::KneadFrames(int frames, int fingers) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    std::vector<InputFrame> out(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f, ++kneadFrame_) {
        InputFrame& in = out[f];
        for (int k = 0; k < fingers; ++k) {
            Finger t;
            t.id = k;
            // Small circles around points near the slime's middle, one per finger.
            const float a = 0.12f * kneadFrame_ + 1.7f * k;
            // Finger 0 circles around (0.55, 0.5) of the screen; each further finger has its
            // centre 2.1 radians on. At 0.12 radians a frame a turn takes about 52 frames.
            const float cx = 0.5f + 0.05f * std::cos(2.1f * k), cy = 0.5f + 0.04f * std::sin(2.1f * k);
            t.position = {(cx + 0.03f * std::cos(a)) * w, (cy + 0.02f * std::sin(a)) * h};
            // Only the first frame after a release begins the touch, for all fingers together.
            t.phase = f == 0 && !kneading_ ? TouchPhase::Began : TouchPhase::Moved;
            in.fingers.push_back(t);
        }
    }
    // Asking for 0 frames must not mark the touch as begun, or the next call would open with
    // Moved.
    kneading_ = frames > 0 || kneading_;
    return out;
}

void PlayTest::Knead(int frames, int fingers) {
    for (const InputFrame& in : KneadFrames(frames, fingers)) Engine::Frame(in);
}

// The fingers simply vanish from the input, with no Ended phase; `kneadFrame_` is kept, so the
// next knead goes on from the same angle.
void PlayTest::Release() {
    kneading_ = false;
    Engine::Frame(InputFrame{});
}

// Makes a choice through a throwaway button. The fields are filled in before OnClick, which is
// called directly, so neither a layout nor a touch is needed.
void PlayTest::Choose(int buttonType, int num, int settingsNum, bool keepEffects) {
    GameObject* go = GameObject::Create("Choice");
    auto* b = go->AddComponent<Mode4_Button>();
    b->type = static_cast<Mode4_Button::Mode4_TypeBtn>(buttonType);
    b->NUM = num;
    b->settingsNum = settingsNum;
    b->isNeedEnableAdditionalSettings = keepEffects;
    b->OnClick();
    Destroy(go);
}

int PlayTest::Coins() const { return wallet->currency; }

}  // namespace gloop::test
