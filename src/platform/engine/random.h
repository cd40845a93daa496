// One seeded uniform generator for the whole game.
#pragma once

#include <cstdint>

#include "platform/engine/math.h"

namespace gloop {

namespace Random {
void InitState(uint32_t seed);
/// Integer in [minInclusive, maxExclusive); returns min when the range is empty.
int Range(int minInclusive, int maxExclusive);
/// Float in [min, max], both ends included.
float Range(float minInclusive, float maxInclusive);
/// Float in [0, 1].
float value();
Vector3 insideUnitSphere();
Vector3 onUnitSphere();
Vector2 insideUnitCircle();
}  // namespace Random

}  // namespace gloop
