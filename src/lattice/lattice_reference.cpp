/*
 * Computes a lattice frame with plain loops. PressFinger and StepPhysics change the sheet they are
 * given, swapping its position buffers first, while Normals and RefractionUvs only read the
 * current shape and return new vectors. Regrouping a sum or product here can change the last bits
 * and upset an exact comparison.
 */
#include "lattice/lattice_reference.h"

#include <algorithm>

namespace gloop {

void LatticeReference::PressFinger(LatticeSlime& s, const Finger& finger, Vector3 last, Vector3 current) {
    if (!s.built()) return;
    s.SwapBuffers();
    const int width = s.columns(), height = s.rows();
    const Vector3 delta = current - last;
    const int n = LatticeSlime::FingerSampleCount(delta.magnitude());
    for (int k = 0; k < n; ++k) {
        // Samples begin at last and stop short of current: a movement of 1 gives three, at 0, 1/3
        // and 2/3.
        const Vector3 f = last + delta * (static_cast<float>(k) / n);
        for (int r = 0; r < height - 2; ++r) {
            // Border rows are left out because the touch reads neighbours on all sides.
            const int y = delta.y > 0 ? height - 2 - r : 1 + r;
            for (int c = 0; c < width - 2; ++c) {
                const int x = delta.x > 0 ? width - 2 - c : 1 + c;
                const int i = s.vi(x, y);
                s.CalculateFingerTouch(finger, i, s.prevPos()[i], f, delta);
            }
        }
    }
}

std::vector<int> LatticeReference::CentreOutOrder(const LatticeSlime& s) {
    std::vector<int> order;
    const int width = s.columns(), height = s.rows();
    for (int a = 0; a < height; ++a) {
        // Five rows are visited as 2, 1, 0, 3, 4.
        const int y = s.ymid() - a >= 0 ? s.ymid() - a : a;
        for (int b = 0; b < width; ++b) order.push_back(s.vi(s.xmid() - b >= 0 ? s.xmid() - b : b, y));
    }
    return order;
}

void LatticeReference::StepPhysics(LatticeSlime& s, const std::vector<int>& order) {
    if (!s.built()) return;
    // Velocities may still sit in the lanes; the loop below needs them in vecData_.
    s.SyncVelocities();
    s.SwapBuffers();
    std::vector<Vector3>& pos = s.next();
    pos = s.prevPos();
    const float decay = s.currentPhysicsSpeed > 1.1f * s.physicsSpeed ? 0.3f : s.velocityDecay;
    const float c = s.currentPhysicsSpeed;
    s.physicsStrength = c * c * c * c;
    // A physicsSpeed of 1 closes 2 % of the depth gap per step; the cap prevents overshooting the
    // rest depth.
    const float t = std::min(1.0f, 0.02f * (s.physicsSpeed * s.physicsSpeed));
    for (int i = 0; i < s.pointCount(); ++i) {
        VectorData& d = s.vecData_[i];
        Vector3& p = pos[i];
        if (d.isCurrentlyFixed) {
            d.velocity = Vector3{};
            continue;
        }
        d.velocity = d.velocity * (1 - decay);
        const float z = Clamp(p.z + (s.origPos()[i].z - p.z) * t + d.velocity.z, -6.0f, 6.0f);
        p = Vector3(p.x + d.velocity.x, p.y + d.velocity.y, z);
    }
    // Each call moves points that later calls read, so the order affects the result.
    for (int i : order) s.ApplyMaterialStretch(i);
}

std::vector<Vector3> LatticeReference::Normals(const LatticeSlime& s) {
    const std::vector<Vector3>& p = s.newPos();
    const std::vector<int>& tris = s.tris();
    std::vector<Vector3> n(p.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const int a = tris[t], b = tris[t + 1], c = tris[t + 2];
        // Left unnormalised, so larger triangles weigh more.
        const Vector3 f = Vector3::Cross(p[b] - p[a], p[c] - p[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vector3& v : n) {
        v = v.normalized();
        if (v.z > 0) {
            // Only z is mirrored: (0.6, 0, 0.8) becomes (0.6, 0, -0.8).
            v.z = -v.z;
            v = v.normalized();
        }
    }
    return n;
}

std::vector<Vector2> LatticeReference::RefractionUvs(const LatticeSlime& s) {
    const std::vector<Vector3>& p = s.newPos();
    std::vector<Vector2> uv(p.size());
    const int width = s.columns();
    for (int y = 0; y < s.rows(); ++y)
        for (int x = 0; x < width; ++x) {
            const int i = x + y * width;
            // The first column has no left neighbour; i - 1 would belong to another row or precede
            // the array.
            const float cx = x != 0 ? (p[i].z - p[i - 1].z) * s.refractionLevel : 0.0f;
            const float cy = y != 0 ? (p[i].z - p[i - width].z) * s.refractionLevel : 0.0f;
            uv[i] = Vector2((p[i].x + s.xSize * 0.5f) / s.xSize - cx, (p[i].y + s.ySize * 0.5f) / s.ySize - cy);
        }
    return uv;
}

}  // namespace gloop
