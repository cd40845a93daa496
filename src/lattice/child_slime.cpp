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

namespace {
// The tilt is clamped to 20 degrees, so its half angle stays within 0.175 radians. There the
// series below are exact to float precision (the first terms left out are below 1e-9), and
// a thousand copies a frame are spared four library calls each.
inline float SinSmall(float x) {
    const float x2 = x * x;
    return x * (1 - x2 * (1.0f / 6 - x2 * (1.0f / 120)));
}
inline float CosSmall(float x) {
    const float x2 = x * x;
    return 1 - x2 * (0.5f - x2 * (1.0f / 24 - x2 * (1.0f / 720)));
}
}  // namespace

Quaternion ChildSlime::TiltRotation(float tiltX, float tiltY, float spinSin, float spinCos) {
    // Euler(x, y, z) = Ry * Rx * Rz; with half angles: qy * qx first, then the spin.
    const float hx = std::clamp(tiltX, -20.0f, 20.0f) * kDeg2Rad * 0.5f;
    const float hy = std::clamp(tiltY, -20.0f, 20.0f) * kDeg2Rad * 0.5f;
    const float sx = SinSmall(hx), cx = CosSmall(hx), sy = SinSmall(hy), cy = CosSmall(hy);
    const float yx_x = cy * sx, yx_y = sy * cx, yx_z = -sy * sx, yx_w = cy * cx;
    return {yx_x * spinCos + yx_y * spinSin, yx_y * spinCos - yx_x * spinSin, yx_w * spinSin + yx_z * spinCos,
            yx_w * spinCos - yx_z * spinSin};
}

void ChildSlime::Update(const std::vector<Vector3>& verts) {
    const size_t far = static_cast<size_t>(v) + static_cast<size_t>(std::max(p2IndexDelta, p3IndexDelta));
    if (v < 0 || far >= verts.size()) return;
    MeshBatch* batch = go.get();
    if (!batch) return;
    const Vector3 a = verts[static_cast<size_t>(v)];
    const Vector3 b = verts[static_cast<size_t>(v + p2IndexDelta)];
    const Vector3 c = verts[static_cast<size_t>(v + p3IndexDelta)];
    if (!spinReady_ || spinFor_ != baseZRotation) {
        spinReady_ = true;
        spinSin_ = std::sin(baseZRotation * kDeg2Rad * 0.5f);
        spinCos_ = std::cos(baseZRotation * kDeg2Rad * 0.5f);
        spinFor_ = baseZRotation;
    }
    const Vector3 tilt = Tilt(a, b, c, baseZRotation);
    batch->SetPlacement(copy, Position(a, b, c, rPart1, rPart2, rPart3, zdelta),
                        TiltRotation(tilt.x, tilt.y, spinSin_, spinCos_));
}

void ChildSlime::Destroy() {
    if (MeshBatch* batch = go.get()) batch->Remove(copy);
    go = nullptr;
    copy = -1;
}

}  // namespace gloop
