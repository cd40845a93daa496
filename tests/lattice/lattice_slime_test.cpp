#include "lattice/lattice_slime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lattice/lattice_reference.h"
#include "platform/engine/log.h"

namespace gloop {
namespace {

LatticeSlime MakeSheet(int xmax = 41, int ymax = 41) {
    LatticeSlime s;
    s.xmax = xmax;
    s.ymax = ymax;
    s.BuildSheet();
    return s;
}

// A finger down now and/or in the previous frame (one of the two at least).
Finger Down(bool now = true, bool before = true) {
    Finger f;
    f.phase = !now ? TouchPhase::Ended : before ? TouchPhase::Moved : TouchPhase::Began;
    return f;
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

bool SameVelocities(const LatticeSlime& a, const LatticeSlime& b) {
    for (size_t i = 0; i < a.vecData().size(); ++i)
        if (std::memcmp(&a.vecData()[i].velocity, &b.vecData()[i].velocity, sizeof(Vector3)) != 0) return false;
    return true;
}

// A sample placed right on point i (q = 0, weight about 1) with this frame movement.
void TouchAt(LatticeSlime& s, const Finger& f, int i, Vector3 delta) {
    s.SwapBuffers();
    s.CalculateFingerTouch(f, i, s.prevPos()[i], s.prevPos()[i], delta);
}

TEST(LatticeSlime, RestShapeIsAShallowDomeWithLowerLeftDiagonals) {
    LatticeSlime s = MakeSheet();
    EXPECT_EQ(s.xmid(), 20);
    EXPECT_NEAR(s.origPos()[s.vi(20, 20)].z, -0.06f, 1e-6f);
    EXPECT_EQ(s.origPos()[s.vi(0, 0)], Vector3(-5, -5, 0));
    EXPECT_EQ(s.origPos()[s.vi(40, 40)], Vector3(5, 5, 0));
    EXPECT_FLOAT_EQ(s.origPos()[s.vi(1, 0)].x - s.origPos()[s.vi(0, 0)].x, 0.25f);
    // Outside the rim circle (radius 24.6 points) the sheet is flat.
    EXPECT_EQ(s.origPos()[s.vi(0, 20)].z, -0.01f * 10 * std::sqrt(24.6f * 24.6f - 400.0f) / 41);
    EXPECT_EQ(s.origPos()[s.vi(2, 2)].z, 0.0f);
    const std::vector<int>& tris = s.tris();
    ASSERT_EQ(tris.size(), 6u * 40 * 40);
    EXPECT_EQ(std::vector<int>(tris.begin(), tris.begin() + 6), (std::vector<int>{0, 41, 42, 42, 1, 0}));
    const int cell = 39 + 39 * 40;  // the top-right cell
    EXPECT_EQ(std::vector<int>(tris.begin() + 6 * cell, tris.begin() + 6 * cell + 6),
              (std::vector<int>{s.vi(39, 39), s.vi(39, 40), s.vi(40, 40), s.vi(40, 40), s.vi(40, 39), s.vi(39, 39)}));
    EXPECT_EQ(SameBits(s.newPos1(), s.origPos()) && SameBits(s.newPos2(), s.origPos()), true);
    EXPECT_EQ(s.colors()[7], Color(0, 0, 1, 1));
    EXPECT_EQ(s.startUvs()[s.vi(40, 20)], Vector2(1, 0.5f));
}

TEST(LatticeSlime, SixConstraintsPerPointAreStoredOnceOnTheLowerLeftPoint) {
    struct Case {
        int xmax, ymax;
    };
    for (Case c : {Case{41, 41}, Case{7, 5}}) {
        SCOPED_TRACE(std::to_string(c.xmax) + " x " + std::to_string(c.ymax));
        LatticeSlime s = MakeSheet(c.xmax, c.ymax);
        const int X = c.xmax, Y = c.ymax;
        int total = 0, border = 0;
        for (int y = 0; y < Y; ++y)
            for (int x = 0; x < X; ++x) {
                const VectorData& d = s.vecData()[s.vi(x, y)];
                total += static_cast<int>(d.constraints.size());
                border += d.isPermanentlyFixed;
                EXPECT_EQ(d.isPermanentlyFixed, x == 0 || y == 0 || x == X - 1 || y == Y - 1);
                for (const Constraint& k : d.constraints) {
                    EXPECT_GT(k.i, s.vi(x, y));  // toward the right or up: each pair once
                    EXPECT_EQ(k.restDistance, Vector3::Distance(s.origPos()[s.vi(x, y)], s.origPos()[k.i]));
                    EXPECT_TRUE(k.isActive);
                }
            }
        EXPECT_EQ(total, (X - 1) * Y + X * (Y - 1) + (X - 1) * (Y - 1) + (X - 2) * Y + X * (Y - 2) + (X - 2) * (Y - 2));
        EXPECT_EQ(border, 2 * X + 2 * Y - 4);
        const VectorData& inner = s.vecData()[s.vi(1, 1)];
        ASSERT_EQ(inner.constraints.size(), 6u);
        const int want[6] = {s.vi(2, 1), s.vi(1, 2), s.vi(2, 2), s.vi(3, 1), s.vi(1, 3), s.vi(3, 3)};
        const float strength[6] = {1, 1, 1, 0.7f, 0.7f, 0.7f};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(inner.constraints[k].i, want[k]);
            EXPECT_EQ(inner.constraints[k].strength, strength[k]);
        }
        EXPECT_EQ(s.vecData()[s.vi(X - 2, Y - 2)].constraints.size(), 3u);
        EXPECT_TRUE(s.vecData()[s.vi(X - 1, Y - 1)].constraints.empty());
    }
}

TEST(LatticeSlime, TooSmallSheetIsNotBuilt) {
    Log::Clear();
    LatticeSlime s = MakeSheet(1, 41);
    EXPECT_FALSE(s.built());
    EXPECT_EQ(Log::Warnings().size(), 1u);
    s.ResetFixedFlags();
    s.PressFinger(Down(), {0, 0, 0}, {1, 0, 0});
    s.StepPhysics();  // must not touch the missing arrays
}

TEST(LatticeSlime, CoincidingPointsGiveNoCorrection) {
    LatticeSlime s = MakeSheet(5, 5);
    const int i = s.vi(2, 2);
    std::vector<Constraint> kept = s.vecData()[i].constraints;
    kept.resize(1);  // only the one toward the right neighbour
    s.SetConstraints(i, kept);
    s.SetPosition(i, s.newPos()[i + 1]);
    const std::vector<Vector3> before = s.newPos();
    s.ApplyMaterialStretch(i);
    EXPECT_TRUE(SameBits(s.newPos(), before));
    EXPECT_EQ(s.vecData()[i].velocity, Vector3{});
    EXPECT_EQ(s.vecData()[i + 1].velocity, Vector3{});
}

// Four fingers circling, pressing, lifting and coming back; flip protection and release
// effects on. The fast passes must give the same bits as the plain order every frame.
void Play(LatticeSlime& fast, LatticeSlime& plain, int frames, const std::vector<int>& plainOrder, bool& same) {
    same = true;
    const float cx[4] = {0.3f, -1.2f, 1.7f, -0.4f}, cy[4] = {0.1f, 1.5f, -1.1f, -1.9f};
    for (int frame = 0; frame < frames; ++frame) {
        fast.ResetFixedFlags();
        plain.ResetFixedFlags();
        for (int k = 0; k < 4; ++k) {
            // Each finger is down for 25 frames out of 30, starting at different times.
            const int phase = (frame + 7 * k) % 30;
            const bool downNow = phase < 25, downBefore = phase != 0 && phase <= 25;
            if (!downNow && !downBefore) continue;
            const Finger f = Down(downNow, downBefore);
            const float a0 = 0.45f * (frame - 1) + k, a1 = 0.45f * frame + k;
            const float radius = k == 3 ? 3.2f : 1.4f;  // finger 3 moves about 1.5 units a frame
            const Vector3 last(cx[k] + radius * std::cos(a0), cy[k] + radius * std::sin(a0), 0);
            const Vector3 now(cx[k] + radius * std::cos(a1), cy[k] + radius * std::sin(a1), 0);
            fast.PressFinger(f, last, now);
            LatticeReference::PressFinger(plain, f, last, now);
        }
        // Every third frame as two calls: the integration on its own, then the pass with its
        // own loading of the lanes.
        if (frame % 3 == 2) {
            fast.Integrate();
            fast.ApplyConstraints();
        } else {
            fast.StepPhysics();
        }
        LatticeReference::StepPhysics(plain, plainOrder);
        fast.EasePhysicsSpeed(1 / 60.0f);
        plain.EasePhysicsSpeed(1 / 60.0f);
        if (!SameBits(fast.newPos(), plain.newPos()) || !SameVelocities(fast, plain)) same = false;
    }
}

LatticeSlime LivelySheet(int xmax, int ymax, FlipProtectionLevel level, float fingerRadius = 1) {
    LatticeSlime s;
    s.xmax = xmax;
    s.ymax = ymax;
    s.flipProtectionLevel = level;
    s.fingerRadius = fingerRadius;
    s.materialStickiness = 0.05f;
    s.pokeEffect = 0.3f;
    s.physicsSpeed = 0.8f;  // also runs the decay switch for a few frames
    s.tightnessFactor = 1.1f;
    s.relativeMovementConstraint = 0.15f;
    s.BuildSheet();
    return s;
}

TEST(LatticeSlime, FastPassesMatchThePlainCentreOutOrderBitForBit) {
    struct Case {
        int xmax, ymax;
        FlipProtectionLevel level;
        float fingerRadius;  // 2.2 reaches nine points either side: the finger pass takes wider tiles;
                             // rows of five points are too short to read four at a time
    };
    for (Case c : {Case{41, 41, FlipProtectionLevel::Med, 1}, Case{41, 41, FlipProtectionLevel::None, 1},
                   Case{13, 8, FlipProtectionLevel::High, 1}, Case{41, 41, FlipProtectionLevel::Low, 2.2f},
                   Case{5, 9, FlipProtectionLevel::None, 2.5f}}) {
        SCOPED_TRACE(std::to_string(c.xmax) + " x " + std::to_string(c.ymax) + ", reach " +
                     std::to_string(c.fingerRadius));
        LatticeSlime fast = LivelySheet(c.xmax, c.ymax, c.level, c.fingerRadius),
                     plain = LivelySheet(c.xmax, c.ymax, c.level, c.fingerRadius);
        bool same = false;
        Play(fast, plain, 150, LatticeReference::CentreOutOrder(plain), same);
        EXPECT_TRUE(same);
        EXPECT_GT(fast.MaxDepth(), 0.05f);  // the fingers did press
        fast.ComputeNormals();
        EXPECT_TRUE(SameBits(fast.normals(), LatticeReference::Normals(fast)));
        fast.refractionLevel = 0.35f;
        ASSERT_TRUE(fast.UpdateRefractionUvs());
        const std::vector<Vector2> uv = LatticeReference::RefractionUvs(fast);
        EXPECT_EQ(std::memcmp(fast.uvs().data(), uv.data(), uv.size() * sizeof(Vector2)), 0);
        // Folds turn some faces away from the camera, which takes the turning branch.
        for (int k = 2; k < c.xmax - 2; k += 3) {
            const int i = fast.vi(k, c.ymax / 2);
            fast.SetPosition(i, fast.newPos()[i] + Vector3(0.7f, 0, 0));
        }
        fast.ComputeNormals();
        EXPECT_TRUE(SameBits(fast.normals(), LatticeReference::Normals(fast)));
    }
}

TEST(LatticeSlime, VelocitiesKeptInTheLanesBetweenFramesReachEveryReader) {
    // The fused frame leaves the velocities in the lanes' records; frames here never ask for
    // them in between, so the next frame takes them from there. A release's kick, SetVelocity,
    // AddVelocity, an edit of the constraints and the plain pass must each see and leave the
    // velocities the plain order has; the shape shows any that went astray a frame later.
    LatticeSlime fast = LivelySheet(41, 41, FlipProtectionLevel::None),
                 plain = LivelySheet(41, 41, FlipProtectionLevel::None);
    const std::vector<int> order = LatticeReference::CentreOutOrder(plain);
    const int centre = fast.vi(20, 20), far = fast.vi(8, 30);
    bool same = true;
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        fast.ResetFixedFlags();
        plain.ResetFixedFlags();
        const bool down = frame % 10 < 7, before = frame % 10 != 0 && frame % 10 < 8;
        if (down || before) {
            const Vector3 last(0.1f * (frame - 1), 0.2f, 0), now(0.1f * frame, 0.2f, 0);
            fast.PressFinger(Down(down, before), last, now);
            LatticeReference::PressFinger(plain, Down(down, before), last, now);
        }
        if (frame == 12) {
            fast.AddVelocity(centre, Vector3(0.01f, 0, -0.02f));
            plain.AddVelocity(centre, Vector3(0.01f, 0, -0.02f));
        }
        if (frame == 23) {
            fast.SetVelocity(far, Vector3(0, 0.03f, 0.01f));
            plain.SetVelocity(far, Vector3(0, 0.03f, 0.01f));
        }
        if (frame == 31) {
            std::vector<Constraint> kept = plain.vecData()[centre].constraints;
            kept.pop_back();
            fast.SetConstraints(centre, kept);
            plain.SetConstraints(centre, kept);
        }
        if (frame % 13 == 5) {
            fast.Integrate();
            fast.ApplyConstraints();
        } else {
            fast.StepPhysics();
        }
        LatticeReference::StepPhysics(plain, order);
        fast.EasePhysicsSpeed(1 / 60.0f);
        plain.EasePhysicsSpeed(1 / 60.0f);
        if (!SameBits(fast.newPos(), plain.newPos())) same = false;
        EXPECT_EQ(fast.MeanPointSpeed(), plain.MeanPointSpeed());
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(SameVelocities(fast, plain));
    EXPECT_GT(fast.MeanPointSpeed(), 0.0f);
}

TEST(LatticeSlime, NormalsAndRefractionMatchThePlainLoopsOnNarrowAndOddSheets) {
    // Rows shorter than four (or eight) vertices and rows that do not divide by four (or
    // eight) take the tail paths; a crumpled shape turns faces away from the camera and makes
    // some very short.
    struct Case {
        int xmax, ymax;
    };
    for (Case c : {Case{2, 2}, Case{3, 7}, Case{6, 3}, Case{8, 5}, Case{9, 4}, Case{16, 3}, Case{41, 5}}) {
        SCOPED_TRACE(std::to_string(c.xmax) + " x " + std::to_string(c.ymax));
        LatticeSlime s = MakeSheet(c.xmax, c.ymax);
        for (int i = 0; i < s.pointCount(); ++i) {
            const float k = static_cast<float>(i);
            s.SetPosition(i, s.newPos()[i] + Vector3(0.4f * std::sin(1.7f * k), 0.3f * std::cos(2.3f * k),
                                                     0.5f * std::sin(0.9f * k)));
        }
        s.SetPosition(0, s.newPos()[1]);  // a face of no area
        s.ComputeNormals();
        EXPECT_TRUE(SameBits(s.normals(), LatticeReference::Normals(s)));
        s.refractionLevel = -0.35f;  // a negative strength makes -0 differences
        ASSERT_TRUE(s.UpdateRefractionUvs());
        EXPECT_TRUE(SameBits(s.uvs(), LatticeReference::RefractionUvs(s)));
        // Straight into a mesh's arrays (sized by the sheet, whatever they held): the same bits.
        std::vector<Vector3> normals(3), positions;
        std::vector<Vector2> uv(s.pointCount() + 5);
        s.ComputeNormals(normals, positions);
        ASSERT_TRUE(s.UpdateRefractionUvs(uv));
        EXPECT_TRUE(SameBits(normals, s.normals()));
        EXPECT_TRUE(SameBits(positions, s.newPos()));
        EXPECT_TRUE(SameBits(uv, s.uvs()));
        // All three in the same pass: the same bits again.
        std::vector<Vector3> normals1, positions1(7);
        std::vector<Vector2> uv1(2);
        ASSERT_TRUE(s.ComputeNormals(normals1, positions1, uv1));
        EXPECT_TRUE(SameBits(normals1, s.normals()));
        EXPECT_TRUE(SameBits(positions1, s.newPos()));
        EXPECT_TRUE(SameBits(uv1, s.uvs()));
    }
}

TEST(LatticeSlime, FingerPassTreatsPointsThatAreNotFiniteAsThePlainOrderDoes) {
    // A NaN point counts as in reach of every sample wherever the finger is; an infinite one
    // as out of reach. The fast pass must find both, far from the finger, and still agree.
    const float nan = std::nanf(""), inf = INFINITY;
    for (Vector3 odd : {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, nan)}) {
        LatticeSlime fast = MakeSheet(), plain = MakeSheet();
        for (LatticeSlime* s : {&fast, &plain}) {
            s->SetPosition(s->vi(33, 30), odd);
            s->ResetFixedFlags();
        }
        fast.PressFinger(Down(), {-2, -2, 0}, {-1, -1.5f, 0});
        LatticeReference::PressFinger(plain, Down(), {-2, -2, 0}, {-1, -1.5f, 0});
        EXPECT_TRUE(SameBits(fast.newPos(), plain.newPos()));
        EXPECT_TRUE(SameVelocities(fast, plain));
        EXPECT_EQ(fast.FixedCount(), plain.FixedCount());
        EXPECT_EQ(fast.vecData()[fast.vi(33, 30)].isCurrentlyFixed, plain.vecData()[plain.vi(33, 30)].isCurrentlyFixed);
    }
}

TEST(LatticeSlime, EditedConstraintsMatchThePlainOrderAfterARebuild) {
    // Switched-off constraints are skipped; a point naming the same other point twice
    // (which the lanes cannot defer) falls back to the plain pass.
    for (bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "with a duplicate" : "with inactive constraints");
        LatticeSlime fast = LivelySheet(15, 12, FlipProtectionLevel::Low),
                     plain = LivelySheet(15, 12, FlipProtectionLevel::Low);
        for (LatticeSlime* s : {&fast, &plain}) {
            for (int i = 0; i < s->pointCount(); i += 3) {
                std::vector<Constraint> edited = s->vecData()[i].constraints;
                if (edited.empty()) continue;
                edited[0].isActive = false;
                s->SetConstraints(i, edited);
            }
            if (duplicate) {
                const int i = s->vi(5, 5);
                std::vector<Constraint> twice = s->vecData()[i].constraints;
                twice.push_back(twice[1]);
                s->SetConstraints(i, twice);
            }
        }
        bool same = false;
        Play(fast, plain, 60, LatticeReference::CentreOutOrder(plain), same);
        EXPECT_TRUE(same);
    }
}

