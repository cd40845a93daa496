#include "lattice/child_slime.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/mesh_batch.h"
#include "platform/engine/random.h"

namespace gloop {

void ChildSlime::Init(MeshBatch* batch, int copyId, int xmax, float scale, bool randomizeScale) {
    go = batch;
    copy = copyId;
    if (batch && batch->Contains(copyId)) {
        Vector3 s = batch->scale(copyId) * scale;
        if (randomizeScale) s *= Random::Range(0.8f, 1.0f);
        batch->SetScale(copyId, s);
    }
    // √r1 spreads the points evenly over the triangle's area instead of crowding the
    // first corner.
    const float r1 = Random::Range(0.0f, 1.0f);
    const float r2 = Random::Range(0.0f, 1.0f);
    const float a = std::sqrt(r1);
    rPart1 = 1 - a;
    rPart2 = (1 - r2) * a;
    rPart3 = r2 * a;
    p2IndexDelta = Random::Range(0, 2) == 0 ? xmax : 1;
    p3IndexDelta = xmax + 1;
}

Vector3 ChildSlime::Position(Vector3 a, Vector3 b, Vector3 c, float r1, float r2, float r3, float zdelta) {
    return {r1 * a.x + r2 * b.x + r3 * c.x, r1 * a.y + r2 * b.y + r3 * c.y,
            zdelta + (r1 * a.z + r2 * b.z + r3 * c.z) - 0.005f};
}

Vector3 ChildSlime::Tilt(Vector3 a, Vector3 b, Vector3 c, float baseZRotation) {
    return {std::clamp((b.z - a.z) * 200, -20.0f, 20.0f), std::clamp((c.z - a.z) * 200, -20.0f, 20.0f), baseZRotation};
}

void ChildSlime::Update(const std::vector<Vector3>& verts) {
    const size_t far = static_cast<size_t>(v) + static_cast<size_t>(std::max(p2IndexDelta, p3IndexDelta));
    if (v < 0 || far >= verts.size()) return;
    MeshBatch* batch = go.get();
    if (!batch) return;
    const Vector3 a = verts[static_cast<size_t>(v)];
    const Vector3 b = verts[static_cast<size_t>(v + p2IndexDelta)];
    const Vector3 c = verts[static_cast<size_t>(v + p3IndexDelta)];
    batch->SetPlacement(copy, Position(a, b, c, rPart1, rPart2, rPart3, zdelta),
                        Quaternion::Euler(Tilt(a, b, c, baseZRotation)));
}

void ChildSlime::Destroy() {
    if (MeshBatch* batch = go.get()) batch->Remove(copy);
    go = nullptr;
    copy = -1;
}

}  // namespace gloop
