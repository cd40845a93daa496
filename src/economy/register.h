// Scene registration of the economy subsystem's components.
#pragma once

namespace gloop {
void RegisterEconomyComponents();
}
