// Rotations to angles, colour spaces and 4x4 matrices.
#include "platform/engine/math.h"

namespace gloop {

namespace {
// Angles in [0, 360), the range callers compare against.
float WrapDegrees(float d) {
    // fmod keeps the sign of its input: -450 becomes -90 here, and the next step lifts that to
    // 270.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float, which would fall
    // outside the half-open range; this brings it back to 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    // Euler() builds R = Ry * Rx * Rz, so R[1][2] = -sin(x), R[0][2] / R[2][2] = tan(y) and
    // R[1][0] / R[1][1] = tan(z). Near x = ±90° y and z turn about the same axis; z is then
    // taken as 0 and the whole turn goes into y.
    Quaternion q = Normalized();
    // These are entries of the rotation matrix, named by row and column. The formulas hold only
    // for a unit quaternion, hence the normalised copy above.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    float sx = Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // A sine of 0.9999 is about 89.2°. Beyond that the entries used for y and z all shrink towards
    // zero, and their atan2 results would be mostly rounding noise.
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // With z taken as 0 the matrix is Ry * Rx, whose first column holds cos(y) in m00 and
        // -sin(y) in m20, so this recovers y without dividing by the vanishing cos(x).
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    // Negative angles come out wrapped: an x of -90 reads as 270.
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

// Hue is found as a position on a six-sector wheel: the largest channel picks the base (red 0,
// green 2, blue 4) and the difference of the other two, relative to the spread, shifts it by up to
// one sector. Alpha is ignored.
void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    // Black has no largest channel to divide by, so its saturation is 0.
    s = mx > 0 ? d / mx : 0.0f;
    // Greys have no hue; returning 0 also avoids dividing by a zero spread below.
    if (d <= 0) {
        h = 0;
        return;
    }
    float sector;
    // On a tie the earlier branch wins. Yellow (1, 1, 0) is handled as red: (1 - 0) / 1 gives
    // sector 1, a hue of 1/6.
    if (mx == c.r) sector = (c.g - c.b) / d;
    else if (mx == c.g) sector = 2.0f + (c.b - c.r) / d;
    else sector = 4.0f + (c.r - c.g) / d;
    // The red branch can go negative: (1, 0, 0.5) gives sector -0.5, or -0.083, which wraps to
    // 0.917.
    h = Repeat01(sector / 6.0f);
}

// Inverse of RGBToHSV, with alpha set to 1. The hue wraps, so 1.25 means 0.25. For h = 0.5, s = 1,
// v = 1: hh is 3, the sector is 3, f is 0, p is 0 and q is 1, giving (0, 1, 1), cyan.
Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0) return {v, v, v, 1};
    float hh = Repeat01(h) * 6.0f;
    int sector = SaturateToInt(hh);  // NaN hue (from a NaN colour) gives sector 0
    // Repeat01 can round up to exactly 1 for a tiny negative hue, making hh 6. Capped at sector 5,
    // f becomes 1 and q equals p, which gives the same colour as hue 0.
    if (sector > 5) sector = 5;
    float f = hh - sector;
    // p is the lowest channel throughout the sector, q the one falling from v to p as f grows, and
    // t the one rising from p to v.
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

// With column vectors the right operand applies first: (A * B) moves a point by B, then by A. The
// result is built in a separate matrix, so either operand may be the matrix being assigned to.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Affine matrices give w = 1 and need no divide. With w = 0 the point has no finite position,
    // and x, y and z are returned undivided.
    if (w != 0 && w != 1) {
        float inv = 1.0f / w;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return {x, y, z};
}

// Skips the bottom row, so it matches MultiplyPoint only when that row is (0, 0, 0, 1), as TRS and
// Orthographic leave it. Projected points need MultiplyPoint.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, since directions don't move with position. Scale still
// applies, so a unit vector may come back with another length.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4 Matrix4::Inverse() const {
    // Adjugate by cofactors over the flat array; the index pattern is symmetric, so it holds
    // for column-major storage as well. A singular matrix has no inverse: the zero matrix is
    // returned so points collapse visibly instead of turning into NaNs.
    const float* a = m;
    // Filled completely before the result is written, because the determinant is taken from four
    // of these cofactors.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Expands along a[0] to a[3], reusing the cofactors already computed for them.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 r;
    // The finite check also catches input holding NaN or infinity, and products that overflowed.
    if (det == 0 || !std::isfinite(det)) {
        // A new Matrix4 is the identity, so the zeros have to be written out.
        for (float& v : r.m) v = 0;
        return r;
    }
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4 r;
    // The quaternion is used as given and must have unit length; otherwise the columns below are
    // no longer a pure rotation times s.
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // Rotation columns scaled by s: the matrix applies scale first, then rotation, then
    // translation.
    r.at(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
    r.at(1, 0) = 2 * (x * y + w * z) * s.x;
    r.at(2, 0) = 2 * (x * z - w * y) * s.x;
    r.at(0, 1) = 2 * (x * y - w * z) * s.y;
    r.at(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
    r.at(2, 1) = 2 * (y * z + w * x) * s.y;
    r.at(0, 2) = 2 * (x * z + w * y) * s.z;
    r.at(1, 2) = 2 * (y * z - w * x) * s.z;
    r.at(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
    // Column 3 holds the translation and is not scaled or rotated.
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    r.at(3, 0) = r.at(3, 1) = r.at(3, 2) = 0;
    r.at(3, 3) = 1;
    return r;
}

Matrix4 Matrix4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    // GL convention: the eye looks down -z and depth maps to [-1, 1].
    Matrix4 r;
    // Clears the identity's diagonal; a leftover 1 at (3, 3) would add to w and spoil the
    // perspective divide.
    for (float& v : r.m) v = 0;
    // fovDegrees is the vertical angle: f scales y directly, while x is also divided by aspect
    // (width over height). At 90 degrees f is 1.
    float f = 1.0f / std::tan(fovDegrees * kDeg2Rad * 0.5f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // With zNear 1 and zFar 3 this is -2 and the next term is -3. A point at z = -1 gives depth -1
    // with w = 1; one at z = -3 gives 3 with w = 3, so 1 after the divide.
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    // Makes w equal to -z, the distance in front of the eye.
    r.at(3, 2) = -1;
    return r;
}

Matrix4 Matrix4::Orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    // The identity's bottom row is kept, so w stays 1 and no divide is needed.
    Matrix4 r;
    // Each axis is scaled to a length of 2, then shifted to centre on 0. With left 0 and right
    // 800, x = 0 maps to -1 and x = 800 to 1. Opposite bounds must differ.
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    // The minus sign turns the view down -z into growing depth: z = -zNear maps to -1 and z =
    // -zFar to 1.
    r.at(2, 2) = -2 / (zFar - zNear);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

}  // namespace gloop
