// Scene registration of the core subsystem's components.
#pragma once

namespace gloop {
void RegisterCoreComponents();
}
