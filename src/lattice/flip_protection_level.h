// How strongly pressed lattice points are kept from folding over their neighbours.
#pragma once

#include <cstdint>

namespace gloop {

/// Compared numerically with 50 and 75, so values in between are meaningful.
enum class FlipProtectionLevel : int32_t { None = 0, Low = 50, Med = 75, High = 100 };

}  // namespace gloop