TEST(LatticeSlime, BuiltSheetKeepsItsSizeWhenTheFieldsChangeAndWhenMoved) {
    // The size fields only take effect at the next BuildSheet, and a moved sheet keeps using
    // its own two buffers: both play on exactly like an untouched sheet.
    LatticeSlime plain = LivelySheet(13, 8, FlipProtectionLevel::Med);
    LatticeSlime moved = LivelySheet(13, 8, FlipProtectionLevel::Med);
    moved.xmax = 80;
    moved.ymax = 3;
    LatticeSlime fast = std::move(moved);
    EXPECT_EQ(fast.pointCount(), 13 * 8);
    EXPECT_EQ(fast.vi(2, 1), 15);
    bool same = false;
    Play(fast, plain, 40, LatticeReference::CentreOutOrder(plain), same);
    EXPECT_TRUE(same);
    EXPECT_EQ(fast.newPos().size(), 13u * 8);
}

TEST(LatticeSlime, VisitingOrderOfTheConstraintPassShowsInTheResult) {
    // The same play with a row-major pass drifts away: the centre-out order is what the
    // comparison above pins down.
    LatticeSlime fast = LivelySheet(41, 41, FlipProtectionLevel::None),
                 plain = LivelySheet(41, 41, FlipProtectionLevel::None);
    std::vector<int> rowMajor(plain.pointCount());
    for (int i = 0; i < plain.pointCount(); ++i) rowMajor[i] = i;
    bool same = true;
    Play(fast, plain, 10, rowMajor, same);
    EXPECT_FALSE(same);
}

