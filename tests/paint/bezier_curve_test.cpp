/*
 * Checks how a cubic curve is turned into a row of points when it is constructed, and what that
 * construction writes to the log. Each test builds curves from literal control points and reads
 * the public results. The log is shared static state, so the logging test prepares it before use
 * and resets its level and lines afterwards.
 */
#include "paint/bezier_curve.h"

#include <gtest/gtest.h>

#include "platform/engine/log.h"

namespace gloop {
namespace {

TEST(BezierCurve, StraightCurveIsSampledEveryHalfPixel) {
    // Handles at thirds give uniform speed, so the estimate is the true length, 100.
    BezierCurve c({0, 0}, {100.0f / 3, 0}, {200.0f / 3, 0}, {100, 0});
    EXPECT_NEAR(c.aproxLength, 100.0f, 1e-3f);
    EXPECT_EQ(c.rect.x, 0.0f);
    EXPECT_EQ(c.rect.y, 0.0f);
    EXPECT_EQ(c.rect.width, 100.0f);
    EXPECT_EQ(c.rect.height, 0.0f);
    ASSERT_NEAR(static_cast<float>(c.points.size()), 200.0f, 1.0f);
    EXPECT_EQ(c.points.front(), Vector2(0, 0));
    EXPECT_GT(c.points.back().x, 99.0f);
    // A count of 199 or 201 would shift the step by only about 0.0025, so the tolerance of 0.01
    // accepts either.
    for (size_t k = 1; k < c.points.size(); ++k) EXPECT_NEAR(c.points[k].x - c.points[k - 1].x, 0.5f, 1e-2f) << k;
}

TEST(BezierCurve, CoincidentControlPointsGiveOnePoint) {
    // Zero length at two points per pixel would come to no points at all; one must remain, so
    // front() and back() stay valid.
    BezierCurve c({7, 9}, {7, 9}, {7, 9}, {7, 9});
    EXPECT_EQ(c.aproxLength, 0.0f);
    ASSERT_EQ(c.points.size(), 1u);
    EXPECT_EQ(c.points[0], Vector2(7, 9));
}

TEST(BezierCurve, ChordLogLineStaysAtDebugLevel) {
    Log::SetEcho(false);
    Log::SetLevel(LogLevel::Info);
    Log::Clear();
    BezierCurve quiet({0, 0}, {10, 0}, {20, 0}, {30, 0});
    EXPECT_TRUE(Log::Lines().empty());

    Log::SetLevel(LogLevel::Debug);
    BezierCurve logged({0, 0}, {10, 0}, {20, 0}, {30, 0});
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Debug);
    // Three chords, five blanks, then three blanks between them.
    EXPECT_EQ(Log::Lines()[0].text, "1.5     1.5   1.5");
    Log::SetLevel(LogLevel::Info);
    Log::Clear();
}

}  // namespace
}  // namespace gloop
