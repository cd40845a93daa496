/*
 * Draws lines, soft strokes, dabs and Bezier chains into small textures and compares the pixels
 * with values worked out in the tests. The sampling pattern is static state read by the drawing
 * calls, so a test sets it before drawing and the fixture puts it back to four samples. Many tests
 * choose the single centre sample, which makes coverage a plain distance check per pixel. The
 * texture's version counter shows whether a call uploaded, even when no pixel changed.
 */
#include "paint/drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/mathfx.h"

namespace gloop {
namespace {

// One step of an 8-bit channel, the usual tolerance for a colour that has been stored in a texture
// and read back.
constexpr float kByte = 1.0f / 255.0f;

// Each test picks its pattern; the module keeps the last one between calls.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override { Drawing::NumSamples = Samples::Samples4; }
    // Also runs after a failed assertion, so a pattern set halfway through a test does not reach
    // the next one.
    void TearDown() override { Drawing::NumSamples = Samples::Samples4; }
};

void ExpectColorNear(const Color& got, const Color& want, float tol = kByte) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

// The nearest point is clamped to the segment, so the distance contours have round ends, and a ==
// b gives the distance to a point. Staying squared lets callers compare with squared radii such as
// 9 or 25.
float SqrDistanceToSegment(Vector2 a, Vector2 b, Vector2 p) {
    return (Mathfx::NearestPointStrict(a, b, p) - p).sqrMagnitude();
}

TEST_F(DrawingTest, SamplePatternsHaveTheirCountsAndOrder) {
    struct Row {
        Samples s;
        size_t count;
        Vector2 first, last;
    };
    // Offsets are relative to the point passed in. The count doesn't always follow the name:
    // Samples32 yields 25 points.
    const Row rows[] = {
        {Samples::None, 1, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {Samples::Samples2, 2, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {Samples::Samples4, 4, {0.25f, 0.5f}, {0.5f, 0.75f}},
        {Samples::Samples8, 8, {0.25f, 0.5f}, {0.75f, 0.75f}},
        {Samples::Samples16, 16, {0, 0}, {1, 1}},
        {Samples::Samples32, 25, {0, 0}, {0.5f, 0.5f}},
        {Samples::RotatedDisc, 8, {0, 0}, {0.758f, -0.465f}},
    };
    const Vector2 p{10, 20};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.s));
        Drawing::NumSamples = r.s;
        std::vector<Vector2> s = Drawing::Sample(p);
        ASSERT_EQ(s.size(), r.count);
        EXPECT_NEAR(s.front().x, p.x + r.first.x, 1e-5f);
        EXPECT_NEAR(s.front().y, p.y + r.first.y, 1e-5f);
        EXPECT_NEAR(s.back().x, p.x + r.last.x, 1e-5f);
        EXPECT_NEAR(s.back().y, p.y + r.last.y, 1e-5f);
    }
    Drawing::NumSamples = Samples::Samples16;
    // Four samples share a y, so index 4 starts the second row: x is back at offset 0 and y has
    // moved to 0.3.
    EXPECT_EQ(Drawing::Sample(p)[4], Vector2(10, 20.3f)) << "y is the outer loop";
}

TEST_F(DrawingTest, OnePointLineIsADisc) {
    Drawing::NumSamples = Samples::None;
    Texture2D tex(40, 40, Color::white());
    const Vector2 c{20, 20};
    Drawing::DrawLine(c, c, 3, Color::black(), tex);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            Vector2 centre(x + 0.5f, y + 0.5f);
            // The disc's centre is a pixel corner, so squared distances are a whole number plus a
            // half, such as 8.5 for offsets 2.5 and 1.5. None equals 9, so the result does not
            // depend on whether the edge is inclusive.
            bool inside = (centre - c).sqrMagnitude() < 9.0f;
            ASSERT_EQ(tex.GetPixel(x, y), inside ? Color::black() : Color::white()) << x << "," << y;
        }
}

