// Scene fields the engine's field reader has no getter for.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace gloop {

class Fields;

/// A list of [r, g, b] or [r, g, b, a] colours; an entry that is not one is skipped with a
/// warning. The list is left unchanged when the key is missing.
void ReadColorList(const Fields& f, const char* key, std::vector<Color>& out);

}  // namespace gloop
