// Slime presets: the numbered table of how a slime feels, and the mesh presets it is built on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "deform/mesh_deformer.h"
#include "platform/engine/cloth.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"

namespace gloop {

class AdditionalSettings;
class Cloth;

/// One slime preset.
struct SlimeSetting {
    std::string name;
    float springForce = 0;
    float followFinger = 0;    ///< squared stretch limit, mesh units²
    float cloth_Distance = 0;  ///< cloth maximum distance of every vertex that is not pinned
    bool isActiveTouchMove = true;
    float damping = 5;
    bool isWater = false;
    float waterFactor = 0;  ///< 0 keeps the deformer's current factor
    bool isWater2 = false;
    float waterFactor2 = 0;  ///< 0 keeps the deformer's current factor
    bool is3d = false;
    int meshNumber = 0;
    Ref<AdditionalSettings> additionalSettings;
};

/// One mesh preset: shape, placement, collider and cloth coefficients.
struct MeshSettings {
    std::string name;
    std::shared_ptr<Mesh> mesh;  ///< never changed; Grid copies it
    Vector3 tr_position;
    Quaternion tr_rotation;
    Vector3 tr_scale{1, 1, 1};
    Vector3 boxColliderCenter;
    Vector3 boxColliderSize{1, 1, 1};
    std::vector<float> cloth_maxDistance;  ///< only whether a value is 0 counts
    std::vector<float> cloth_collisionSphereDistance;
    std::vector<ClothSkinningCoefficient> csc;  ///< rebuilt when a preset using this is applied
    std::shared_ptr<BoolArray> isVertexBorder = std::make_shared<BoolArray>();  ///< stored max distance 0
    /// Neighbour rings for this mesh's vertex numbering; empty keeps the deformer's own.
    std::vector<VertexNeighbors> vertexNeighbors, vertexNeighbors_2;
};

class SlimeSettings : public Behaviour {
public:
    static SlimeSettings* Instance;

    std::vector<MeshSettings> meshSettings;
    std::vector<SlimeSetting> slimeSettings;
    SlimeSetting currentSettings;
    int currentSettingsIndex = -1;  ///< number of the preset applied last, -1 before any
    bool isSceneMenu = false;       ///< apply startSettingsIndex when the scene starts
    int startSettingsIndex = 0;
    Ref<Cloth> cloth;  ///< capture source (authoring)
    int msi = 0;       ///< mesh preset that capturing writes into (authoring)

    /// Applies slime preset num: rebuilds the mesh, resets the deformer, copies the values.
    void SetSettings(int num);
    /// Copies currentSettings into the deformer again without a rebuild.
    void SetCurrentSettings();
    /// Authoring: captures the live cloth state into meshSettings[msi].
    void SaveClothSettings();

    /// Reads a table {"meshSettings": [...], "slimeSettings": [...]}; references to effect
    /// sets resolve like scene references.
    void ReadTable(const nlohmann::json& table);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// Reads one mesh preset; `where` names it in warnings. Per-vertex arrays that disagree with
/// the mesh are fitted to its vertex count (a warning says so), so indexing stays safe.
MeshSettings ReadMeshSettings(const nlohmann::json& data, const std::string& where);

}  // namespace gloop
