#include "core/register.h"

#include "platform/engine/scene.h"

namespace gloop {

void RegisterCoreComponents() {}

}  // namespace gloop
