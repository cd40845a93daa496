// Small value types: vectors, rotations, colours, rectangles, matrices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gloop {

constexpr float kPi = 3.14159265358979323846f;
// Trigonometric functions take radians while the angles in this interface are in degrees; multiply
// by these two to convert.
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// NaN fails both comparisons and passes through unchanged. Expects lo <= hi.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
/// Interpolation with the factor clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Factors outside [0, 1] extrapolate: from 0 to 10 with t = 1.5 gives 15.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0. Reversed ends work: a = 10, b = 0, v = 4 gives
// -6 / -10 = 0.6.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
/// Moves current toward target by at most maxDelta.
inline float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot and jitter around it: from 0 towards 5 in
    // steps of 2 gives 2, 4, 5.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
/// Fractional part that stays in [0, 1) for negative values too.
inline float Repeat01(float v) { return v - std::floor(v); }
/// The int nearest to v toward zero, saturated at the int range, 0 for NaN: a plain cast of
/// a value outside the range is undefined behaviour.
inline int SaturateToInt(double v) {
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast, so it has to be caught here.
    if (!(v == v)) return 0;
    // The lowest int is written as a subtraction because the literal 2147483648 does not fit an
    // int.
    if (v <= -2147483648.0) return -2147483647 - 1;
    // The parameter is a double so that this limit is exact; a float would round it to 2147483648.
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int>(v);
}
/// Rounds halves to the even neighbour (banker's rounding), saturated like SaturateToInt.
inline int RoundToInt(float v) { return SaturateToInt(std::nearbyint(static_cast<double>(v))); }

// Plain value type, passed by copy; a default one is the zero vector.
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison without tolerance, so values that should match after arithmetic may differ,
    // and a NaN component makes a vector unequal to itself.
    bool operator==(Vector2 o) const { return x == o.x && y == o.y; }
    bool operator!=(Vector2 o) const { return !(*this == o); }
    // Saves the square root when only comparing lengths; compare it with the squared limit.
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = Clamp01(t);
        return a + (b - a) * t;
    }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

// Three-component counterpart of Vector2. The z argument defaults to 0, so a flat position can be
// given as two numbers.
struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    bool operator==(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(Vector3 o) const { return !(*this == o); }
    // Index 0 is x, 1 is y, and any other value selects z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        // Vectors of length 1e-5 or less become zero instead of being divided by almost nothing,
        // so callers can get a zero-length result and must not assume a unit vector.
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Perpendicular to both inputs, and swapping them flips the sign. right() × up() gives (0, 0,
    // 1), which is forward(); parallel inputs give zero.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Multiplies component by component, unlike Dot, which sums the products.
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = Clamp01(t);
        return a + (b - a) * t;
    }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Works on each component separately, so the result may equal neither input: (1, 5, 0) and (3,
    // 2, 0) give (1, 2, 0). This and Max together can grow a bounding box.
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

/// Unit rotation quaternion (x, y, z, w).
struct Quaternion {
    // The defaults are the identity rotation, not all zeros.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here.
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    // Applies the right operand first, then the left, so the order matters. Euler relies on this
    // to get z, then x, then y.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q×v) + 2q×(q×v)
        Vector3 q{x, y, z};
        // The shortcut holds only for a unit quaternion. For 90° about y applied to (0, 0, 1), t
        // is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross product adds (0, 0, -1),
        // leaving (1, 0, 0).
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // Negating the vector part inverts the rotation only at unit length; no division by the
    // squared length is done.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        // An all-zero quaternion has no direction to keep, so it becomes the identity.
        return m > 0 ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        // Half the angle, because rotating a vector uses the quaternion twice. The axis needs no
        // prior normalising.
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    /// Rotation by z, then x, then y (degrees), the usual order for Euler angles.
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    Vector3 eulerAngles() const;
};

// Channels are floats that are not clamped, so sums and products may leave [0, 1]; Color32::From
// clamps on conversion. Alpha defaults to opaque.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Alpha takes part in the arithmetic here as in the other operators: opaque white times 0.5 is
    // half-transparent grey, so restore alpha when only the brightness should change.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    Color& operator+=(const Color& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
    // x and y are the two end colours here, not coordinates. Alpha is blended too.
    static Color Lerp(const Color& x, const Color& y, float t) {
        t = Clamp01(t);
        return x + (y - x) * t;
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // All channels are 0, so blending from it towards a colour also passes through darker shades.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    /// h, s, v in [0, 1].
    static void RGBToHSV(const Color& c, float& h, float& s, float& v);
    static Color HSVToRGB(float h, float s, float v);
};
inline Color operator*(float s, const Color& c) { return c * s; }

/// 8-bit-per-channel colour, the storage format of textures.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static Color32 From(const Color& c) {
        // Adding a half and truncating rounds like lround for the non-negative values here,
        // without the library call that dominated painting.
        auto q = [](float f) { return static_cast<uint8_t>(Clamp01(f) * 255.0f + 0.5f); };
        // 0.5 becomes 127.5, plus 0.5 is 128, stored as 128. Values outside [0, 1] are clamped
        // first, since the cast to uint8_t could not hold them.
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    // Dividing by 255 maps 255 to exactly 1. A stored value survives the trip through Color and
    // back, but a float does not: 0.5 returns as 128 / 255, about 0.502.
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Left and lower bounds are inside, the far ones outside, so a point on the shared edge of two
    // adjoining rectangles belongs to just one. With x = 0 and width = 10, 0 is in and 10 is out.
    // A zero or negative size contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

/// Column-major 4x4 matrix, the layout GL expects.
struct Matrix4 {
    // Starts as the identity. Orthographic depends on this for the entries it doesn't write.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Callers give row then column, and only this pair of accessors knows the storage order: at(1,
    // 3), the y translation, is m[13].
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Matrix4 operator*(const Matrix4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;  ///< with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    // Gives the zero matrix when there is no inverse, so callers that care must test for it.
    Matrix4 Inverse() const;
    // r must be a unit quaternion.
    static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // zNear and zFar are positive distances in front of the eye, and must differ.
    static Matrix4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
};

}  // namespace gloop
