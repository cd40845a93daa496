// Sorts the slime's cloth vertices into press groups by their cloth maximum distance.
#pragma once

#include <vector>

#include "deform/mesh_deformer.h"
#include "platform/engine/object.h"

namespace gloop {

class Cloth;

class VertexValueHelper : public Behaviour {
public:
    Ref<Cloth> cloth;
    std::vector<int> clothDistanceValues;  ///< authored group values, 0 .. groups - 1
    std::vector<int> arrayVertexValues;    ///< per cloth vertex: its group value or -1
    Ref<MeshDeformer> meshDeformer;
    BoolArray arrayIsPressed;  ///< one flag per group value

    /// Authoring: groups vertices by the cloth's current maximum distances (the last
    /// matching value wins). Run on the authored cloth, before presets replace them.
    void FillArrayValues();
    /// Marks the groups with a vertex under a finger this frame.
    void VVH_LateUpdate();

    void Start() override;
    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
