// Scene type names of the platform's own components.
#include "platform/audio.h"
#include "platform/cloth.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace gloop {

// The names are string literals, so renaming a C++ class does not change its scene name. The list
// is kept by hand: a new component type gets a name here only when a line is added for it.
void RegisterPlatformComponents() {
    RegisterComponent<Camera>("Camera");
    RegisterComponent<Light>("Light");
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterComponent<SpriteRenderer>("SpriteRenderer");
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterComponent<CapsuleCollider>("CapsuleCollider");
    RegisterComponent<MeshCollider>("MeshCollider");
    RegisterComponent<Cloth>("Cloth");
    RegisterComponent<AudioSource>("AudioSource");
}

}  // namespace gloop
