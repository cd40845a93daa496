// Scene registration of the maker subsystem's components.
#pragma once

namespace gloop {
void RegisterMakerComponents();
}
