#include "maker/register.h"

#include "platform/engine/scene.h"

namespace gloop {

void RegisterMakerComponents() {}

}  // namespace gloop
