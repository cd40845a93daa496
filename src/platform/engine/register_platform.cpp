// Scene type names of the platform's own components.
#include "platform/engine/audio.h"
#include "platform/engine/cloth.h"
#include "platform/engine/mesh_batch.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

// Ties concrete component classes to the type strings that scene records use. The string is the
// contract with scene data: a class may be renamed in C++, but changing its string leaves existing
// scenes without a match. Collider is abstract, so its concrete shapes are registered instead.
void RegisterPlatformComponents() {
    RegisterComponent<Camera>("Camera");
    RegisterComponent<Light>("Light");
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<MeshBatch>("MeshBatch");
    RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterComponent<SpriteRenderer>("SpriteRenderer");
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterComponent<CapsuleCollider>("CapsuleCollider");
    RegisterComponent<MeshCollider>("MeshCollider");
    RegisterComponent<Cloth>("Cloth");
    RegisterComponent<AudioSource>("AudioSource");
}

}  // namespace gloop
