// Every subsystem's components, registered with the scene registry by type name, and the
// runner's hooks into the widget layer and the painter.
#include "app/runner.h"
#include "audio/register.h"
#include "core/register.h"
#include "deform/register.h"
#include "economy/register.h"
#include "host/register.h"
#include "lattice/register.h"
#include "maker/register.h"
#include "paint/register.h"
#include "platform/engine/scene.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "util/register.h"

namespace gloop {

void RegisterAllComponents() {
    RegisterPlatformComponents();
    RegisterUtilComponents();
    RegisterDeformComponents();
    RegisterLatticeComponents();
    RegisterPaintComponents();
    RegisterHostComponents();
    RegisterAudioComponents();
    RegisterEconomyComponents();
    RegisterMakerComponents();
    RegisterCoreComponents();
    RegisterUiComponents();
    SetWidgetCentreHook([](GameObject* go, Vector2& centre) { return TapCenterOf(go, centre); });
    SetCanvasHook(CanvasOf);
}

}  // namespace gloop
