#include "economy/register.h"

#include "platform/engine/scene.h"

namespace gloop {

void RegisterEconomyComponents() {}

}  // namespace gloop
