// The play scene ("CreateGameScene") with every subsystem registered, and small drivers for
// fingers on the slime, for the core and maker tests.
#pragma once

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"

namespace gloop {
class ChildObjectsController;
class GameObject;
class MeshDeformer;
class RewardedVideoController;
class SlimeGame;
class SlimeMaker;
class SlimeSelect;
}  // namespace gloop

namespace gloop::test {

class PlayTest : public EngineTest {
protected:
    void SetUp() override;
    /// Loads the play scene again (after store changes a scene start reads).
    void LoadPlayScene();

    /// Applies slime preset `preset` and shows the slime, its cloth and deformer running.
    void ShowSlime(int preset = 0);
    /// Frames with these fingers held on the slime, at normalised screen points that move a
    /// little each frame (a knead). Fingers go down in the first frame.
    void Knead(int frames, int fingers = 2);
    /// The input frames of a knead, to play later (outside an allocation count).
    std::vector<InputFrame> KneadFrames(int frames, int fingers = 2);
    /// One frame with a finger down at a screen point in pixels.
    void TouchAt(Vector2 pixels, int finger = 0, TouchPhase phase = TouchPhase::Began);
    /// One frame with every finger lifted.
    void Release();
    /// Frames with no input.
    void Frames(int n);
    /// A maker choice as its button would make it.
    void Choose(int buttonType, int num, int settingsNum = 0, bool keepEffects = false);
    int Coins() const;

    SlimeGame* game = nullptr;
    SlimeSelect* select = nullptr;
    SlimeMaker* maker = nullptr;
    ChildObjectsController* spawner = nullptr;
    RewardedVideoController* wallet = nullptr;
    MeshDeformer* deformer = nullptr;
    GameObject* slime = nullptr;

private:
    void TakeInstances();
    int kneadFrame_ = 0;
    bool kneading_ = false;  // fingers are down from an earlier knead
};

}  // namespace gloop::test
