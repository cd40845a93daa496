/*
 * Binds the slime's component types to the string names they are registered under, in one call
 * that has to run before anything looks those names up.
 */
#include "deform/register.h"

#include "deform/additional_settings.h"
#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "deform/mesh_deformer_input.h"
#include "deform/rounded_cube.h"
#include "deform/slime_mesh.h"
#include "deform/slime_settings.h"
#include "deform/vertex_value_helper.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterDeformComponents() {
    RegisterComponent<SlimeSettings>("SlimeSettings");
    RegisterComponent<AdditionalSettings>("AdditionalSettings");
    RegisterComponent<Grid>("Grid");
    RegisterComponent<MeshDeformer>("MeshDeformer");
    RegisterComponent<MeshDeformerInput>("MeshDeformerInput");
    RegisterComponent<SlimeMesh>("SlimeMesh");
    // MeshDeform, declared beside SlimeMesh, is the component that puts markers on vertices; it is
    // a separate type from MeshDeformer.
    RegisterComponent<MeshDeform>("MeshDeform");
    RegisterComponent<VertexValueHelper>("VertexValueHelper");
    RegisterComponent<RoundedCube>("RoundedCube");
}

}  // namespace gloop
