#include "util/register.h"

#include "platform/engine/scene.h"
#include "util/scene_components.h"
#include "util/select_lizun.h"
#include "util/ui_components.h"

namespace gloop {

void RegisterUtilComponents() {
    RegisterComponent<OffsetScroller>("OffsetScroller");
    RegisterComponent<FreezeRotation>("FreezeRotation");
    RegisterComponent<FrameCounter>("FrameCounter");
    RegisterComponent<SelectLizun>("SelectLizun");
    RegisterUiUtilComponents();
}

}  // namespace gloop
