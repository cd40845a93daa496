/*
 * Keeps a table of placements and bakes the used ones into one combined mesh. Edits change only
 * the table and raise dirty flags; Flush does the work, first the layout (array sizes, uv,
 * colours, index lists), then positions, normals and bounds. The position pass writes by index
 * into arrays the layout pass has sized, so the layout must come first. Both passes walk the table
 * in id order and skip unused entries, which gives a copy the same vertex block in each.
 */
#include "platform/engine/mesh_batch.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

void MeshBatch::Awake() {
    mesh_->name = "MeshBatch";
    mesh_->MarkDynamic();
    AttachMesh();
}

// Rebuilds write into this same Mesh object, so handing the pointer to the filter once is enough.
void MeshBatch::AttachMesh() {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
    filter->sharedMesh = mesh_;
}

// A source whose vertex count changes in place must be set again: the arrays are sized only in the
// layout pass, which this call requests.
void MeshBatch::SetSourceMesh(std::shared_ptr<Mesh> mesh) {
    source_ = std::move(mesh);
    layoutDirty_ = positionsDirty_ = true;
}

int MeshBatch::Add(int slot, Vector3 position, Quaternion rotation, Vector3 scale) {
    int id;
    if (!free_.empty()) {
        // Lowest free id first, so a cleared and refilled batch lays its copies out alike.
        auto lowest = std::min_element(free_.begin(), free_.end());
        // After Remove(5) and Remove(2) the list is {5, 2}, and this takes 2.
        id = *lowest;
        free_.erase(lowest);
    } else {
        id = static_cast<int>(placements_.size());
        placements_.emplace_back();
    }
    Placement& p = placements_[static_cast<size_t>(id)];
    // Replaces the whole record, so nothing of the id's former holder remains. Slot -3 becomes 0
    // and slot 70 becomes 63.
    p = Placement{position, rotation, scale, std::clamp(slot, 0, kMaxSlots - 1), true};
    ++live_;
    layoutDirty_ = positionsDirty_ = true;
    return id;
}

// The range test must come before the lookup. Removed ids fail on the used flag, but pass again
// once Add reuses them, so forget an id after removing it.
bool MeshBatch::Contains(int id) const {
    return id >= 0 && id < static_cast<int>(placements_.size()) && placements_[static_cast<size_t>(id)].used;
}

void MeshBatch::SetPlacement(int id, Vector3 position, Quaternion rotation) {
    if (!Contains(id)) return;
    Placement& p = placements_[static_cast<size_t>(id)];
    p.position = position;
    p.rotation = rotation;
    // A move leaves uv, colours and indices valid, so the layout flag stays as it is.
    positionsDirty_ = true;
}

void MeshBatch::SetScale(int id, Vector3 scale) {
    if (!Contains(id)) return;
    placements_[static_cast<size_t>(id)].scale = scale;
    positionsDirty_ = true;
}

void MeshBatch::SetSlot(int id, int slot) {
    if (!Contains(id)) return;
    Placement& p = placements_[static_cast<size_t>(id)];
    const int clamped = std::clamp(slot, 0, kMaxSlots - 1);
    // Compares the clamped value: asking for slot 70 when the placement is in 63 costs no rebuild.
    if (p.slot == clamped) return;
    p.slot = clamped;
    layoutDirty_ = true;
}

void MeshBatch::Remove(int id) {
    if (!Contains(id)) return;
    // The record stays in the table because ids are indices into it. Clearing the flag also makes
    // a second Remove return early, so an id cannot enter the free list twice.
    placements_[static_cast<size_t>(id)].used = false;
    free_.push_back(id);
    --live_;
    layoutDirty_ = positionsDirty_ = true;
}

void MeshBatch::Clear() {
    placements_.clear();
    // Must be emptied along with the table, or Add would index past its end. Ids start again from
    // 0.
    free_.clear();
    live_ = 0;
    layoutDirty_ = positionsDirty_ = true;
}

Vector3 MeshBatch::position(int id) const { return Contains(id) ? placements_[size_t(id)].position : Vector3{}; }
Quaternion MeshBatch::rotation(int id) const { return Contains(id) ? placements_[size_t(id)].rotation : Quaternion{}; }
Vector3 MeshBatch::scale(int id) const { return Contains(id) ? placements_[size_t(id)].scale : Vector3{}; }
// -1 cannot be mistaken for a slot, since stored slots are clamped to 0 or more.
int MeshBatch::slotOf(int id) const { return Contains(id) ? placements_[size_t(id)].slot : -1; }

void MeshBatch::Flush() {
    if (layoutDirty_) RebuildAttributes();
    if (positionsDirty_) RebuildPositions();
}

