// A light as a level record stores it: captured from a scene light, applied back to one.
#pragma once

#include <cstdint>
#include <string>

#include "lattice/serializable.h"

namespace gloop {

class Light;
enum class LightType;

struct LightData {
    /// Light type numbers as records store them.
    static constexpr int32_t kSpot = 0, kDirectional = 1, kPoint = 2, kArea = 3, kDisc = 4;

    int32_t lightType = kDirectional;  ///< kSpot .. kDisc; kArea and kDisc have no engine light
    float lightIntensity = 1;
    SerializableColor lightColor{1, 1, 1, 1};
    SerializableVector3 lightLocalPos;                      ///< relative to the light's parent
    SerializableQuaternion lightLocalRotation{0, 0, 0, 1};  ///< relative to the light's parent

    LightData() = default;
    /// Type, intensity, colour, local position and rotation of `light`; defaults when null.
    explicit LightData(const Light* light);
    /// Colour, placement and an intensity chosen by the pair of types; the light's own type
    /// is never changed. Does nothing when `light` is null.
    void Apply(Light* light) const;

    static int32_t TypeNumber(LightType type);
    /// "Spot", "Directional", "Point", "Area", "Disc", or the number in decimal.
    static std::string TypeName(int32_t type);
};

}  // namespace gloop
