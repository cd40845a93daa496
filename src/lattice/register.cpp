#include "lattice/register.h"

#include "lattice/game_manager.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterLatticeComponents() { RegisterComponent<GameManager>("GameManager"); }

}  // namespace gloop
