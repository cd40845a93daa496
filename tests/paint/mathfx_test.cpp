/*
 * Checks the maths behind the brushes against tables of known values: the falloff, the nearest
 * point on a segment, the cubic curve and the test for being near a chain of curves. All but the
 * last are plain calls without state. The near test reads curves stored in the chain's points, so
 * a drawing call has to build them first.
 */
#include "paint/mathfx.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/drawing.h"
#include "platform/engine/texture.h"

namespace gloop {
namespace {

TEST(Mathfx, GaussFalloffFollowsTheProfileAtAnyRadius) {
    struct Row {
        float ratio, expected;
    };
    const Row rows[] = {{0.0f, 0.94284f},  {0.25f, 0.78443f}, {0.5f, 0.33308f}, {0.68f, 0.09993f},
                        {0.75f, 0.05360f}, {1.0f, 0.00262f},  {1.25f, 0.00003f}};
    // The profile depends on distance divided by radius alone: distance 8 at radius 16 and
    // distance 0.5 at radius 1 both give 0.33308. It starts below 1 and is not quite 0 at the rim.
    for (float radius : {1.0f, 4.0f, 16.0f}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << " ratio " << r.ratio);
            EXPECT_NEAR(Mathfx::GaussFalloff(r.ratio * radius, radius), r.expected, 1e-5f);
        }
    }
}

TEST(Mathfx, GaussFalloffStaysInRangeForDegenerateRadii) {
    // A brush of size 0 must give a number a pixel can take, never NaN.
    EXPECT_EQ(Mathfx::GaussFalloff(0.0f, 0.0f), 0.0f);
    // Dividing by a zero radius gives NaN for distance 0 but infinity for any other distance, so
    // both cases are tried.
    EXPECT_EQ(Mathfx::GaussFalloff(0.7f, 0.0f), 0.0f);
    EXPECT_EQ(Mathfx::GaussFalloff(1.0f, -2.0f), 0.0f);
}

TEST(Mathfx, NearestPointStrictClampsToTheSegment) {
    struct Row {
        const char* name;
        Vector2 a, b, p, expected;
    };
    // In the diagonal row the projection is 16 / 32 = 0.5, giving (2, 2). Before the start it is
    // -0.5 and is clamped to 0. A segment of zero length has nothing to divide by and must return
    // its start.
    const Row rows[] = {
        {"inside", {0, 0}, {10, 0}, {4, 3}, {4, 0}},      {"before start", {0, 0}, {10, 0}, {-5, 2}, {0, 0}},
        {"past end", {0, 0}, {10, 0}, {14, -1}, {10, 0}}, {"diagonal", {0, 0}, {4, 4}, {4, 0}, {2, 2}},
        {"zero length", {3, 7}, {3, 7}, {9, 9}, {3, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Vector2 q = Mathfx::NearestPointStrict(r.a, r.b, r.p);
        EXPECT_NEAR(q.x, r.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, r.expected.y, 1e-5f);
    }
}

TEST(Mathfx, CubicBezierMatchesBernsteinFormAndClampsT) {
    const Vector2 p0{0, 0}, p1{10, 30}, p2{40, -20}, p3{50, 10};
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        float u = 1 - t;
        // At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125, which gives (25, 5).
        Vector2 ref = p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
        Vector2 got = Mathfx::CubicBezier(t, p0, p1, p2, p3);
        EXPECT_NEAR(got.x, ref.x, 1e-4f);
        EXPECT_NEAR(got.y, ref.y, 1e-4f);
    }
    // Outside 0 to 1 the polynomial would run on past the ends; clamping must return the end
    // points exactly.
    EXPECT_EQ(Mathfx::CubicBezier(-1.0f, p0, p1, p2, p3), p0);
    EXPECT_EQ(Mathfx::CubicBezier(2.0f, p0, p1, p2, p3), p3);
}

TEST(Mathfx, IsNearBeziersMeasuresAgainstTheBuiltCurves) {
    // An arch from (20, 20) to (80, 20) bulging up to y = 50 at its middle.
    std::vector<BezierPoint> chain{BezierPoint({20, 20}, {20, 20}, {20, 60}),
                                   BezierPoint({80, 20}, {80, 60}, {80, 20})};
    EXPECT_FALSE(Mathfx::IsNearBeziers({50, 50}, chain, 3)) << "curves are not built yet";

    Texture2D tex(100, 100);
    // Drawn for its side effect: it builds the curves and stores them in the chain. The pixels are
    // not looked at.
    Drawing::DrawBezier(chain, 3, Color::black(), tex);
    ASSERT_TRUE(chain[0].curve2);
    // Neighbouring points share one curve object, so the segment between them is held from both
    // sides.
    EXPECT_EQ(chain[0].curve2, chain[1].curve1);

    EXPECT_TRUE(Mathfx::IsNearBeziers({50, 49}, chain, 3));   // apex at y = 50
    EXPECT_TRUE(Mathfx::IsNearBeziers({21, 22}, chain, 3));   // near the start
    EXPECT_FALSE(Mathfx::IsNearBeziers({50, 45}, chain, 3));  // under the apex, 5 away
    EXPECT_FALSE(Mathfx::IsNearBeziers({50, 20}, chain, 3));  // inside the arch
    // A radius of 0 matches nothing, and an empty chain has nothing to be near.
    EXPECT_FALSE(Mathfx::IsNearBeziers({50, 49}, chain, 0));
    EXPECT_FALSE(Mathfx::IsNearBeziers({50, 49}, {}, 3));
}

}  // namespace
}  // namespace gloop
