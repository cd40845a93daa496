// Scene registration of the painting components and the runner's canvas hook.
#pragma once

#include <memory>

#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

/// Registers the painter, the drawing mode, the picture manager and their buttons and cells.
void RegisterPaintComponents();

/// The canvas of the painter on `object`, or null when it has none (for "saveTexture").
std::shared_ptr<Texture2D> CanvasOf(GameObject* object);

}  // namespace gloop
