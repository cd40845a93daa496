// The mesh builder on the slime object: installs a mesh preset and activates the slime.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace gloop {

class Cloth;
class MeshDeformer;
class SkinnedMeshRenderer;
struct MeshSettings;

class Grid : public Behaviour {
public:
    static Grid* Instance;

    Ref<SkinnedMeshRenderer> smr;
    Ref<Cloth> cloth;
    Ref<MeshDeformer> meshDeformer;
    /// Scene option for scenes without a play controller: start the activation routine when
    /// the scene starts and after every rebuild, so the slime becomes touchable by itself.
    bool autoActivate = false;

    /// Rebuilds the slime object from a mesh preset; cloth and deformer end disabled.
    void Generate(const MeshSettings& meshSettings);
    /// Sets the object's box collider, adding one when there is none.
    void AddBoxCollider(Vector3 center, Vector3 size);
    /// After two frame ends, enables the cloth and then the deformer.
    RoutineId ClothActivate_Cor();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
};

}  // namespace gloop