TEST_F(DrawingTest, LineWidthRoundsHalvesToEven) {
    // With one centre sample a horizontal line of radius r covers 2r pixels of a column.
    Drawing::NumSamples = Samples::None;
    struct Row {
        float w;
        int painted;
    };
    // 2.5 rounds to 2 and paints 4 pixels, while 3.5 rounds to 4 and paints 8. Rounding halves up
    // would give 6 for 2.5, and 2 instead of 0 for 0.5.
    const Row rows[] = {{2.5f, 4}, {3.5f, 8}, {2.4f, 4}, {2.6f, 6}, {0.5f, 0}, {1.5f, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.w);
        Texture2D tex(40, 40, Color::white());
        Drawing::DrawLine({5, 20}, {35, 20}, r.w, Color::black(), tex);
        int painted = 0;
        // Column 20 is far from both ends of the line, so the round caps don't affect the count.
        for (int y = 0; y < 40; ++y) painted += tex.GetPixel(20, y) == Color::black() ? 1 : 0;
        EXPECT_EQ(painted, r.painted);
    }
}

TEST_F(DrawingTest, StrokeBandWinsOverTheLineColour) {
    Drawing::NumSamples = Samples::None;
    const Color line{1, 0, 0, 1}, outline{0, 0, 1, 1}, paper{0, 1, 0, 1};
    Texture2D tex(40, 40, paper);
    const Vector2 a{10, 20}, b{30, 20};
    Drawing::DrawLine(a, b, 4, line, tex, true, outline, 2);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            float d2 = SqrDistanceToSegment(a, b, {x + 0.5f, y + 0.5f});
            // The band is centred on the line's edge with half its width on each side: radius 4
            // and width 2 give distances 3 to 5, squared 9 to 25. The line's own colour therefore
            // shows only below distance 3.
            Color want = (d2 >= 9 && d2 <= 25) ? outline : (d2 < 16 ? line : paper);
            ASSERT_EQ(tex.GetPixel(x, y), want) << x << "," << y << " d2 " << d2;
        }
    // A pixel at distance 3.5 lies inside the line and inside the band: the band wins.
    EXPECT_EQ(tex.GetPixel(20, 23), outline);
    EXPECT_EQ(tex.GetPixel(20, 21), line);
}

TEST_F(DrawingTest, AveragedSumStartsFromOpaqueBlack) {
    // The rewritten pixel's alpha is (1 + the samples' alphas) / n, clamped when stored.
    const Color glass{0.2f, 0.4f, 0.6f, 0.2f};
    const Vector2 a{10, 20}, b{30, 20};

    Drawing::NumSamples = Samples::None;
    Texture2D one(40, 40, glass);
    Drawing::DrawLine(a, b, 3, Color{1, 0, 0, 0.5f}, one);
    ExpectColorNear(one.GetPixel(20, 20), {1, 0, 0, 1});          // covered: 1 + 0.5
    // The centre (7.5, 22.5) is about 3.54 from the line's end, so it is not covered, but it lies
    // in the line's box widened by 3. The colour survives and the alpha still changes.
    ExpectColorNear(one.GetPixel(7, 22), {0.2f, 0.4f, 0.6f, 1});  // within reach, kept: 1 + 0.2
    ExpectColorNear(one.GetPixel(20, 25), glass);                 // beyond reach: untouched

    Drawing::NumSamples = Samples::Samples4;
    // Clear paper adds nothing to the sum, so what remains in an uncovered pixel is the starting
    // alpha of 1 divided by the four samples.
    Texture2D four(40, 40, Color::clear());
    Drawing::DrawLine(a, b, 3, Color{1, 0, 0, 1}, four);
    // The block's corner pixel: no sample is within 3 of the line's end, yet it is rewritten.
    ExpectColorNear(four.GetPixel(7, 22), {0, 0, 0, 0.25f});
    // Centre 2.5 away: samples at 2.5, 2.5, 2.25 and 2.75 are all inside: (1 + 4) / 4.
    ExpectColorNear(four.GetPixel(20, 22), {1, 0, 0, 1});
}

