// Scene registration of the deformable slime's components.
#pragma once

namespace gloop {
void RegisterDeformComponents();
}
