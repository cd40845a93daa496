#include "lattice/light_data.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/render.h"

namespace gloop {

namespace {
bool IsIdentity(const Quaternion& q) {
    // q and -q are the same turn; a record's four floats rarely hit 1 exactly after a round
    // trip through text.
    return std::fabs(q.w) >= 1.0f - 1e-6f;
}
}  // namespace

int32_t LightData::TypeNumber(LightType type) {
    switch (type) {
        case LightType::Spot:
            return kSpot;
        case LightType::Directional:
            return kDirectional;
        case LightType::Point:
            return kPoint;
    }
    return kDirectional;
}

std::string LightData::TypeName(int32_t type) {
    switch (type) {
        case kSpot:
            return "Spot";
        case kDirectional:
            return "Directional";
        case kPoint:
            return "Point";
        case kArea:
            return "Area";
        case kDisc:
            return "Disc";
        default:
            return std::to_string(type);
    }
}

LightData::LightData(const Light* light) {
    if (!light) return;
    lightType = TypeNumber(light->type);
    lightIntensity = light->intensity;
    lightColor = light->color;
    lightLocalPos = light->transform()->localPosition;
    lightLocalRotation = light->transform()->localRotation;
}

void LightData::Apply(Light* light) const {
    if (!light) return;
    Transform* t = light->transform();
    light->color = lightColor;
    t->localPosition = lightLocalPos;
    t->localRotation = static_cast<Quaternion>(lightLocalRotation).Normalized();

    const int32_t own = TypeNumber(light->type);
    // Measured after the new position is in place.
    const float distance = t->position().magnitude();
    if (lightType == own) {
        light->intensity = lightIntensity;
    } else if (lightType == kPoint && own == kDirectional) {
        // A point light's record on a directional light: an unturned light would shine
        // straight along the view, so it gets a slight turn, and the falloff with distance
        // becomes a bounded brightness.
        if (IsIdentity(lightLocalRotation)) t->localRotation = Quaternion::Euler(10, -8, 0);
        light->intensity = std::clamp(lightIntensity * 4 / std::max(distance, 0.1f), 0.5f, 1.7f);
    } else if (lightType == kDirectional && own == kPoint) {
        light->intensity = std::max(0.5f, lightIntensity * std::min(distance, 0.1f) * 0.25f);
    } else {
        Log::Error("Unsupported light types: (lightType=" + TypeName(lightType) + ", l.type=" + TypeName(own));
        light->intensity = lightIntensity;
    }
}

}  // namespace gloop
