// Sound that follows the hands: the movement signals of the deformer and the lattice, the
// squelch loop's eased volume and pitch, and the vibration pulses with their settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/register.h"
#include "audio/slime_motion_sound.h"
#include "audio/sound_components.h"
#include "audio/sound_player.h"
#include "common/engine_fixture.h"
#include "deform/mesh_deformer.h"
#include "deform/register.h"
#include "lattice/lattice_slime.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/register.h"

namespace gloop {
namespace {

// Stands in for the motor and logs what it is told: entry i of `at` and entry i of `lengths`
// belong to the same pulse. Clearing `present` makes available() report that there is no motor.
struct FakeVibrator : Vibrator {
    bool present = true;
    std::vector<float> at;  // real time of each pulse
    std::vector<int> lengths;
    bool available() const override { return present; }
    void Pulse(int ms) override {
        at.push_back(Time::realtimeSinceStartup());
        lengths.push_back(ms);
    }
};

class MotionTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterUiComponents();
        RegisterDeformComponents();
        RegisterAudioComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("SlimeLab"));
        GameObject* sound = GameObject::Create("Sound");
        sound->AddComponent<AudioSource>();
        player = sound->AddComponent<SoundPlayer>();
        player->loopSoundSource = sound->GetComponent<AudioSource>();
        auto v = std::make_unique<FakeVibrator>();
        // Device takes ownership in the move below, so the raw pointer has to be read first;
        // afterwards the unique_ptr is empty and `vibrator` is only a view.
        vibrator = v.get();
        Device::SetVibrator(std::move(v));
        Engine::Frames(5);  // the play set-up enables the deformer a few frames in
        frame_ = 0;
    }
    SlimeMotionSound* AddDriver() { return GameObject::Create("Hands")->AddComponent<SlimeMotionSound>(); }
    void StartSquelch() { player->PlayLoopSound(Resources::Load<AudioClip>("Sounds/squelchWet")); }

    static InputFrame Finger(Vector2 normalised, TouchPhase phase) {
        InputFrame in;
        gloop::Finger t;
        t.id = 0;
        t.phase = phase;
        // Scales to a 720 by 1280 screen: {0.5, 0.5} becomes pixel (360, 640).
        t.position = {normalised.x * 720, normalised.y * 1280};
        in.fingers.push_back(t);
        return in;
    }
    // One finger circling the slime's middle: `radius` of the screen width, one turn per
    // `period` seconds; 0 radius holds it still. Records the loop's volume each frame.
    void Knead(int frames, float radius, float period, std::vector<float>* volumes = nullptr) {
        for (int i = 0; i < frames; ++i, ++frame_) {
            // `frame_` runs on between calls, so a second Knead carries on the same touch. With
            // period 0.5 one turn takes 30 frames.
            const float a = 6.2831853f * frame_ / (60.0f * period);
            // 0.5625 is 720 / 1280 and keeps the path a circle in pixels: radius 0.18 is 129.6
            // pixels both across and down.
            const Vector2 at{0.5f + radius * std::cos(a), 0.5f + radius * 0.5625f * std::sin(a)};
            Engine::Frame(Finger(at, frame_ == 0 ? TouchPhase::Began : TouchPhase::Moved));
            if (volumes) volumes->push_back(player->loopSoundSource->volume);
        }
    }
    // Ends the touch with one frame of its own; with the count back at 0 the next Knead opens with
    // Began.
    void Lift() {
        Engine::Frame(Finger({0.5f, 0.5f}, TouchPhase::Ended));
        frame_ = 0;
    }

    SoundPlayer* player = nullptr;
    FakeVibrator* vibrator = nullptr;
    int frame_ = 0;
};

TEST_F(MotionTest, TheDeformerReportsMoreMovementForAFastKneadThanForAStillFinger) {
    MeshDeformer* d = MeshDeformer::Instance;
    ASSERT_NE(d, nullptr);
    EXPECT_LT(d->MeanFreeSpeed(), 0.05f) << "at rest";
    Knead(60, 0, 1);
    const float still = d->MeanFreeSpeed();
    Lift();
    // Two seconds without a finger let the mesh calm down, so the fast reading owes nothing to the
    // first knead.
    Engine::Frames(120);
    Knead(60, 0.18f, 0.5f);
    const float fast = d->MeanFreeSpeed();
    // The added 0.1 keeps the check meaningful when the still reading is 0; a still reading of
    // 0.02 asks for more than 0.18.
    EXPECT_GT(fast, 4 * still + 0.1f) << "still " << still << ", fast " << fast;
}

TEST_F(MotionTest, TheLatticeReportsTheSpeedOfItsFreePoints) {
    LatticeSlime s;
    s.xmax = s.ymax = 21;
    // The mean over an unbuilt sheet must be exactly 0; a NaN would fail this comparison as well.
    EXPECT_EQ(s.MeanPointSpeed(), 0.0f) << "before the sheet is built";
    s.BuildSheet();
    EXPECT_EQ(s.MeanPointSpeed(), 0.0f);
    ::gloop::Finger f;
    f.phase = TouchPhase::Moved;  // down now and in the previous frame
    for (int frame = 0; frame < 10; ++frame) {
        s.ResetFixedFlags();
        // Both positions shift by 0.4 a frame, so one frame's second is the next one's first: -2
        // and -1.6, then -1.6 and -1.2.
        s.PressFinger(f, Vector3(-2.0f + 0.4f * frame, 0, 0), Vector3(-1.6f + 0.4f * frame, 0, 0));
        s.StepPhysics();
    }
    EXPECT_GT(s.MeanPointSpeed(), 0.001f);
}