TEST(LatticeSlime, BorderPointsNeverMoveNorTakeVelocity) {
    LatticeSlime s = MakeSheet();
    s.materialStickiness = 0.5f;
    s.pokeEffect = 1;
    s.fingerPressStrength = -3;
    for (int i = 0; i < s.pointCount(); ++i) s.SetVelocity(i, Vector3(0.3f, -0.2f, 0.1f));
    for (int frame = 0; frame < 60; ++frame) {
        s.ResetFixedFlags();
        const float t = frame * 0.3f;
        // Sweeps across and beyond the edges, lifting every fifth frame.
        Finger f = Down(frame % 5 != 4, frame % 5 != 0);
        s.PressFinger(f, Vector3(6 * std::cos(t), 6 * std::sin(t), 0),
                      Vector3(5 * std::cos(t + 1), 5 * std::sin(t + 1), 0));
        s.StepPhysics();
        for (int i = 0; i < s.pointCount(); ++i)
            if (s.vecData()[i].isPermanentlyFixed) {
                ASSERT_EQ(s.newPos()[i], s.origPos()[i]) << "frame " << frame << " point " << i;
                ASSERT_EQ(s.vecData()[i].velocity, Vector3{});
            }
        ASSERT_EQ(s.BorderMaxOffset(), 0.0f);
    }
}

