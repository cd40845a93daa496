// Many placements of one small mesh, drawn as one mesh: one draw per material instead of one
// per copy (decorations scattered over a slime, a thousand at a time).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"

namespace gloop {

/// Writes, in its late step, one combined mesh into the MeshFilter on its object: every
/// placement's copy of the source mesh, moved, turned and scaled, in this object's local
/// frame. Placement slot s goes into sub-mesh s, which the object's renderer draws with its
/// material s. Positions and normals are rewritten when a placement moved; uv, colours and
/// triangles only when placements come, go or change slot.
class MeshBatch : public Behaviour {
public:
    /// The mesh every placement draws; placements are kept.
    void SetSourceMesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& sourceMesh() const { return source_; }

    /// A new placement; the id stays valid until Remove or Clear. `slot` is clamped to 0..kMaxSlots-1.
    int Add(int slot, Vector3 position, Quaternion rotation, Vector3 scale = Vector3::one());
    /// Ignored for an id that is not in use.
    void SetPlacement(int id, Vector3 position, Quaternion rotation);
    void SetScale(int id, Vector3 scale);
    /// Moves the placement into another sub-mesh (clamped like Add).
    void SetSlot(int id, int slot);
    void Remove(int id);
    void Clear();
    int count() const { return live_; }
    bool Contains(int id) const;
    Vector3 position(int id) const;
    Quaternion rotation(int id) const;
    Vector3 scale(int id) const;
    int slotOf(int id) const;

    /// The combined mesh, as of the last Flush.
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    /// Brings the combined mesh up to date now (the late step does it every frame).
    void Flush();

    static constexpr int kMaxSlots = 64;

    void Awake() override;
    void LateUpdate() override { Flush(); }
    void DumpFields(DumpWriter& out) const override;

private:
    struct Placement {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
        int slot = 0;
        bool used = false;
    };
    void RebuildAttributes();
    void RebuildPositions();
    void AttachMesh();

    std::shared_ptr<Mesh> source_;
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
    std::vector<Placement> placements_;  // by id; unused ids are reused first
    std::vector<int> free_;
    int live_ = 0;
    bool layoutDirty_ = true;     // placements came, went or changed slot
    bool positionsDirty_ = true;  // a placement moved
};

}  // namespace gloop