TEST_F(MotionTest, WithoutTheDriverTheLoopKeepsTheVolumeAndPitchItWasGiven) {
    StartSquelch();
    Knead(90, 0.18f, 0.5f);
    EXPECT_FLOAT_EQ(player->loopSoundSource->volume, 1.0f);
    EXPECT_FLOAT_EQ(player->loopSoundSource->pitch, 1.0f);
}

TEST_F(MotionTest, AStillFingerGivesAQuietLoopAndAFastKneadALouderHigherOne) {
    SlimeMotionSound* hands = AddDriver();
    StartSquelch();
    std::vector<float> volumes;
    // Both kneads append to the same list, so the ease check below also covers the frame where the
    // finger goes from still to fast.
    Knead(90, 0, 1, &volumes);
    const float stillVolume = player->loopSoundSource->volume;
    EXPECT_LT(stillVolume, hands->quietVolume + 0.15f);
    EXPECT_LT(player->loopSoundSource->pitch, hands->calmPitch + 0.03f);

    Knead(120, 0.18f, 0.5f, &volumes);
    EXPECT_GT(player->loopSoundSource->volume, stillVolume + 0.3f);
    EXPECT_GT(player->loopSoundSource->pitch, hands->calmPitch + 0.04f);
    EXPECT_LE(player->loopSoundSource->pitch, hands->fastPitch);

    // Eased: no frame moves the volume by more than the ease allows for a full jump.
    const float k = 1.0f - std::exp(-(1.0f / 60) / hands->easeTime);
    // One frame closes the share k of the gap to the target, and the widest gap is quiet to loud.
    // With an easeTime of 0.2, k would be about 0.08. The 1e-4 absorbs float rounding.
    const float most = (hands->loudVolume - hands->quietVolume) * k + 1e-4f;
    for (size_t i = 1; i < volumes.size(); ++i)
        ASSERT_LE(std::fabs(volumes[i] - volumes[i - 1]), most) << "frame " << i;
}

TEST_F(MotionTest, ASuddenJumpOfTheSignalIsEasedInNotZipped) {
    SlimeMotionSound* hands = AddDriver();
    StartSquelch();
    Knead(60, 0, 1);
    ASSERT_LT(hands->level(), 0.05f);
    const float before = player->loopSoundSource->volume;
    // Every free vertex suddenly flies: the signal leaps from still to far past fast.
    MeshDeformer* d = MeshDeformer::Instance;
    // Written between frames, so the very next frame has to pick the leap up; the assertion on
    // movement() below proves that it did.
    for (auto& v : d->vertexVelocities) v = Vector3(0, 0, 400);
    Knead(1, 0, 1);
    ASSERT_GT(hands->movement(), hands->fastSpeed);
    const float k = 1.0f - std::exp(-(1.0f / 60) / hands->easeTime);
    // Past fastSpeed the target is loudVolume, so one frame should cover the share k of what is
    // left to it.
    EXPECT_NEAR(player->loopSoundSource->volume - before, (hands->loudVolume - before) * k, 0.02f);
    // This bound does not depend on easeTime: with a very short one the line above would still
    // agree with itself, but this one would fail.
    EXPECT_LT(player->loopSoundSource->volume, before + 0.15f);
}

TEST_F(MotionTest, AFastKneadPulsesAtMostOncePer120Milliseconds) {
    AddDriver();
    Knead(120, 0.18f, 0.5f);
    // Without a minimum count the spacing loop would pass on an empty list. Two seconds at one
    // pulse per 0.12 s leave room for 17 at most.
    ASSERT_GE(vibrator->at.size(), 4u);
    for (size_t i = 1; i < vibrator->at.size(); ++i) EXPECT_GE(vibrator->at[i] - vibrator->at[i - 1], 0.12f - 1e-4f);
    for (int ms : vibrator->lengths) {
        EXPECT_GE(ms, 8);
        EXPECT_LE(ms, 25);
    }
}

TEST_F(MotionTest, NoPulsesForAStillFingerNorWithVibrationOrSoundSwitchedOff) {
    struct Row {
        const char* what;
        float radius;
        bool haptics, sound, motor;
    };
    // Each row after the first uses the fast knead that pulses in the test above and takes away a
    // single condition, so silence can be put down to that condition.
    const Row rows[] = {
        {"still finger", 0, true, true, true},
        {"haptics off", 0.18f, false, true, true},
        {"sound off", 0.18f, true, false, true},
        {"no vibration motor", 0.18f, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Runs again for each row: it installs a new FakeVibrator with an empty log and sets
        // `frame_` to 0, so every row starts a new touch.
        SetUp();
        AddDriver();
        // Switched after the driver was added, so a value it had cached while being created would
        // show up as pulses.
        Store::SetInt(HapticsToggle::kIsOnKey, r.haptics ? 1 : 0);
        AudioListener::SetVolume(r.sound ? 1.0f : 0.0f);
        vibrator->present = r.motor;
        Knead(120, r.radius, 0.5f);
        EXPECT_TRUE(vibrator->at.empty());
    }
}

}  // namespace
}  // namespace gloop