TEST(LatticeSlime, FastDecayWhileEasedSpeedIsMoreThanTenPercentAboveTarget) {
    LatticeSlime s = MakeSheet(9, 9);
    s.stretchFactor = 0;  // no constraint corrections: velocity changes only by decay
    s.physicsSpeed = 0.5f;
    s.velocityDecay = 0.01f;
    const int i = s.vi(4, 4);
    int fastFrames = 0;
    for (int frame = 0; frame < 30; ++frame) {
        s.SetVelocity(i, Vector3(0, 0, 0.001f));
        const bool fast = s.currentPhysicsSpeed > 1.1f * s.physicsSpeed;
        fastFrames += fast;
        s.ResetFixedFlags();
        s.StepPhysics();
        EXPECT_EQ(s.vecData()[i].velocity.z, 0.001f * (1 - (fast ? 0.3f : 0.01f))) << "frame " << frame;
        s.EasePhysicsSpeed(1 / 60.0f);
    }
    // The gap 0.5 shrinks by 20 % a frame and falls below 0.05 on the twelfth frame.
    EXPECT_EQ(fastFrames, 11);
    EXPECT_NEAR(s.currentPhysicsSpeed, 0.5f, 1e-3f);
}

float Weight(float q, float strength) {
    return 1.0f / (1.0f + std::exp(-9.0f * ((1.0f - std::sqrt(q)) * (strength + 1.0f) - 0.5f)));
}

