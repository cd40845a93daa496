// Every subsystem's components, registered with the scene registry by type name.
#include "app/runner.h"
#include "platform/scene.h"

#if __has_include("util/register.h")
#include "util/register.h"
#endif
#if __has_include("deform/register.h")
#include "deform/register.h"
#endif
#if __has_include("lattice/register.h")
#include "lattice/register.h"
#endif
#if __has_include("paint/register.h")
#include "paint/register.h"
#endif
#if __has_include("platform/ui/register.h")
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#endif
#if __has_include("app/sandbox.h")
#include "app/sandbox.h"
#endif

namespace gloop {

void RegisterAllComponents() {
    RegisterPlatformComponents();
#if __has_include("util/register.h")
    RegisterUtilComponents();
#endif
#if __has_include("deform/register.h")
    RegisterDeformComponents();
#endif
#if __has_include("lattice/register.h")
    RegisterLatticeComponents();
#endif
#if __has_include("paint/register.h")
    RegisterPaintComponents();
#endif
#if __has_include("platform/ui/register.h")
    RegisterUiComponents();
    SetWidgetCentreHook([](GameObject* go, Vector2& centre) { return TapCenterOf(go, centre); });
#endif
#if __has_include("app/sandbox.h")
    RegisterSandboxComponents();
#endif
}

}  // namespace gloop