TEST_F(DrawingTest, PaintLineBlendsByFalloffTimesHardness) {
    // Reference: each pixel of the block whose centre lies within rad + 1 moves toward col
    // by the falloff. The block is the segment's box widened by rad (whole numbers here).
    const Color paper{1, 1, 1, 1}, ink{0, 0, 0.5f, 1};
    struct Row {
        const char* name;
        Vector2 a, b;
        float rad, hardness;
    };
    const Row rows[] = {
        {"dot", {20, 20}, {20, 20}, 5, 1},
        {"segment", {8, 10}, {30, 25}, 4, 1},
        {"hard", {10, 30}, {30, 30}, 6, 10},
        {"past the lower-left corner", {1, 2}, {-10, -10}, 5, 1},
        {"past the upper-right corner", {38, 39}, {45, 50}, 6, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Texture2D tex(40, 40, paper);
        Drawing::PaintLine(r.a, r.b, r.rad, ink, r.hardness, tex);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // The box cuts off pixels the distance test would accept. For the dot with rad 5,
                // pixel (25, 20) has its centre 5.52 away, below rad + 1, but x must stay under
                // 25.
                bool inBlock = x >= std::min(r.a.x, r.b.x) - r.rad && x < std::max(r.a.x, r.b.x) + r.rad &&
                               y >= std::min(r.a.y, r.b.y) - r.rad && y < std::max(r.a.y, r.b.y) + r.rad;
                float d2 = SqrDistanceToSegment(r.a, r.b, {x + 0.5f, y + 0.5f});
                // The limit is squared to match d2, which saves the root for pixels out of reach.
                // The product may pass 1: near the segment, hardness 10 gives up to about 9.4,
                // meaning full ink.
                float f = !inBlock || d2 > (r.rad + 1) * (r.rad + 1)
                              ? 0
                              : Mathfx::GaussFalloff(std::sqrt(d2), r.rad) * r.hardness;
                Color want = Color::Lerp(paper, ink, f);
                Color got = tex.GetPixel(x, y);
                // Green needs no check of its own, because paper and ink have the same green as
                // red.
                ASSERT_NEAR(got.r, want.r, kByte) << x << "," << y;
                ASSERT_NEAR(got.b, want.b, kByte) << x << "," << y;
            }
    }
}

TEST_F(DrawingTest, PaintLineAtSegmentMovesMostOfTheWay) {
    Texture2D tex(40, 40, Color::white());
    Drawing::PaintLine({20, 20}, {20, 20}, 16, Color::black(), 1, tex);
    // Centre (20.5, 20.5) is 0.71 from the point: 94.2 % of the way to black.
    EXPECT_NEAR(tex.GetPixel(20, 20).r, 1 - Mathfx::GaussFalloff(std::sqrt(0.5f), 16), kByte);
    EXPECT_LT(tex.GetPixel(20, 20).r, 0.06f);

    // Hardness 10 saturates wherever the falloff is at least 0.1, which is out to about 0.68 of
    // the radius. Pixel (25, 20) is 5.52 away and inside that; (20, 31) is 11.51 away, past the
    // limit of 11.
    Texture2D hard(40, 40, Color::white());
    Drawing::PaintLine({20, 20}, {20, 20}, 10, Color::black(), 10, hard);
    EXPECT_EQ(hard.GetPixel(25, 20), Color::black()) << "0.55 rad is inside the hard core";
    EXPECT_EQ(hard.GetPixel(20, 31), Color::white()) << "beyond rad + 1 nothing is painted";
}

TEST_F(DrawingTest, NothingChangesWithoutHardnessOrOutsideTheTexture) {
    struct Row {
        const char* name;
        Vector2 a, b;
        float hardness;
    };
    const Row rows[] = {
        {"hardness 0", {10, 10}, {30, 20}, 0},
        {"negative hardness", {10, 10}, {30, 20}, -1},
        {"wholly left", {-30, 10}, {-10, 20}, 1},
        {"wholly above", {10, 60}, {20, 90}, 1},
    };
    // Built with the same colour as the painted texture, so both are rounded alike and the bytes
    // can be compared exactly.
    Texture2D reference(40, 40, Color{0.3f, 0.6f, 0.9f, 1});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Texture2D tex(40, 40, Color{0.3f, 0.6f, 0.9f, 1});
        Drawing::PaintLine(r.a, r.b, 5, Color::black(), r.hardness, tex);
        // DrawLine takes no hardness, so it would paint the first two rows, which cross the
        // texture. It is tried just for the rows that lie outside.
        if (r.hardness > 0) Drawing::DrawLine(r.a, r.b, 3, Color::black(), tex, true, Color::red(), 2);
        EXPECT_EQ(tex.GetPixels32(), reference.GetPixels32());
    }
}

