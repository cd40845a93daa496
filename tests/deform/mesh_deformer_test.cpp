#include "deform/mesh_deformer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "deform/deform_fixture.h"
#include "deform/slime_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

using MeshDeformerTest = DeformerTest;

// The late step's four water settings, for tests that run each.
struct WaterMode {
    const char* name;
    bool water, water2;
};
constexpr WaterMode kWaterModes[] = {
    {"springs", false, false}, {"water 1", true, false}, {"water 2", false, true}, {"both", true, true}};

float Planar(Vector3 a, Vector3 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

TEST_F(MeshDeformerTest, FirstContactCapturesWithinRadiusAndAnchorsWithoutMoving) {
    MakeSlime();
    const Vector3 p{0.25f, 0.1f, 0.5f};
    Step({{0, p}});
    int captured = 0;
    for (int i = 0; i < d_->vertexCount(); ++i) {
        SCOPED_TRACE(i);
        const Vector3 rest = d_->originalVertices[i];
        const bool inside = !d_->IsBorder(i) && Planar(rest, p) < d_->sqrMagn_FingerRadius;
        EXPECT_EQ(d_->fingerId[i], inside ? 0 : -1);
        EXPECT_EQ(d_->isVertexUnderFinger[i] != 0, inside);
        EXPECT_EQ(d_->displacedVertices[i], rest);
        if (inside) {
            ++captured;
            EXPECT_EQ(d_->fingerDelta[i], Vector3(rest.x - p.x, rest.y - p.y, rest.z));
        }
    }
    EXPECT_EQ(captured, 7);  // radius √2 around (0.25, 0.1) on a unit grid
    EXPECT_TRUE(d_->MeshTouched());
}

TEST_F(MeshDeformerTest, HeldVerticesFollowSidewaysAndSinkWhileOthersAreTakenOrLetGo) {
    MakeSlime();
    const Vector3 p0{0.25f, 0.1f, 0.5f}, p1{0.55f, 0.1f, 0.5f};
    Step({{0, p0}});
    const std::vector<int> before = d_->fingerId;
    Step({{0, p1}});
    for (int i = 0; i < d_->vertexCount(); ++i) {
        SCOPED_TRACE(i);
        const Vector3 rest = d_->originalVertices[i];
        const Vector3 d = d_->displacedVertices[i];
        const bool inside = !d_->IsBorder(i) && Planar(rest, p1) < d_->sqrMagn_FingerRadius;
        if (before[i] == 0 && inside) {  // held: follows the finger by its anchor, sinks 6/s
            EXPECT_FLOAT_EQ(d.x, rest.x + 0.3f);
            EXPECT_FLOAT_EQ(d.y, rest.y);
            EXPECT_FLOAT_EQ(d.z, 6.0f * kDt);
            EXPECT_TRUE(d_->isVertexUnderFinger[i]);
        } else if (before[i] == 0) {  // slid out of the radius: released, anchor cleared
            EXPECT_EQ(d_->fingerId[i], -1);
            EXPECT_EQ(d_->fingerDelta[i], Vector3{});
            EXPECT_EQ(d, rest);
        } else if (inside) {  // newly reached: captured and anchored, not moved
            EXPECT_EQ(d_->fingerId[i], 0);
            EXPECT_EQ(d, rest);
        } else {
            EXPECT_EQ(d, rest);
        }
    }
}

TEST_F(MeshDeformerTest, HeldVertexIgnoresOtherFingers) {
    MakeSlime();
    const int v = VertexAt(0, 0);
    Step({{0, {0.25f, 0.1f, 0.5f}}, {1, {0.25f, 0.1f, 0.5f}}});
    EXPECT_EQ(d_->fingerId[v], 0);
    const Vector3 anchor = d_->fingerDelta[v];
    // Finger 1 drags across; finger 0 stays put; the vertex listens to finger 0 only.
    Step({{1, {0.75f, 0.3f, 0.5f}}, {0, {0.25f, 0.1f, 0.5f}}});
    EXPECT_EQ(d_->fingerId[v], 0);
    EXPECT_FLOAT_EQ(d_->displacedVertices[v].x, 0.25f + anchor.x);
    EXPECT_FLOAT_EQ(d_->displacedVertices[v].y, 0.1f + anchor.y);
}

TEST_F(MeshDeformerTest, StretchedVertexLetsGoAndSpringsBackInTheSameFrame) {
    MakeSlime();
    const int v = VertexAt(0, 0);
    Vector3 p{0.25f, 0.1f, 0.5f};
    Step({{0, p}});
    for (int frame = 0; frame < 20 && d_->fingerId[v] == 0; ++frame) {
        const Vector3 held = d_->displacedVertices[v];
        p.x += 0.3f;
        Step({{0, p}});
        if (d_->fingerId[v] == -1) {
            const Vector3 rest = d_->originalVertices[v];
            EXPECT_GT((held - rest).sqrMagnitude(), d_->sqrMagn_stopFollowToFingerLength);
            EXPECT_EQ(d_->fingerDelta[v], Vector3{});
            EXPECT_FALSE(d_->isVertexUnderFinger[v]);
            EXPECT_LT((d_->displacedVertices[v] - rest).sqrMagnitude(), (held - rest).sqrMagnitude());
            return;
        }
    }
    FAIL() << "the vertex was never released by stretching";
}

// A finger that lifts, frame by frame, for a vertex it held (c0, c1: contacts):
//   frame  fingers  contact  fingerId  flagged  anchor
//   1      {0}      c0       0         yes      set
//   2      {0}      c0       0         yes      kept, depth sinks
//   3      {}       -        0         no       kept (still flagged in this frame step)
//   4      {}       -        -1        no       kept
//   5      {3}      c1       3         yes      jumps to the old offset and depth at once
TEST_F(MeshDeformerTest, LiftedFingerReleasesTwoFramesLaterAndRecaptureJumpsToOldAnchor) {
    MakeSlime();
    const int v = VertexAt(0, 0);
    const Vector3 c0{0.25f, 0.1f, 0.5f}, c1{-0.3f, 0.4f, 0.5f};
    struct Row {
        std::vector<Contact> contacts;
        int fingerId;
        bool flagged;
    };
    const std::vector<Row> rows = {
        {{{0, c0}}, 0, true}, {{{0, c0}}, 0, true}, {{}, 0, false}, {{}, -1, false}, {{{3, c1}}, 3, true}};
    Vector3 anchor;
    for (size_t f = 0; f < rows.size(); ++f) {
        SCOPED_TRACE(f + 1);
        Step(rows[f].contacts);
        EXPECT_EQ(d_->fingerId[v], rows[f].fingerId);
        EXPECT_EQ(d_->isVertexUnderFinger[v] != 0, rows[f].flagged);
        if (f == 1) anchor = d_->fingerDelta[v];
        if (f >= 2 && f <= 3) {
            EXPECT_EQ(d_->fingerDelta[v], anchor);
        }
    }
    EXPECT_FLOAT_EQ(d_->displacedVertices[v].x, c1.x + anchor.x);
    EXPECT_FLOAT_EQ(d_->displacedVertices[v].y, c1.y + anchor.y);
    EXPECT_FLOAT_EQ(d_->displacedVertices[v].z, anchor.z + 6.0f * kDt);
}

TEST_F(MeshDeformerTest, BorderVerticesAreNeverCapturedIntegratedOrMoved) {
    MakeSlime();
    d_->isWater = d_->isWater2 = true;
    d_->waterFactor = 3;
    d_->waterFactor2 = 0.5f;
    auto* a = AddEffects();
    a->isWorms = a->isBubbles = a->isWave = true;
    a->bubblesTime = a->wormsTime = 0;
    a->waveAmplitude = 0.05f;
    a->distanceToWavePoint.assign(d_->vertexCount(), 1.0f);
    for (int frame = 0; frame < 40; ++frame)
        Step({{0, {3.6f, 3.8f, 0.8f}}, {1, {-4.0f, 0.2f + frame * 0.05f, 0.8f}}, {2, {0.3f, 0.2f, 0.8f}}});
    int moved = 0;
    for (int i = 0; i < d_->vertexCount(); ++i) {
        if (!d_->IsBorder(i)) {
            moved += d_->displacedVertices[i] != d_->originalVertices[i];
            continue;
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(d_->displacedVertices[i], d_->originalVertices[i]);
        EXPECT_EQ(d_->fingerId[i], -1);
        EXPECT_FALSE(d_->isVertexUnderFinger[i]);
    }
    EXPECT_GT(moved, 0);

    // A border array shorter than the mesh: the vertices past its end are not border.
    const int row = cells_ + 1;
    d_->isVertexBorder->resize(row * row - row);  // the top row loses its flags
    d_->adds = nullptr;
    Step({{5, {0.1f, 4.0f, 0.8f}}});
    EXPECT_EQ(d_->fingerId[VertexAt(0, 4)], 5);
}

TEST_F(MeshDeformerTest, ZeroFrameTimeMovesNothingButHeldVerticesFollow) {
    MakeSlime();
    const int held = VertexAt(0, 0), loose = VertexAt(-2, -2);
    Step({{0, {0.25f, 0.1f, 0.5f}}});
    d_->displacedVertices[loose].z = 0.4f;
    d_->vertexVelocities[loose] = {1, 2, 3};
    Time::SetTimeScale(0);
    Engine::Frames(1);
    ASSERT_EQ(Time::deltaTime(), 0.0f);
    const Vector3 heldBefore = d_->displacedVertices[held];
    Step({{0, {0.55f, 0.1f, 0.5f}}});
    EXPECT_EQ(d_->displacedVertices[loose], Vector3(-2, -2, 0.4f));
    EXPECT_FLOAT_EQ(d_->displacedVertices[held].x, heldBefore.x + 0.3f);
    EXPECT_FLOAT_EQ(d_->displacedVertices[held].z, heldBefore.z);  // depth sinks with time only
}

// One late step written out the long way, with the rings as authored and the border looked
// up per vertex: the deformer's flat tables and split loops must give the same numbers.
void ReferenceLateStep(const MeshDeformer& d, std::vector<Vector3>& pos, std::vector<Vector3>& vel) {
    const float dt = Time::deltaTime();
    const int n = static_cast<int>(pos.size());
    auto moving = [&](int i) { return !d.isVertexUnderFinger[i] && !d.IsBorder(i); };
    if (d.isWater)
        for (int i = 0; i < n; ++i)
            if (moving(i))
                for (int j : d.vertexNeighbors[i].neighborsIndexes) vel[i] += (pos[j] - pos[i]) * (d.waterFactor * dt);
    if (d.isWater2)
        for (int i = 0; i < n; ++i)
            if (moving(i))
                for (int j : d.vertexNeighbors[i].neighborsIndexes)
                    if (moving(j)) vel[i] += vel[j] * (d.waterFactor2 * dt);
    for (int i = 0; i < n; ++i) {
        if (!moving(i)) continue;
        const Vector3 rest = d.originalVertices[i];
        if (!d.isWater || d.isWater2) vel[i] -= (pos[i] - rest) * (d.uniformScale * d.springForce * dt);
        else vel[i].z -= (pos[i].z - rest.z) * d.springForce * dt;
        vel[i] *= 1 - d.damping * dt;
        pos[i] += vel[i] * (dt / d.uniformScale);
    }
}

TEST_F(MeshDeformerTest, LateStepMatchesReferenceInEveryWaterMode) {
    for (const WaterMode& m : kWaterModes) {
        SCOPED_TRACE(m.name);
        MakeSlime(10);
        d_->isWater = m.water;
        d_->isWater2 = m.water2;
        d_->waterFactor = 2.5f;
        d_->waterFactor2 = 0.7f;
        d_->uniformScale = 1.5f;
        for (int i = 0; i < d_->vertexCount(); ++i) {
            d_->displacedVertices[i] += Vector3(std::sin(i * 1.3f), std::cos(i * 0.7f), std::sin(i * 0.31f)) * 0.2f;
            d_->vertexVelocities[i] = Vector3(std::cos(i * 2.1f), std::sin(i * 0.9f), 0.5f);
        }
        d_->isVertexUnderFinger[VertexAt(1, 1)] = d_->isVertexUnderFinger[VertexAt(-2, 3)] = 1;
        std::vector<Vector3> pos = d_->displacedVertices, vel = d_->vertexVelocities;
        ReferenceLateStep(*d_, pos, vel);
        d_->LateUpdate();
        for (int i = 0; i < d_->vertexCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(d_->displacedVertices[i].x, pos[i].x);
            EXPECT_FLOAT_EQ(d_->displacedVertices[i].y, pos[i].y);
            EXPECT_FLOAT_EQ(d_->displacedVertices[i].z, pos[i].z);
            EXPECT_FLOAT_EQ(d_->vertexVelocities[i].x, vel[i].x);
        }
        EXPECT_EQ(d_->deformingMesh->vertices, d_->displacedVertices);
        DestroyImmediate(slime_);
    }
}

TEST_F(MeshDeformerTest, LongFramesAreTakenAsShortStepsAndStayStable) {
    // The stiffest preset's springs and damping; a frame of 1/3 s (the engine's cap, a phone
    // that stalls) used to turn the damping factor negative and blow the slime up.
    for (const WaterMode& m : kWaterModes) {
        SCOPED_TRACE(m.name);
        MakeSlime(10);
        d_->springForce = 60;
        d_->damping = 9;
        d_->isWater = m.water;
        d_->isWater2 = m.water2;
        d_->waterFactor = 2.5f;
        d_->waterFactor2 = 0.5f;
        Time::SetTimeScale(0);
        Engine::Frames(1);
        for (int i = 0; i < d_->vertexCount(); ++i)
            if (!d_->IsBorder(i)) d_->vertexVelocities[i] = Vector3(std::cos(i * 2.1f), std::sin(i * 0.9f), 1.0f) * 4;
        const std::vector<Vector3> pos = d_->displacedVertices, vel = d_->vertexVelocities;
        auto frames = [](float scale, int n) {  // frames of scale / 60 s
            Time::SetTimeScale(scale);
            Engine::Frames(n);
        };
        // One frame of 0.1 s is two steps of 0.05 s, bit for bit.
        frames(6, 1);
        const std::vector<Vector3> longPos = d_->displacedVertices, longVel = d_->vertexVelocities;
        d_->displacedVertices = pos;
        d_->vertexVelocities = vel;
        frames(3, 2);
        EXPECT_TRUE(d_->displacedVertices == longPos && d_->vertexVelocities == longVel)
            << "a frame of 0.1 s differs from two of 0.05 s";
        // Frames of 1/3 s settle the slime instead of throwing it away.
        frames(20, 30);
        float offset = 0;
        for (int i = 0; i < d_->vertexCount(); ++i)
            offset = std::max(offset, (d_->displacedVertices[i] - d_->originalVertices[i]).magnitude());
        EXPECT_LT(offset, 0.05f);
        Time::SetTimeScale(1);
        DestroyImmediate(slime_);
    }
}

TEST_F(MeshDeformerTest, WaterOneAloneKeepsSidewaysShapeAndWaterTwoRestoresTheSpring) {
    for (bool water2 : {false, true}) {
        SCOPED_TRACE(water2 ? "water 1 and 2" : "water 1");
        MakeSlime();
        d_->isWater = true;
        d_->isWater2 = water2;
        d_->waterFactor = 0.01f;
        d_->waterFactor2 = 0.01f;
        // The whole free patch shifted sideways and pressed in: water 1 pulls neighbours
        // together (nothing to even out in a uniform shift), so only the depth comes back.
        for (int i = 0; i < d_->vertexCount(); ++i)
            if (!d_->IsBorder(i)) d_->displacedVertices[i] += Vector3(0.3f, 0, 0.4f);
        for (int f = 0; f < 600; ++f) Step({});
        const int v = VertexAt(0, 0);
        EXPECT_NEAR(d_->displacedVertices[v].z, 0.0f, 1e-3f);
        EXPECT_NEAR(d_->displacedVertices[v].x, water2 ? 0.0f : 0.3f, 0.02f);
        DestroyImmediate(slime_);
    }
}

TEST_F(MeshDeformerTest, DampingMultiplierReachesZeroAndTurnsNegative) {
    struct Row {
        float dampingTimesDt;
        float factor;
    };
    for (const Row& r : {Row{0.5f, 0.5f}, Row{1.0f, 0.0f}, Row{2.0f, -1.0f}}) {
        SCOPED_TRACE(r.dampingTimesDt);
        MakeSlime();
        d_->springForce = 0;
        d_->damping = r.dampingTimesDt / kDt;
        const int v = VertexAt(1, -1);
        d_->vertexVelocities[v] = {6, 0, 0};
        const Vector3 before = d_->displacedVertices[v];
        Step({});
        EXPECT_NEAR(d_->vertexVelocities[v].x, 6 * r.factor, 1e-4f);
        EXPECT_NEAR(d_->displacedVertices[v].x, before.x + 6 * r.factor * kDt, 1e-5f);
        DestroyImmediate(slime_);
    }
}

TEST_F(MeshDeformerTest, ThreeDPathInAShiftedTurnedFrameMatchesThePlanarPath) {
    // The frame is turned about the depth axis and moved away: planar distances and depths
    // are the same as in mesh space, so every vertex must end where the planar path puts it.
    std::vector<std::vector<Vector3>> runs;
    for (bool is3d : {false, true}) {
        MakeSlime();
        auto* frame = GameObject::Create("Frame");
        frame->transform()->localPosition = {10, -3, 0};
        frame->transform()->localRotation = Quaternion::Euler(0, 0, 90);
        d_->tr = frame;
        d_->Init();
        d_->is3d = is3d;
        Vector3 p{0.25f, 0.1f, 0.5f};
        for (int f = 0; f < 12; ++f, p.x += 0.2f) Step({{0, p}});
        runs.push_back(d_->displacedVertices);
        DestroyImmediate(slime_);
        DestroyImmediate(frame);
    }
    for (size_t i = 0; i < runs[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(runs[1][i].x, runs[0][i].x, 1e-4f);
        EXPECT_NEAR(runs[1][i].y, runs[0][i].y, 1e-4f);
        EXPECT_NEAR(runs[1][i].z, runs[0][i].z, 1e-4f);
    }
}

TEST_F(MeshDeformerTest, ThreeDPathCapturesButNeverMovesVerticesBetweenSquaredFourAndTheRadius) {
    MakeSlime();
    d_->is3d = true;
    d_->sqrMagn_FingerRadius = 9;
    Vector3 p{0.25f, 0.1f, 0.5f};
    Step({{0, p}});
    std::vector<int> band, core;
    for (int i = 0; i < d_->vertexCount(); ++i) {
        if (d_->IsBorder(i)) continue;
        const float s = Planar(d_->originalVertices[i], p);
        if (s >= 4 && s < 9) band.push_back(i);
        else if (s < 4) core.push_back(i);
    }
    ASSERT_FALSE(band.empty());
    for (int f = 0; f < 3; ++f) Step({{0, p}});  // held ones sink; the band must not
    for (int i : band) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d_->fingerId[i], 0);
        EXPECT_FALSE(d_->isVertexUnderFinger[i]);
        EXPECT_EQ(d_->displacedVertices[i], d_->originalVertices[i]);
    }
    for (int i : core) EXPECT_NE(d_->displacedVertices[i], d_->originalVertices[i]) << i;
}

TEST_F(MeshDeformerTest, PresetValuesCopyAndZeroWaterFactorsKeepThePreviousOnes) {
    MakeSlime();
    SlimeSetting p;
    p.springForce = 33;
    p.followFinger = 7;
    p.isActiveTouchMove = false;
    p.damping = 2;
    p.isWater = p.isWater2 = p.is3d = true;
    p.waterFactor = 1.5f;
    p.waterFactor2 = 0.25f;
    d_->SetSettings(p);
    SlimeSetting q = p;
    q.waterFactor = q.waterFactor2 = 0;
    d_->SetSettings(q);
    EXPECT_EQ(d_->springForce, 33);
    EXPECT_EQ(d_->sqrMagn_stopFollowToFingerLength, 7);
    EXPECT_FALSE(d_->isActiveMove);
    EXPECT_TRUE(d_->isWater && d_->isWater2 && d_->is3d);
    EXPECT_EQ(d_->waterFactor, 1.5f);
    EXPECT_EQ(d_->waterFactor2, 0.25f);
    EXPECT_EQ(d_->sqrMagn_FingerRadius, 2);  // not a preset value
}

TEST_F(MeshDeformerTest, RingsNamingMissingVerticesAreDroppedWithAWarning) {
    MakeSlime(2);
    std::vector<VertexNeighbors> r1(9), r2(9);
    r1[4].neighborsIndexes = {1, 99, -1, 3};
    d_->SetNeighbors(r1, r2);
    EXPECT_FALSE(Log::Warnings().empty());
    d_->isWater = true;
    d_->waterFactor = 1;
    d_->displacedVertices[1].z += 1;
    Step({});  // no out-of-range read; the centre is pulled toward vertex 1
    EXPECT_GT(d_->vertexVelocities[4].z, 0);
}

TEST_F(MeshDeformerTest, SkippingFarVertexBlocksChangesNoResult) {
    // The same kneading, with a finger that has two contacts in a frame, fed once through
    // AddDeformingForce and once vertex by vertex through the plain rule.
    std::vector<std::vector<Vector3>> runs;
    std::vector<std::vector<int>> holders;
    for (bool direct : {false, true}) {
        MakeSlime(40);
        d_->sqrMagn_FingerRadius = 3;
        for (int k = 0; k < 90; ++k) {
            std::vector<Contact> contacts;
            for (int f = 0; f < 3; ++f) {
                const float a = 0.2f * k + 2 * f;
                contacts.push_back({f, {-8 + 8.0f * f + 3 * std::cos(a), 5 * std::sin(0.7f * a), 0.6f}});
            }
            contacts.push_back({1, {6 * std::cos(0.1f * k), -6, 0.6f}});  // finger 1 again
            Input::SetFrame(InputFrame{});
            std::vector<int> down = {0, 1, 2};
            InputFrame in;
            for (int f : down) in.fingers.push_back(Finger{f, TouchPhase::Moved, {}, {}, false});
            Input::SetFrame(in);
            d_->Update();
            for (const Contact& c : contacts) {
                if (!direct) {
                    d_->AddDeformingForce(c.point, c.finger);
                    continue;
                }
                for (int i = 0; i < d_->vertexCount(); ++i)
                    if (!d_->IsBorder(i)) d_->AddForceToVertex(i, c.point, c.finger);
            }
            d_->LateUpdate();
        }
        runs.push_back(d_->displacedVertices);
        holders.push_back(d_->fingerId);
        DestroyImmediate(slime_);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(holders[0], holders[1]);
}

TEST_F(MeshDeformerTest, VertexDraggedAndLetGoIsCapturedWhereItNowIsInTheSameFrame) {
    // Finger 1 drags the centre vertex 1.5 up, then lets it go with a far contact; finger 0
    // lands where the vertex now is, well away from where its neighbours in number lie.
    MakeSlime(40);
    d_->sqrMagn_FingerRadius = 3;
    const int v = VertexAt(0, 0);
    Step({{1, {0.3f, 0.2f, 0.5f}}});
    Step({0, 1}, {{1, {0.3f, 1.7f, 0.5f}}, {1, {15, 15, 0.5f}}, {0, {0, 3.2f, 0.5f}}});
    EXPECT_FLOAT_EQ(d_->displacedVertices[v].y, 1.5f);
    EXPECT_EQ(d_->fingerId[v], 0);
}

TEST_F(MeshDeformerTest, DisabledDeformerIgnoresTouches) {
    MakeSlime();
    d_->SetEnabled(false);
    d_->AddDeformingForce({0.25f, 0.1f, 0.5f}, 0);
    EXPECT_FALSE(d_->MeshTouched());
    EXPECT_EQ(d_->fingerId[VertexAt(0, 0)], -1);
}

TEST_F(MeshDeformerTest, DumpCountsHoldingFingersAndMeasuresFoldsOfTheSurface) {
    MakeSlime();
    auto dump = [&] {
        nlohmann::json out;
        DumpWriter w(out);
        d_->DumpState(w);
        return out;
    };
    nlohmann::json s = dump();
    EXPECT_EQ(s["capturedFingers"], 0);
    EXPECT_EQ(s["flipped"], 0);
    EXPECT_EQ(s["maxCrease"].get<float>(), 0.0f);

    Step({{0, {-1.5f, 0, 0.5f}}, {3, {1.5f, 0, 0.5f}}, {7, {20, 20, 0.5f}}});  // the third misses
    EXPECT_EQ(dump()["capturedFingers"], 2);

    // A hinge along x = 0: the half beyond it tilted toward the eye.
    for (const float degrees : {10.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(degrees);
        for (int i = 0; i < d_->vertexCount(); ++i) {
            Vector3 r = d_->originalVertices[i];
            d_->displacedVertices[i] =
                r.x > 0 ? Vector3{r.x * std::cos(degrees * kDeg2Rad), r.y, -r.x * std::sin(degrees * kDeg2Rad)} : r;
        }
        s = dump();
        EXPECT_NEAR(s["maxCrease"].get<float>(), degrees, 0.05f);
        EXPECT_EQ(s["flipped"], 0);
    }
    // One vertex pulled past its neighbour turns the triangles between them over.
    d_->displacedVertices = d_->originalVertices;
    d_->displacedVertices[VertexAt(0, 0)].x = 1.6f;
    s = dump();
    EXPECT_GT(s["flipped"].get<int>(), 0);
    EXPECT_GT(s["maxCrease"].get<float>(), 170.0f);
}

}  // namespace
}  // namespace gloop::test
