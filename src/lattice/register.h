// Scene type names of the lattice slime's components.
#pragma once

namespace gloop {

void RegisterLatticeComponents();

}  // namespace gloop
