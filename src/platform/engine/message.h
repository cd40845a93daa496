// The argument of a name-based message.
#pragma once

#include <string>

#include "platform/engine/math.h"

namespace gloop {

struct MessageArg {
    enum class Kind { None, Int, Float, String, Color };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    std::string s;
    Color color{};

    MessageArg() = default;
    MessageArg(int v) : kind(Kind::Int), i(v), f(static_cast<float>(v)) {}
    MessageArg(float v) : kind(Kind::Float), i(SaturateToInt(v)), f(v) {}
    MessageArg(const char* v) : kind(Kind::String), s(v) {}
    MessageArg(std::string v) : kind(Kind::String), s(std::move(v)) {}
    MessageArg(const Color& c) : kind(Kind::Color), color(c) {}

    /// Numeric value whatever the kind (0 for none or text).
    float AsFloat() const { return kind == Kind::Int ? static_cast<float>(i) : f; }
    int AsInt() const { return kind == Kind::Float ? SaturateToInt(f) : i; }
};

}  // namespace gloop
