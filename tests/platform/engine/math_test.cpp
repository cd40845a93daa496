/*
 * Checks the engine's rotation, colour and matrix maths mostly by round trips and by comparison
 * with the same result worked out another way, with a few known values to pin down conventions.
 * Angles, hues and matrix entries are compared within tolerances, since float trigonometry is not
 * exact. Where several answers are equally right, as with Euler angles at gimbal lock, the tests
 * compare the effect and not the numbers. The tests share no state, only the two comparison
 * helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/math.h"

namespace gloop {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two rotations are the same when they move the axes to the same places.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()}) ExpectNear(a * v, b * v, 2e-3f);
}

TEST(Quaternion, EulerAnglesGiveBackTheAnglesBuiltFrom) {
    // The x angles stay within 90° of zero (275 is -85). Beyond that, the same rotation has a
    // second description: (100, 0, 0) equals (80, 180, 180), so the original angles could not be
    // expected back.
    const Vector3 table[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},     {0, 0, 60},     {10, 20, 30},
                             {350, 10, 5}, {80, 200, 300}, {275, 90, 180}, {45, 135, 270}, {0, 359, 1}};
    for (Vector3 e : table) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        ExpectNear(back, e, 2e-2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLockStillDescribeTheRotation) {
    // At x = ±90° only y - z (or y + z) is determined; the angles must rebuild the rotation.
    for (Vector3 e : {Vector3{90, 30, 40}, Vector3{270, 10, 75}, Vector3{90, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations because the angles may differ: (90, 30, 40) and (90, 350, 0) both
        // have y - z = -10 and are the same rotation.
        ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q);
    }
}

TEST(Color, HsvRoundTripOverTheCube) {
    for (int r = 0; r <= 4; ++r)
        for (int g = 0; g <= 4; ++g)
            for (int b = 0; b <= 4; ++b) {
                // Five levels per channel give 125 colours, including the greys, whose hue is
                // undefined but must still be in range and convert back.
                Color c{r / 4.0f, g / 4.0f, b / 4.0f, 1};
                float h, s, v;
                Color::RGBToHSV(c, h, s, v);
                SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
                EXPECT_GE(h, 0.0f);
                EXPECT_LT(h, 1.0f);
                Color back = Color::HSVToRGB(h, s, v);
                EXPECT_NEAR(back.r, c.r, 1e-5f);
                EXPECT_NEAR(back.g, c.g, 1e-5f);
                EXPECT_NEAR(back.b, c.b, 1e-5f);
            }
}

TEST(Color, HsvOfKnownColours) {
    struct Row {
        // Hue is a fraction of a full turn, so yellow, 60° round, is 1/6. Greys and black have no
        // hue and are expected to give 0.
        Color c;
        float h, s, v;
    } rows[] = {
        {{1, 0, 0}, 0, 1, 1},        {{0, 1, 0}, 1 / 3.0f, 1, 1},   {{0, 0, 1}, 2 / 3.0f, 1, 1},
        {{1, 1, 0}, 1 / 6.0f, 1, 1}, {{1, 0, 1}, 5 / 6.0f, 1, 1},   {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
        {{0, 0, 0}, 0, 0, 0},        {{1, 0.5f, 0.5f}, 0, 0.5f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.c.r << " " << row.c.g << " " << row.c.b);
        float h, s, v;
        Color::RGBToHSV(row.c, h, s, v);
        EXPECT_NEAR(h, row.h, 1e-5f);
        EXPECT_NEAR(s, row.s, 1e-5f);
        EXPECT_NEAR(v, row.v, 1e-5f);
    }
    // Hue wraps: 1.0 and 0.0 are both red, -1/6 is magenta.
    Color wrapped = Color::HSVToRGB(1.0f, 1, 1);
    EXPECT_NEAR(wrapped.r, 1, 1e-5f);
    EXPECT_NEAR(wrapped.g, 0, 1e-5f);
    Color magenta = Color::HSVToRGB(-1 / 6.0f, 1, 1);
    EXPECT_NEAR(magenta.r, 1, 1e-5f);
    EXPECT_NEAR(magenta.b, 1, 1e-5f);
}

TEST(Matrix4, TrsAppliesScaleThenRotationThenTranslation) {
    // The scale is uneven and mirrors z. A uniform scale would commute with the rotation and hide
    // a wrong order.
    const Vector3 t{1, -2, 3}, s{2, 0.5f, -3};
    const Quaternion r = Quaternion::Euler(20, 70, -35);
    const Matrix4 m = Matrix4::TRS(t, r, s);
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-4, 0.25f, 7}}) {
        ExpectNear(m.MultiplyPoint3x4(p), r * Vector3::Scale(s, p) + t);
        ExpectNear(m.MultiplyPoint(p), r * Vector3::Scale(s, p) + t);
        // Directions take the scale and rotation but not the translation.
        ExpectNear(m.MultiplyVector(p), r * Vector3::Scale(s, p));
    }
}

TEST(Matrix4, InverseUndoesAndSingularGivesZero) {
    // The perspective factor makes the bottom row differ from (0, 0, 0, 1), so a shortcut inverse
    // for affine matrices would fail.
    const Matrix4 m = Matrix4::TRS({5, 6, -7}, Quaternion::Euler(33, -12, 140), {0.3f, 4, 1.5f}) *
                      Matrix4::Perspective(50, 1.5f, 0.1f, 80);
    const Matrix4 id = m * m.Inverse();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(id.at(row, col), row == col ? 1.0f : 0.0f, 1e-4f);

    // Zero y scale flattens space, so the determinant is 0 and no inverse exists.
    const Matrix4 flat = Matrix4::TRS({1, 2, 3}, Quaternion::identity(), {1, 0, 1});
    for (float v : flat.Inverse().m) EXPECT_EQ(v, 0.0f);
}

TEST(Matrix4, ProjectionsMapTheirVolumeToTheUnitCube) {
    const Matrix4 p = Matrix4::Perspective(60, 2.0f, 0.5f, 100);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -0.5f}).z, -1, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -100}).z, 1, 1e-3f);
    // Half the height of the view at depth 10: tan 30° × 10 = 5.77. The aspect of 2 doubles it to
    // 11.55 for the half width, so this point is the top right corner.
    const float top = std::tan(30 * kDeg2Rad) * 10;
    ExpectNear(p.MultiplyPoint({2 * top, top, -10}), {1, 1, p.MultiplyPoint({0, 0, -10}).z});

    const Matrix4 o = Matrix4::Orthographic(-4, 2, -1, 3, 1, 11);
    // Near and far are distances along -z, so near 1 is the plane z = -1 and maps to -1.
    ExpectNear(o.MultiplyPoint({-4, -1, -1}), {-1, -1, -1});
    ExpectNear(o.MultiplyPoint({2, 3, -11}), {1, 1, 1});
}

}  // namespace
}  // namespace gloop
