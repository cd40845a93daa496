/*
 * Binds utility component types to the name strings they are registered under, then leaves the UI
 * ones to RegisterUiUtilComponents; each string is independent of its class name.
 */
#include "util/register.h"

#include "platform/engine/scene.h"
#include "util/open_popup.h"
#include "util/scene_components.h"
#include "util/select_lizun.h"
#include "util/ui_components.h"

namespace gloop {

void RegisterUtilComponents() {
    RegisterComponent<OffsetScroller>("OffsetScroller");
    RegisterComponent<FreezeRotation>("FreezeRotation");
    RegisterComponent<FrameCounter>("FrameCounter");
    RegisterComponent<SelectLizun>("SelectLizun");
    RegisterComponent<OpenPopup>("OpenPopup");
    RegisterUiUtilComponents();
}

}  // namespace gloop
