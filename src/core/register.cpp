#include "core/register.h"

#include "core/camera_fit.h"
#include "core/sandbox_controls.h"
#include "core/slime_game.h"
#include "core/slime_select.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterCoreComponents() {
    RegisterComponent<CameraFit>("CameraFit");
    RegisterComponent<SandboxControls>("SandboxControls");
    RegisterComponent<SlimeGame>("SlimeGame");
    RegisterComponent<SlimeSelect>("SlimeSelect");
}

}  // namespace gloop