TEST_F(DrawingTest, LineWhollyOutsideStillUploads) {
    Texture2D tex(40, 40, Color::white());
    // The pixels can't show whether an upload took place here, so the version counter is compared.
    uint64_t before = tex.version();
    Drawing::DrawLine({-50, -50}, {-20, -40}, 3, Color::black(), tex);
    EXPECT_GT(tex.version(), before);
    EXPECT_EQ(tex.GetPixels32(), Texture2D(40, 40, Color::white()).GetPixels32());
}

TEST_F(DrawingTest, PaintDabSupersamplesTheFalloff) {
    Texture2D tex(40, 40, Color::white());
    Drawing::Paint({20, 20}, 6, Color::black(), 10, tex);
    EXPECT_EQ(tex.GetPixel(20, 20), Color::black());
    EXPECT_EQ(tex.GetPixel(5, 5), Color::white());
    // At the rim some samples are covered and some not: a grey in between.
    float rim = tex.GetPixel(24, 20).r;
    EXPECT_GT(rim, 0.0f);
    EXPECT_LT(rim, 1.0f);

    // Hardness 0 must leave even the dab's centre untouched, as it does for PaintLine.
    Texture2D none(40, 40, Color::white());
    Drawing::Paint({20, 20}, 6, Color::black(), 0, none);
    EXPECT_EQ(none.GetPixels32(), Texture2D(40, 40, Color::white()).GetPixels32());
}

TEST_F(DrawingTest, BezierNeedsTwoPointsAndDrawsAlongTheChain) {
    Texture2D tex(100, 100, Color::white());
    std::vector<BezierPoint> one{BezierPoint({50, 50}, {0, 40}, {100, 60})};
    uint64_t before = tex.version();
    Drawing::DrawBezier(one, 3, Color::black(), tex);
    EXPECT_EQ(tex.version(), before) << "one point returns before uploading";
    // A curve joins a point to the next one, so a lone point gets none.
    EXPECT_FALSE(one[0].curve2);

    // A straight chain with handles along it draws what a line of the same radius draws.
    Drawing::NumSamples = Samples::None;
    // The inner handles at x = 40 and x = 60 divide the chain into thirds, giving even speed along
    // it.
    std::vector<BezierPoint> chain{BezierPoint({20, 50}, {10, 50}, {40, 50}),
                                   BezierPoint({80, 50}, {60, 50}, {90, 50})};
    Drawing::DrawBezier(chain, 3, Color::black(), tex);
    EXPECT_GT(tex.version(), before);
    Texture2D line(100, 100, Color::white());
    Drawing::DrawLine({20, 50}, {80, 50}, 3, Color::black(), line);
    // The compared window stays 5 pixels inside both ends, where a sampled curve may stop slightly
    // short of the exact segment.
    for (int y = 40; y < 60; ++y)
        for (int x = 25; x < 75; ++x) ASSERT_EQ(tex.GetPixel(x, y), line.GetPixel(x, y)) << x << "," << y;
}

TEST_F(DrawingTest, BezierEdgeIsNotCutAtFractionalBounds) {
    // The chain ends at x = 70.7, so with radius 3 the drawn edge reaches 73.7: the column
    // 73 holds covered samples, although truncating the box's size would stop at 72.
    Drawing::NumSamples = Samples::Samples32;
    Texture2D tex(100, 100, Color::white());
    // The inner handles are again at thirds: 50 / 3 is about 16.667, so 20.7 leads to 37.3667 and
    // then 54.0333.
    std::vector<BezierPoint> chain{BezierPoint({20.7f, 50}, {20.7f, 50}, {37.3667f, 50}),
                                   BezierPoint({70.7f, 50}, {54.0333f, 50}, {70.7f, 50})};
    Drawing::DrawBezier(chain, 3, Color::black(), tex);
    EXPECT_LT(tex.GetPixel(73, 50).r, 1.0f);
    EXPECT_EQ(tex.GetPixel(75, 50), Color::white());
}

}  // namespace
}  // namespace gloop
