#include "paint/register.h"

#include "paint/painter.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterPaintComponents() { RegisterComponent<Painter>("Painter"); }

std::shared_ptr<Texture2D> CanvasOf(GameObject* object) {
    if (!object) return nullptr;
    auto* painter = object->GetComponent<Painter>();
    return painter ? painter->baseTex : nullptr;
}

}  // namespace gloop
