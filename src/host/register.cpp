#include "host/register.h"

#include "platform/engine/scene.h"

namespace gloop {

void RegisterHostComponents() {}

}  // namespace gloop