TEST(LatticeSlime, ReachEndsWhereTheWeightFallsToAQuarter) {
    // In single precision no offset gives a weight of exactly 0.25 (the exponent's argument
    // steps past ln 3), and at q = 1 the weight is about 0.011, so the weight decides the
    // edge: the last float offset above 0.25 presses and the next one does not.
    float lo = 0.3f, hi = 1.0f;
    for (int n = 0; n < 64; ++n) {
        const float mid = 0.5f * (lo + hi);
        (Weight(mid * mid, 1) > 0.25f ? lo : hi) = mid;
    }
    const float inside = lo, outside = std::nextafter(lo, 2.0f);
    ASSERT_GT(Weight(inside * inside, 1), 0.25f);
    ASSERT_LE(Weight(outside * outside, 1), 0.25f);
    const float strength = 1;

    struct Case {
        const char* name;
        float offset;
        bool pressed;
    };
    for (Case c : {Case{"weight just above 0.25", inside, true}, Case{"next offset, weight <= 0.25", outside, false},
                   Case{"q exactly 1 (weight about 0.011)", 1.0f, false}, Case{"q above 1", 1.25f, false}}) {
        SCOPED_TRACE(c.name);
        LatticeSlime s = MakeSheet(5, 5);
        s.fingerStrength = strength;
        const int i = s.vi(2, 2);
        s.ResetFixedFlags();
        Vector3 p = s.newPos()[i];
        p.x = c.offset;
        s.SetPosition(i, p);
        s.SwapBuffers();
        s.CalculateFingerTouch(Down(), i, p, Vector3(0, p.y, 0), Vector3{});
        EXPECT_EQ(s.vecData()[i].isCurrentlyFixed, c.pressed);
        EXPECT_EQ(s.newPos()[i] == p, !c.pressed);
    }
}

