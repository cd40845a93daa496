/*
 * Blends a colour and an alpha from two separate key lists, which SetKeys sorts by time because
 * Sample searches them in order, and Evaluate joins the two results.
 */
#include "maker/color_gradient.h"

#include <algorithm>

namespace gloop {

namespace {

// The value of a key list at t: Get(key) reads a key's value, Mix blends two of them.
template <typename Key, typename Value, typename GetFn, typename MixFn>
Value Sample(const std::vector<Key>& keys, float t, Value none, GetFn get, MixFn mix) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        const float span = b.time - a.time;
        // With keys at 0.2 and 0.6, a t of 0.3 blends a quarter of the way.
        return mix(get(a), get(b), span > 0 ? (t - a.time) / span : 1.0f);
    }
    return get(keys.back());
}

}  // namespace

void ColorGradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    // A stable sort keeps keys of equal time in the order given, which allows a hard step: of two
    // inner keys at 0.5, the first ends the blend before it and the second starts the one after.
    std::stable_sort(colorKeys_.begin(), colorKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Color ColorGradient::Evaluate(float t) const {
    Color c = Sample(
        colorKeys_, t, Color::white(), [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::Lerp(a, b, f); });
    // Replaces the alpha that the colour keys' blend left in c.
    c.a = Sample(
        alphaKeys_, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return LerpUnclamped(a, b, f); });
    return c;
}

}  // namespace gloop
