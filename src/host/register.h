// Scene registration of the host subsystem's components.
#pragma once

namespace gloop {
void RegisterHostComponents();
}
