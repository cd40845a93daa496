/*
 * Ties two component classes to the string names under which the scene system knows them.
 */
#include "lattice/register.h"

#include "lattice/game_manager.h"
#include "lattice/scroll_sanp.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterLatticeComponents() {
    RegisterComponent<GameManager>("GameManager");
    RegisterComponent<ScrollSanp>("ScrollSanp");
}

}  // namespace gloop
