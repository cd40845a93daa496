/*
 * Checks what an effect set adds to the slime's motion: the kick after a finger lifts, the click
 * wave, worms and bubbles. Most tests build a slime, switch on one effect, run frames through Step
 * and read the deformer's per-vertex arrays. Some call an effect directly, so that springs and
 * damping cannot blur the expected numbers. Release takes effect some frames after the contact
 * ends, so the number of Step calls between a lift and a check is part of what is tested.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "deform/additional_settings.h"
#include "deform/deform_fixture.h"
#include "deform/mesh_deformer.h"
#include "platform/engine/engine.h"
#include "platform/engine/time.h"

namespace gloop::test {
namespace {

using DeformerEffectsTest = DeformerTest;

TEST_F(DeformerEffectsTest, FingerUpKickHitsEachHeldVertexExactlyOnce) {
    MakeSlime();
    auto* a = AddEffects();
    a->isFingerUpForce = true;
    a->fingerUpForce = 4;
    // With neither springs nor damping, a kick stays in the velocity unchanged. A reading of -4
    // over several frames therefore means one kick; a second would show as -8.
    d_->springForce = 0;
    d_->damping = 0;
    const Vector3 p{0.25f, 0.1f, 0.5f};
    Step({{0, p}, {1, {-3, -3, 0.5f}}});
    Step({{0, p}, {1, {-3, -3, 0.5f}}});
    std::vector<int> held;
    for (int i = 0; i < d_->vertexCount(); ++i)
        if (d_->fingerId[i] == 0) held.push_back(i);
    ASSERT_FALSE(held.empty());
    // Finger 0 lifts while finger 1 stays. In its last frame it is listed as ended and the
    // touch driver still feeds its contact; from then on only its vertices are kicked, once.
    InputFrame lift;
    // Step cannot express this frame, because finger 0 must be listed as Ended and still deliver a
    // contact. The input frame and the update, contact and late step calls are written out by hand
    // instead.
    lift.fingers = {{0, TouchPhase::Ended, {}, {}, false}, {1, TouchPhase::Stationary, {}, {}, false}};
    Input::SetFrame(lift);
    d_->Update();
    d_->AddDeformingForce(p, 0);
    d_->AddDeformingForce({-3, -3, 0.5f}, 1);
    d_->LateUpdate();
    for (int i : held) EXPECT_EQ(d_->vertexVelocities[i].z, 0.0f) << "still listed: no kick yet";
    // The kick is already expected after the first of these frames. The other three show that it
    // is not repeated while the vertices pass from held to released.
    for (int f = 0; f < 4; ++f) {
        Step({{1, {-3, -3, 0.5f}}});
        for (int i : held) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(d_->vertexVelocities[i].z, -4.0f);
        }
    }
    // Finger 1 has stayed down throughout, so the vertices it holds must have received no kick
    // from finger 0's lift.
    for (int i = 0; i < d_->vertexCount(); ++i)
        if (d_->fingerId[i] == 1) {
            EXPECT_EQ(d_->vertexVelocities[i].z, 0.0f) << i;
        }
}

class ClickWaveTest : public DeformerTest {
protected:
    void SetUp() override {
        DeformerTest::SetUp();
        MakeSlime();
        a_ = AddEffects();
        a_->isClickWave = true;
        a_->timeDurationWave = 0.5f;
        a_->wavePoint = GameObject::Create("WaveCentre");
    }
    AdditionalSettings* a_ = nullptr;
};

// The start vertex is chosen by index, not by finger order. On this grid finger 1 holds the lower
// indices: its first free vertex is (-3, -3), index 1 * 9 + 1 = 10, so the wave must start there
// although finger 0 is listed first.
TEST_F(ClickWaveTest, TwoLiftsInOneFrameStartOneWaveOnTheLowestReleasedVertex) {
    // Fingers 0 and 1 hold separate patches; both lift in the same frame.
    Step({{0, {2.2f, 2.1f, 0.5f}}, {1, {-2.2f, -2.1f, 0.5f}}});
    int lowest = -1;
    for (int i = 0; i < d_->vertexCount() && lowest < 0; ++i)
        if (d_->fingerId[i] != -1) lowest = i;
    ASSERT_GE(lowest, 0);
    Step({});  // first frame without the fingers: nothing released yet
    EXPECT_FALSE(a_->isWave);
    Step({});
    ASSERT_TRUE(a_->isWave);
    // The single contact frame captured the vertices without moving them, so the position read
    // after the release is still the one the wave started from.
    const Vector3 centre = slime_->transform()->TransformPoint(d_->displacedVertices[lowest]);
    EXPECT_EQ(a_->wavePoint->transform()->position(), centre);
    ASSERT_EQ(a_->distanceToWavePoint.size(), static_cast<size_t>(d_->vertexCount()));
    for (int i = 0; i < d_->vertexCount(); ++i) {
        // Stored distances are rounded to a tenth, so they may differ from the exact ones by half
        // a tenth, plus a little float error.
        const float exact = (slime_->transform()->TransformPoint(d_->displacedVertices[i]) - centre).magnitude();
        EXPECT_NEAR(a_->distanceToWavePoint[i], exact, 0.05f + 1e-5f) << i;
        EXPECT_FLOAT_EQ(a_->distanceToWavePoint[i] * 10, std::round(a_->distanceToWavePoint[i] * 10)) << i;
    }
    // The timer started at timeDurationWave and already ran for this frame.
    EXPECT_NEAR(a_->timerDuration, 0.5f - 1.0f / 60, 1e-5f);
}

TEST_F(ClickWaveTest, LiftDuringARunningWaveKeepsTheCentreAndTheTimerEndsIt) {
    a_->timeDurationWave = 0.51f;  // 30 frames of 1/60 s leave 0.01 s, the 31st ends it
    Step({{0, {2.2f, 2.1f, 0.5f}}});
    Step({});
    Step({});
    ASSERT_TRUE(a_->isWave);
    // Starts at 1 because the frame that starts the wave already uses up timer time and still ends
    // with the wave on.
    int ran = 1;
    const Vector3 centre = a_->wavePoint->transform()->position();
    // Finger 1 touches and lifts while the wave runs. The two empty frames are what a release
    // needs to take effect, so a restart would show up as a moved centre or a longer run.
    for (const auto& contacts :
         {std::vector<Contact>{{1, {-2.2f, -2.1f, 0.5f}}}, std::vector<Contact>{}, std::vector<Contact>{}}) {
        Step(contacts);
        ran += a_->isWave;
    }
    EXPECT_EQ(a_->wavePoint->transform()->position(), centre);
    // The bound of 100 turns a wave that never ends into a failed count instead of an endless
    // loop.
    while (a_->isWave && ran < 100) {
        Step({});
        ran += a_->isWave;
    }
    EXPECT_EQ(ran, 30);
    Step({});
    EXPECT_LT(a_->timerDuration, 0);  // keeps counting below zero
    EXPECT_FALSE(a_->isWave);
}

TEST_F(ClickWaveTest, SlidingAwayStartsNoWave) {
    Step({{0, {0.25f, 0.1f, 0.5f}}});
    Step({{0, {3.9f, -0.1f, 0.5f}}});  // out of everyone's radius: all released by the rule
    // A real lift starts its wave on the second frame after the contact, so this repeated frame
    // gives a wrongly started one time to appear.
    Step({{0, {3.9f, -0.1f, 0.5f}}});
    EXPECT_FALSE(a_->isWave);
}

// One phase and the offset it must give, in units of the wave amplitude. In each row at most one
// of the time and distance terms is non-zero, so a failure points to one of them.
struct SawRow {
    const char* name;
    int frames;  // extra frames first: game time (1 + frames) / 60 s
    float sinTime, sinDist, distance;
    bool inverse;
    float offset;
};

class WaveOffsetTest : public DeformerTest, public ::testing::WithParamInterface<SawRow> {};

TEST_P(WaveOffsetTest, SawtoothOffsetFollowsTheTruncatedRemainder) {
    const SawRow& r = GetParam();
    // Runs before the slime exists, so these frames advance only the game clock and not the
    // deformer.
    Engine::Frames(r.frames);
    MakeSlime(2);  // one free vertex, the centre
    auto* a = AddEffects();
    a->isWave = true;
    a->isInverse = r.inverse;
    a->sinParameter_Time = r.sinTime;
    a->sinParameter_Dist = r.sinDist;
    a->waveAmplitude = 0.5f;
    // Distances are set by hand, which gives the phase exactly without placing a wave point.
    a->distanceToWavePoint.assign(d_->vertexCount(), r.distance);
    // Called directly, with no late step after it, so the depth read below is the wave's offset
    // alone.
    d_->WaveUpdate();
    EXPECT_NEAR(d_->displacedVertices[4].z, r.offset * 0.5f, 1e-5f);
    for (int i = 0; i < d_->vertexCount(); ++i)
        if (i != 4) {
            EXPECT_EQ(d_->displacedVertices[i].z, 0.0f) << i;
        }
}

// The offset is the remainder of phase / 2, minus 1, or plus 1 when inverse. The remainder keeps
// the sign of the phase: 2.5 leaves 0.5 and gives -0.5, while -2.5 leaves -0.5 and gives -1.5. A
// remainder wrapped into 0 to 2 would fail the negative rows.
INSTANTIATE_TEST_SUITE_P(Phases, WaveOffsetTest,
                         ::testing::Values(SawRow{"ZeroPhase", 0, 0, 1, 0, false, -1},
                                           SawRow{"ZeroPhaseInverse", 0, 0, 1, 0, true, 1},
                                           SawRow{"BelowTwo", 0, 0, 1, 1.5f, false, 0.5f},
                                           SawRow{"BelowTwoInverse", 0, 0, 1, 1.5f, true, 2.5f},
                                           SawRow{"WrapsPastTwo", 0, 0, 1, 2.5f, false, -0.5f},
                                           SawRow{"NegativePhase", 0, 0, -1, 0.5f, false, -1.5f},
                                           SawRow{"NegativePhaseInverse", 0, 0, -1, 0.5f, true, 0.5f},
                                           SawRow{"NegativeWraps", 0, 0, -1, 2.5f, false, -1.5f},
                                           SawRow{"NegativeNearMinusTwo", 0, 0, -1, 1.9f, false, -2.9f},
                                           SawRow{"NegativeNearMinusTwoInverse", 0, 0, -1, 1.9f, true, -0.9f},
                                           // 18 frames: game time 0.3 s, phase 2 × 0.3.
                                           SawRow{"GameTimeInTenths", 17, 2, 1, 0, false, -0.4f},
                                           SawRow{"NegativeTimeFactor", 17, -2, 1, 0, true, 0.4f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DeformerEffectsTest, EffectSetMeasuresFromItsWavePointAndBecomesCurrent) {
    MakeSlime(4);
    // Slime and wave point are both shifted by 10, so distances come out right only if measured in
    // world space; mesh coordinates would put the centre vertex about 10 away.
    slime_->transform()->localPosition = {10, 0, 0};
    auto* a = GameObject::Create("Set")->AddComponent<AdditionalSettings>();
    a->wavePoint = GameObject::Create("Centre");
    a->wavePoint->transform()->localPosition = {10, 0, 0.25f};
    a->CalculateDistanceForWave();
    EXPECT_EQ(d_->adds.get(), a);
    ASSERT_EQ(a->distanceToWavePoint.size(), 25u);
    EXPECT_FLOAT_EQ(a->distanceToWavePoint[VertexAt(0, 0)], 0.2f);  // 0.25 rounds to even
    EXPECT_FLOAT_EQ(a->distanceToWavePoint[VertexAt(2, 0)], 2.0f);
    EXPECT_FLOAT_EQ(a->distanceToWavePoint[VertexAt(1, 1)], 1.4f);
}

// Rounding to a tenth works on the float's exact value: 0.35f is 0.3499999940 and must not
// first become the float product 3.5 (which rounds to 4).
TEST_F(DeformerEffectsTest, WaveDistancesRoundTheExactValueToATenth) {
    MakeSlime(4);
    auto* a = GameObject::Create("Set")->AddComponent<AdditionalSettings>();
    a->wavePoint = GameObject::Create("Centre");
    // Values at or beside a tie between two tenths. 0.25 is an exact tie and goes to the even 0.2,
    // 0.45000002 lies just above one and goes up to 0.5, and 2.05 as a float lies just below one
    // and goes down to 2.0.
    const std::pair<float, float> rows[] = {
        {0.35f, 0.3f}, {10.9499998f, 10.9f}, {0.25f, 0.2f}, {0.45000002f, 0.5f}, {2.05f, 2.0f}};
    for (auto [distance, rounded] : rows) {
        SCOPED_TRACE(distance);
        a->wavePoint->transform()->localPosition = {0, 0, distance};
        // Makes sure the distance reaches the rounding bit for bit; otherwise the row would test a
        // different input.
        ASSERT_EQ(Vector3::Distance(d_->displacedVertices[VertexAt(0, 0)], {0, 0, distance}), distance);
        a->CalculateDistanceForWave();
        EXPECT_EQ(a->distanceToWavePoint[VertexAt(0, 0)], rounded);
    }
}

TEST_F(DeformerEffectsTest, WaveWithoutDistancesMovesNothing) {
    MakeSlime();
    auto* a = AddEffects();
    // The wave is switched on by hand without computing distances, a state the deformer must
    // tolerate.
    a->isWave = true;
    a->waveAmplitude = 1;
    Step({});
    EXPECT_EQ(d_->displacedVertices, d_->originalVertices);
}

TEST_F(DeformerEffectsTest, WormsAndBubblesNeverMovePinnedOrHeldVertices) {
    MakeSlime();
    auto* a = AddEffects();
    a->isWorms = a->isBubbles = true;
    a->wormsForce = 3;
    a->bubblesForce = 4;
    a->wormsTime = a->bubblesTime = 0;  // every frame
    d_->isActiveMove = false;           // held vertices keep x and y; only the finger sets z
    const Vector3 p{0.25f, 0.1f, 0.5f};
    Step({{0, p}});
    std::vector<int> held;
    for (int i = 0; i < d_->vertexCount(); ++i)
        if (d_->fingerId[i] == 0) held.push_back(i);
    std::vector<Vector3> heldAt;
    for (int f = 0; f < 30; ++f) Step({{0, p}});
    for (int i : held) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d_->displacedVertices[i].x, d_->originalVertices[i].x);
        EXPECT_EQ(d_->displacedVertices[i].y, d_->originalVertices[i].y);
        // The z of the anchor carries the depth the finger has pressed to, so equality here means
        // that neither effect added to it.
        EXPECT_FLOAT_EQ(d_->displacedVertices[i].z, d_->fingerDelta[i].z);
    }
    // Counts loose vertices that did move, so the test cannot pass merely because the effects
    // never ran.
    int moved = 0;
    for (int i = 0; i < d_->vertexCount(); ++i) {
        if (d_->IsBorder(i)) {
            EXPECT_EQ(d_->displacedVertices[i], d_->originalVertices[i]) << i;
        } else if (d_->fingerId[i] == -1) moved += d_->displacedVertices[i] != d_->originalVertices[i];
    }
    EXPECT_GT(moved, 0);
}

TEST_F(DeformerEffectsTest, BubblePushesCentreAndFirstRingAndPullsSecondRing) {
    MakeSlime(10);
    auto* a = AddEffects();
    a->bubblesForce = 1;
    // A direct call leaves the raw impulses in the velocities, before any late step integrates or
    // spreads them.
    d_->Bubbles();
    // Find the centre: the one vertex whose own push plus no ring overlap gives +2.
    int centre = -1;
    for (int i = 0; i < d_->vertexCount() && centre < 0; ++i) {
        // First-ring vertices also read +2, so the neighbours decide: a vertex touching a free
        // second-ring vertex sees -1 there and is passed over. Pinned neighbours get no push and
        // are ignored.
        bool isCentre = d_->vertexVelocities[i].z == 2.0f;
        for (int j : d_->vertexNeighbors[i].neighborsIndexes)
            isCentre = isCentre && (d_->IsBorder(j) || d_->vertexVelocities[j].z == 2.0f);
        if (isCentre) centre = i;
    }
    ASSERT_GE(centre, 0);
    for (int i = 0; i < d_->vertexCount(); ++i) {
        SCOPED_TRACE(i);
        const auto& r1 = d_->vertexNeighbors[centre].neighborsIndexes;
        const auto& r2 = d_->vertexNeighbors_2[centre].neighborsIndexes;
        float expected = 0;
        if (i == centre) expected = 2;
        else if (!d_->IsBorder(i) && std::count(r1.begin(), r1.end(), i)) expected = 2;
        else if (!d_->IsBorder(i) && std::count(r2.begin(), r2.end(), i)) expected = -1;
        EXPECT_EQ(d_->vertexVelocities[i].z, expected);
        EXPECT_EQ(d_->vertexVelocities[i].x, 0.0f);
    }
}

TEST_F(DeformerEffectsTest, EffectTimersFireAtOnceThenEveryPeriodOrEveryFrameWhenNotPositive) {
    struct Row {
        float period;
        std::vector<int> firingFrames;
    };
    // At 1/60 s a frame, 0.04 s is first reached after three frames (0.05 s). The timer then
    // restarts from the full period; carrying the extra 0.01 s over would fire at frame 5 instead
    // of 6.
    for (const Row& r :
         {Row{0.04f, {0, 3, 6, 9}}, Row{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Row{-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}) {
        SCOPED_TRACE(r.period);
        MakeSlime();
        auto* a = AddEffects();
        a->isWorms = true;
        a->wormsTime = r.period;
        // Without damping and springs the velocity changes only when the effect fires, so
        // comparing it before and after a step detects a firing.
        d_->damping = 0;
        d_->springForce = 0;
        std::vector<int> fired;
        for (int f = 0; f < 10; ++f) {
            const Vector3 before = d_->vertexVelocities[VertexAt(0, 0)];
            Step({});
            if (d_->vertexVelocities[VertexAt(0, 0)] != before) fired.push_back(f);
        }
        EXPECT_EQ(fired, r.firingFrames);
        DestroyImmediate(slime_);
        // The effect set lives on its own object and outlives the slime, so it is destroyed
        // separately before the next row builds a new pair.
        DestroyImmediate(a->gameObject());
    }
}

}  // namespace
}  // namespace gloop::test
