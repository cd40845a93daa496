// A CPU-readable copy of any texture, made through a temporary render target.
#pragma once

#include <memory>

#include "platform/engine/texture.h"

namespace gloop {

/// nullptr for a texture without pixels.
std::shared_ptr<Texture2D> TextureToReadable(const Texture2D& texture);

}  // namespace gloop