TEST(LatticeSlime, FingerTakesOneSampleWhenStillAndAtMostFive) {
    struct Case {
        float movement;
        int samples;
    };
    for (Case c : {Case{0, 1}, Case{0.4f, 1}, Case{0.41f, 2}, Case{1.2f, 3}, Case{1.61f, 5}, Case{2, 5}, Case{7, 5}}) {
        SCOPED_TRACE(c.movement);
        // A lifted finger with a reach over the whole sheet: each sample adds one release pull.
        LatticeSlime s = MakeSheet(9, 9);
        s.fingerRadius = 100;
        s.materialStickiness = 0.1f;
        s.ResetFixedFlags();
        s.PressFinger(Down(false, true), Vector3(-0.5f * c.movement, 0, 0), Vector3(0.5f * c.movement, 0, 0));
        EXPECT_NEAR(s.vecData()[s.vi(4, 4)].velocity.z, -0.2f * c.samples, 1e-5f);
        EXPECT_EQ(s.vecData()[s.vi(0, 4)].velocity, Vector3{});  // border points are never visited
    }
}

TEST(LatticeSlime, ReleasePullsWithStickinessAndKicksDeepPoints) {
    struct Case {
        const char* name;
        float z, stickiness, poke, speed;
        Vector3 velocity;
    };
    const Case cases[] = {
        {"above the sheet: stickiness only", -0.1f, 0.2f, 0.5f, 1, {0, 0, -0.4f}},
        {"pressed in, no poke", 0.5f, 0.2f, 0, 1, {0, 0, -2 * (0.2f + 0.2f * 0.5f * 0.15f)}},
        {"pressed in with poke", 0.5f, 0.2f, 0.1f, 1, {0, 0.1f * 0.5f * 0.65f, -2 * (0.1f + 0.1f * 0.5f * 0.15f)}},
        {"poke at the 0.01 threshold", 0.5f, 0.2f, 0.01f, 1, {0, 0, -2 * (0.2f + 0.2f * 0.5f * 0.15f)}},
        {"eased speed scales the pull", -0.1f, 0.2f, 0, 2, {0, 0, -0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LatticeSlime s = MakeSheet(5, 5);
        s.materialStickiness = c.stickiness;
        s.pokeEffect = c.poke;
        s.currentPhysicsSpeed = c.speed;
        const int i = s.vi(2, 2);
        s.ResetFixedFlags();
        s.SetPosition(i, Vector3(s.newPos()[i].x, s.newPos()[i].y, c.z));
        TouchAt(s, Down(false, true), i, Vector3(0.3f, 0, 0));
        EXPECT_NEAR(s.vecData()[i].velocity.x, c.velocity.x, 1e-6f);
        EXPECT_NEAR(s.vecData()[i].velocity.y, c.velocity.y, 1e-6f);
        EXPECT_NEAR(s.vecData()[i].velocity.z, c.velocity.z, 1e-6f);
        EXPECT_EQ(s.newPos()[i], s.prevPos()[i]);  // released, not pressed
        EXPECT_FALSE(s.vecData()[i].isCurrentlyFixed);
    }
}

TEST(LatticeSlime, DragBeyondRelativeMovementLimitKeepsXAndY) {
    struct Case {
        const char* name;
        float ySize;
        Vector3 delta;
        bool follows;
    };
    // Limit 0.2 * 10 = 2 units from a direct neighbour 0.25 away.
    const Case cases[] = {
        {"sideways within the limit", 10, {1.5f, 0, 0}, true},
        {"sideways beyond the limit", 10, {2.5f, 0, 0}, false},
        {"upward beyond the limit", 10, {0, 1.9f, 0}, false},
        {"upward within a taller sheet's limit", 20, {0, 1.9f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LatticeSlime s;
        s.ySize = c.ySize;
        s.BuildSheet();
        s.ResetFixedFlags();
        const int i = s.vi(5, 5);  // in the flat part, z = 0
        TouchAt(s, Down(), i, c.delta);
        const Vector3 p = s.prevPos()[i], moved = s.newPos()[i];
        EXPECT_EQ(moved.x != p.x || moved.y != p.y, c.follows);
        if (c.follows) {
            EXPECT_NEAR(Vector3::Distance(moved, Vector3(p.x, p.y, moved.z)), c.delta.magnitude(), 1e-4f);
        }
        EXPECT_GT(moved.z, p.z);  // pressed in depth either way
        EXPECT_TRUE(s.vecData()[i].isCurrentlyFixed);
    }
}

TEST(LatticeSlime, StillFingerPressesDepthButKeepsXAndY) {
    LatticeSlime s = MakeSheet();
    s.ResetFixedFlags();
    s.PressFinger(Down(), Vector3(0.1f, -0.2f, 0), Vector3(0.1f, -0.2f, 0));
    const int i = s.vi(20, 19);
    EXPECT_EQ(s.newPos()[i].x, s.origPos()[i].x);
    EXPECT_EQ(s.newPos()[i].y, s.origPos()[i].y);
    EXPECT_GT(s.newPos()[i].z, s.origPos()[i].z);
    EXPECT_GT(s.FixedCount(), 160);
}

TEST(LatticeSlime, EachFlipProtectionLevel) {
    // Drag: the point is pulled 0.5 across its right neighbour. Folded: its right neighbour
    // already lies to its left and the finger stands still.
    enum Result { Follows, PulledBack, Reverted, Pressed };
    struct Case {
        int level;
        Result drag, folded;
    };
    const Case cases[] = {
        {0, Follows, Pressed},      {49, Follows, Pressed},   {50, PulledBack, Pressed}, {60, PulledBack, Pressed},
        {75, PulledBack, Reverted}, {90, Reverted, Reverted}, {100, Reverted, Reverted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        for (bool folded : {false, true}) {
            LatticeSlime s = MakeSheet();
            s.flipProtectionLevel = static_cast<FlipProtectionLevel>(c.level);
            s.relativeMovementConstraint = 1;
            s.ResetFixedFlags();
            const int i = s.vi(5, 5);
            if (folded)
                s.SetPosition(i + 1, Vector3(s.origPos()[i].x - 0.1f, s.origPos()[i + 1].y, s.origPos()[i + 1].z));
            TouchAt(s, Down(), i, folded ? Vector3{} : Vector3(0.5f, 0, 0));
            const Vector3 p = s.prevPos()[i], q = s.newPos()[i];
            const Result want = folded ? c.folded : c.drag;
            switch (want) {
                case Follows:
                    EXPECT_NEAR(q.x - p.x, 0.5f, 1e-5f);
                    break;
                case PulledBack:
                    EXPECT_NEAR(q.x - p.x, 0.9f * 0.25f, 1e-5f);
                    break;
                case Reverted:
                    EXPECT_EQ(q, p);
                    break;
                case Pressed:
                    EXPECT_EQ(q.x, p.x);
                    EXPECT_GT(q.z, p.z);
                    break;
            }
            if (want != Reverted) {
                EXPECT_GT(q.z, p.z);
            }
            EXPECT_NEAR(q.y, p.y, 1e-6f);
        }
    }
}

TEST(LatticeSlime, HandleTriangleFlipStopsShortOfTheNeighboursLine) {
    const Vector3 b1(1, -1, 0), b2(1, 1, 0);
    struct Case {
        const char* name;
        Vector3 a1, a2, want;
    };
    const Case cases[] = {
        {"crossing rightward", {0, 0, 0}, {2, 0, 5}, {0.9f, 0, 5}},
        {"stopping short", {0, 0, 0}, {0.8f, 0.1f, 5}, {0.8f, 0.1f, 5}},
        {"crossing leftward", {2, 0, 0}, {0, 0, 3}, {2 - 0.9f, 0, 3}},
        {"parallel", {0, -1, 0}, {0, 1, 0}, {0, 1, 0}},
        {"no move", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 r = LatticeSlime::HandleTriangleFlip(c.a1, c.a2, b1, b2);
        EXPECT_NEAR(r.x, c.want.x, 1e-6f);
        EXPECT_NEAR(r.y, c.want.y, 1e-6f);
        EXPECT_EQ(r.z, c.want.z);
    }
    // Moves along y only are judged on y.
    const Vector3 r = LatticeSlime::HandleTriangleFlip({0, 0, 0}, {0, 2, 0}, {-1, 1, 0}, {1, 1, 0});
    EXPECT_NEAR(r.y, 0.9f, 1e-6f);
    Log::Clear();
    LatticeSlime::HandleTriangleFlip({NAN, NAN, 0}, {NAN, NAN, 0}, b1, {2, 0, 0});
    EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"points are identical. This should never happen"}));
}

TEST(LatticeSlime, RefractionOffsetsAndTheOneRestoringPass) {
    LatticeSlime s = MakeSheet(9, 9);
    s.refractionLevel = 0.5f;
    for (int i = 0; i < s.pointCount(); ++i)
        s.SetPosition(i, Vector3(s.newPos()[i].x, s.newPos()[i].y, 0.01f * (i % 7)));
    ASSERT_TRUE(s.UpdateRefractionUvs());
    auto flat = [&](int i) {
        const Vector3 p = s.newPos()[i];
        return Vector2((p.x + 5) / 10, (p.y + 5) / 10);
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int i = s.vi(x, y);
            if (x == 0) {
                EXPECT_EQ(s.uvs()[i].x, flat(i).x);
            }
            if (y == 0) {
                EXPECT_EQ(s.uvs()[i].y, flat(i).y);
            }
        }
    const int i = s.vi(3, 3);
    EXPECT_FLOAT_EQ(s.uvs()[i].x, flat(i).x - (s.newPos()[i].z - s.newPos()[i - 1].z) * 0.5f);
    EXPECT_FLOAT_EQ(s.uvs()[i].y, flat(i).y - (s.newPos()[i].z - s.newPos()[i - 9].z) * 0.5f);
    EXPECT_TRUE(s.isRefractionChanged);

    s.refractionLevel = 0;
    ASSERT_TRUE(s.UpdateRefractionUvs());  // the one pass that restores flat coordinates
    for (int k = 0; k < s.pointCount(); ++k) ASSERT_EQ(s.uvs()[k], flat(k));
    EXPECT_FALSE(s.isRefractionChanged);
    // Off and restored: the shape may move, the coordinates are not recomputed.
    const Vector2 restored = s.uvs()[i];
    s.SetPosition(i, s.newPos()[i] + Vector3(1, 1, 0));
    EXPECT_FALSE(s.UpdateRefractionUvs());
    EXPECT_EQ(s.uvs()[i], restored);
    std::vector<Vector2> mesh(1);  // a mesh's coordinates are left as they are, too
    EXPECT_FALSE(s.UpdateRefractionUvs(mesh));
    EXPECT_EQ(mesh.size(), 1u);
    std::vector<Vector3> normals, positions;
    EXPECT_FALSE(s.ComputeNormals(normals, positions, mesh));  // the normals and the shape only
    EXPECT_EQ(mesh.size(), 1u);
    EXPECT_TRUE(SameBits(positions, s.newPos()));
    EXPECT_EQ(normals.size(), positions.size());
}

float HueOf(const Color& c) {
    float h, s, v;
    Color::RGBToHSV(c, h, s, v);
    return h;
}

float HueGap(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 1 - d);
}

LatticeSlime WithTexture(const std::vector<Color>& pixels) {
    LatticeSlime s;
    s.reusablePixels = pixels;
    s.defaultHSVs = LatticeSlime::GetPixelHSVs(pixels);
    s.defaultTextureHue = s.currentTextureHue = LatticeSlime::GetAverageHue(pixels);
    return s;
}

std::vector<Color> Swirl() {
    std::vector<Color> px;
    for (int i = 0; i < 64; ++i) px.push_back(Color::HSVToRGB(0.55f + 0.004f * i, 0.3f + 0.01f * i, 0.4f + 0.008f * i));
    return px;
}

TEST(LatticeSlime, UniformTextureTakesExactlyTheTintHue) {
    for (float target : {0.0f, 0.1f, 0.33f, 0.5f, 0.8f, 0.99f}) {
        SCOPED_TRACE(target);
        LatticeSlime s = WithTexture(std::vector<Color>(16, Color(0.8f, 0.3f, 0.2f, 0.5f)));
        ASSERT_TRUE(s.ChangeArrayHueSaturation(s.reusablePixels, target, 0, 0));
        for (const Color& c : s.reusablePixels) {
            EXPECT_LT(HueGap(HueOf(c), target), 1e-5f);
            EXPECT_EQ(c.a, 1.0f);
        }
    }
}

TEST(LatticeSlime, HueShiftsKeepEachPixelsOwnVariation) {
    const std::vector<Color> loaded = Swirl();
    LatticeSlime s = WithTexture(loaded);
    // The texture's own average hue with no saturation or value change gives it back.
    ASSERT_TRUE(s.ChangeArrayHueSaturation(s.reusablePixels, s.defaultTextureHue, 0, 0));
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_LT(HueGap(HueOf(s.reusablePixels[i]), s.defaultHSVs[i].x), 1e-5f);
        EXPECT_NEAR(s.reusablePixels[i].g, loaded[i].g, 1e-5f);
    }
    // Full saturation drives every pixel to saturation 1; a second call does not add up.
    ASSERT_TRUE(s.ChangeArrayHueSaturation(s.reusablePixels, 0.2f, 1, 0));
    const std::vector<Color> once = s.reusablePixels;
    ASSERT_TRUE(s.ChangeArrayHueSaturation(s.reusablePixels, 0.2f, 1, 0));
    EXPECT_EQ(s.reusablePixels, once);
    for (size_t i = 0; i < once.size(); ++i) {
        float h, sat, v;
        Color::RGBToHSV(once[i], h, sat, v);
        EXPECT_NEAR(sat, 1, 1e-5f);
        EXPECT_NEAR(v, s.defaultHSVs[i].z, 1e-5f);
        EXPECT_LT(HueGap(h, std::fmod(s.defaultHSVs[i].x + 0.2f - s.defaultTextureHue + 1, 1.0f)), 1e-5f);
    }
    // Hue -1 keeps the hues and only moves value.
    ASSERT_TRUE(s.ChangeArrayHueSaturation(s.reusablePixels, -1, 0, -1));
    for (const Color& c : s.reusablePixels) EXPECT_EQ(c, Color(0, 0, 0, 1));
}

TEST(LatticeSlime, PixelArrayOfAnotherSizeIsRefusedUnchanged) {
    LatticeSlime s = WithTexture(Swirl());
    std::vector<Color> other(10, Color(0.1f, 0.2f, 0.3f, 0.4f));
    const std::vector<Color> before = other;
    Log::Clear();
    EXPECT_FALSE(s.ChangeArrayHueSaturation(other, 0.5f, 0, 0));
    EXPECT_EQ(other, before);
    EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"pixels array size differs from defaultHSVs (10 != 64)"}));
}

}  // namespace
}  // namespace gloop
