// Engine-independent colour, vector and rotation values, as level and decoration records
// store them.
#pragma once

#include <string>

#include "platform/engine/math.h"

namespace gloop {

// A default value is fully transparent black: alpha starts at 0 like the other channels, so an
// opaque colour has to set it.
struct SerializableColor {
    float r = 0, g = 0, b = 0, a = 0;

    SerializableColor() = default;
    SerializableColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, and paired with the conversion back to Color, so engine and stored colours can
    // be assigned to each other without a cast.
    SerializableColor(const Color& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    /// 8-bit channels through the usual channel / 255.
    SerializableColor(const Color32& c) : SerializableColor(c.ToColor()) {}
    operator Color() const { return {r, g, b, a}; }
    // Exact comparison with no tolerance: a channel that differs in its last bit makes the colours
    // unequal, and a NaN channel makes a colour unequal even to itself.
    bool operator==(const SerializableColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SerializableColor& o) const { return !(*this == o); }
    /// "Color(r, g, b, a)".
    std::string ToString() const;
};

struct SerializableVector3 {
    float x = 0, y = 0, z = 0;

    SerializableVector3() = default;
    SerializableVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    SerializableVector3(Vector3 v) : x(v.x), y(v.y), z(v.z) {}
    // Going through Vector2 loses depth: (1, 2, 3) converts to (1, 2) and comes back as (1, 2, 0).
    SerializableVector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    /// Red, green and blue as x, y and z.
    SerializableVector3(const Color& c) : x(c.r), y(c.g), z(c.b) {}
    operator Vector3() const { return {x, y, z}; }
    operator Vector2() const { return {x, y}; }
    /// Opaque: alpha 1.
    operator Color() const { return {x, y, z, 1}; }
    bool operator==(const SerializableVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const SerializableVector3& o) const { return !(*this == o); }
    /// "[x, y, z]".
    std::string ToString() const;
};

// The default is all zeros, which is not a rotation; the identity is (0, 0, 0, 1) and must be
// given explicitly.
struct SerializableQuaternion {
    float x = 0, y = 0, z = 0, w = 0;

    SerializableQuaternion() = default;
    SerializableQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    SerializableQuaternion(const Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    operator Quaternion() const { return {x, y, z, w}; }
    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here.
    bool operator==(const SerializableQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const SerializableQuaternion& o) const { return !(*this == o); }
};

}  // namespace gloop