void MeshBatch::RebuildAttributes() {
    layoutDirty_ = false;
    // Blocks may have shifted: without copy 0 of a four-vertex source, copy 1 moves from vertices
    // 4..7 to 0..3, so its positions must be written again.
    positionsDirty_ = true;
    Mesh& m = *mesh_;
    const int per = source_ ? source_->vertexCount() : 0;
    const size_t total = static_cast<size_t>(per) * static_cast<size_t>(live_);
    // Used only with exactly one entry per vertex; otherwise the combined mesh gets no uv. Colours
    // follow the same rule.
    const bool haveUv = source_ && source_->uv.size() == source_->vertices.size();
    const bool haveColors = source_ && source_->colors.size() == source_->vertices.size();
    m.uv.clear();
    m.colors.clear();
    m.triangles.clear();
    m.subMeshes.clear();
    m.vertices.resize(total);
    m.normals.resize(total);
    if (haveUv) m.uv.reserve(total);
    if (haveColors) m.colors.reserve(total);
    // Starts at 1 because slot 0 lives in triangles, outside subMeshes. With slots 0 and 3 in use
    // this ends at 4 and makes three extra lists; those for 1 and 2 stay empty so that slot
    // numbers still match material numbers.
    int slots = 1;
    for (const Placement& p : placements_)
        if (p.used) slots = std::max(slots, p.slot + 1);
    m.subMeshes.resize(static_cast<size_t>(slots - 1));
    int base = 0;
    for (const Placement& p : placements_) {
        if (!p.used || per == 0) continue;
        if (haveUv) m.uv.insert(m.uv.end(), source_->uv.begin(), source_->uv.end());
        if (haveColors) m.colors.insert(m.colors.end(), source_->colors.begin(), source_->colors.end());
        std::vector<int>& tris = p.slot == 0 ? m.triangles : m.subMeshes[static_cast<size_t>(p.slot - 1)];
        // Shifts the source's indices to this copy's block: index 2 of the third copy of a
        // four-vertex source becomes 8 + 2 = 10.
        for (int index : source_->triangles) tris.push_back(base + index);
        base += per;
    }
    m.MarkAttributesChanged();
}

void MeshBatch::RebuildPositions() {
    positionsDirty_ = false;
    Mesh& m = *mesh_;
    if (!source_ || live_ == 0) {
        m.vertices.clear();
        m.normals.clear();
        m.bounds = Bounds{};
        m.MarkPositionsChanged();
        return;
    }
    const std::vector<Vector3>& sv = source_->vertices;
    const bool haveNormals = source_->normals.size() == sv.size();
    // A flat source (a quad: every normal the same) turns one normal per copy.
    bool flat = haveNormals;
    for (size_t k = 1; flat && k < sv.size(); ++k) flat = source_->normals[k] == source_->normals[0];
    // Vertices and normals can both be empty, which counts as having normals, so the first one is
    // read only when it exists.
    const Vector3 flatNormal = haveNormals && !sv.empty() ? source_->normals[0] : Vector3{0, 0, -1};
    // The source's reach from its origin, so the bounds come from the placements alone.
    float reach = 0;
    for (const Vector3& v : sv) reach = std::max(reach, v.magnitude());
    // Starts inside out so that the first placement replaces both corners; at least one is live
    // here.
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    float largest = 0;
    size_t out = 0;
    for (const Placement& p : placements_) {
        if (!p.used) continue;
        // The rotation as a matrix once per copy; each of the copy's few vertices then costs
        // nine multiply-adds.
        const Quaternion& q = p.rotation;
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z,
                    wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        // The matrix columns, where the x, y and z axes end up, for a unit quaternion. A quarter
        // turn about z has zz = wz = 0.5, so cx is (0, 1, 0).
        const Vector3 cx{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
        const Vector3 cy{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
        const Vector3 cz{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
        // Scaling the columns scales in the source's axes before turning. Normals use the unscaled
        // columns, so scale does not alter their length.
        const Vector3 sx = cx * p.scale.x, sy = cy * p.scale.y, sz = cz * p.scale.z;
        if (flat || !haveNormals) {
            const Vector3 n = cx * flatNormal.x + cy * flatNormal.y + cz * flatNormal.z;
            for (size_t k = 0; k < sv.size(); ++k, ++out) {
                const Vector3 v = sv[k];
                m.vertices[out] = p.position + sx * v.x + sy * v.y + sz * v.z;
                m.normals[out] = n;
            }
        } else {
            for (size_t k = 0; k < sv.size(); ++k, ++out) {
                const Vector3 v = sv[k], n = source_->normals[k];
                m.vertices[out] = p.position + sx * v.x + sy * v.y + sz * v.z;
                m.normals[out] = cx * n.x + cy * n.y + cz * n.z;
            }
        }
        lo = Vector3::Min(lo, p.position);
        hi = Vector3::Max(hi, p.position);
        largest =
            std::max(largest, std::max(std::fabs(p.scale.x), std::max(std::fabs(p.scale.y), std::fabs(p.scale.z))));
    }
    // No vertex lies farther from its placement than this, however it is turned. With reach 0.5,
    // largest scale 2 and placements at x = 0 and 10, the box spans -1 to 11.
    const Vector3 pad = Vector3::one() * (reach * largest);
    lo -= pad;
    hi += pad;
    m.bounds.center = (lo + hi) * 0.5f;
    m.bounds.extents = (hi - lo) * 0.5f;
    m.MarkPositionsChanged();
}

void MeshBatch::DumpFields(DumpWriter& out) const {
    out.Set("count", live_);
    out.Set("vertices", mesh_->vertexCount());
    // Counts the triangles list as the first sub-mesh, so an empty batch reports 1.
    out.Set("subMeshes", static_cast<int>(1 + mesh_->subMeshes.size()));
}

}  // namespace gloop
