#include "host/register.h"

#include "host/external_interface_handler.h"
#include "platform/engine/scene.h"

namespace gloop {

// The bridge is made by ExternalInterfaceHandler::Instance() on first use, not placed in
// scenes; registering its name lets dumps and scripts call it by that name.
void RegisterHostComponents() { RegisterComponent<ExternalInterfaceHandler>("ExternalInterfaceHandler"); }

}  // namespace gloop
