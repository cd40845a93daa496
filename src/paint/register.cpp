/*
 * Ties the painting component types to the names they are registered under, and looks up the
 * texture of an object's painter.
 */
#include "paint/register.h"

#include "paint/painter.h"
#include "paint/painter_game.h"
#include "paint/picture_manager.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterPaintComponents() {
    RegisterComponent<Painter>("Painter");
    RegisterComponent<PainterGame>("PainterGame");
    RegisterComponent<PictureManager>("PictureManager");
    RegisterComponent<ColorValue>("ColorValue");
    RegisterComponent<Mode3_SelectColor>("Mode3_SelectColor");
    RegisterComponent<OptimPref_Mode3>("OptimPref_Mode3");
}

std::shared_ptr<Texture2D> CanvasOf(GameObject* object) {
    if (!object) return nullptr;
    auto* painter = object->GetComponent<Painter>();
    // The result shares ownership, so the texture outlives the painter while a caller holds it.
    return painter ? painter->baseTex : nullptr;
}

}  // namespace gloop
