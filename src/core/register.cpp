#include "core/register.h"

#include "core/slime_game.h"
#include "core/slime_select.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterCoreComponents() {
    RegisterComponent<SlimeGame>("SlimeGame");
    RegisterComponent<SlimeSelect>("SlimeSelect");
}

}  // namespace gloop
