#include "core/register.h"

#include "core/sandbox_controls.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterCoreComponents() { RegisterComponent<SandboxControls>("SandboxControls"); }

}  // namespace gloop
