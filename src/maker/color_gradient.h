// A colour gradient of colour keys and alpha keys, evaluated with linear blending.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace gloop {

struct GradientColorKey {
    Color color;  ///< its alpha is not used
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class ColorGradient {
public:
    /// Keys are sorted by time on the way in.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    /// Colour at time t: linear between the keys around t, the end keys' values outside them.
    /// No colour keys give white, no alpha keys an alpha of 1.
    Color Evaluate(float t) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace gloop
