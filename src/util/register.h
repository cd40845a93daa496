// Registers the utility components with the scene registry.
#pragma once

namespace gloop {
void RegisterUtilComponents();
}
