// The lattice frame written point by point in its defining order, with no windows, lanes
// or fused passes: what the fast paths of LatticeSlime must reproduce bit for bit.
#pragma once

#include <algorithm>
#include <vector>

#include "lattice/lattice_slime.h"

namespace gloop::test {

/// Every interior point for every sample, rows and columns in the finger's direction.
inline void PlainPressFinger(LatticeSlime& s, const Finger& finger, Vector3 last, Vector3 current) {
    s.SwapBuffers();
    const Vector3 delta = current - last;
    const int n = LatticeSlime::FingerSampleCount(delta.magnitude());
    for (int k = 0; k < n; ++k) {
        const Vector3 f = last + delta * (static_cast<float>(k) / n);
        for (int r = 0; r < s.ymax - 2; ++r) {
            const int y = delta.y > 0 ? s.ymax - 2 - r : 1 + r;
            for (int c = 0; c < s.xmax - 2; ++c) {
                const int x = delta.x > 0 ? s.xmax - 2 - c : 1 + c;
                const int i = s.vi(x, y);
                s.CalculateFingerTouch(finger, i, (*s.prevPos)[i], f, delta);
            }
        }
    }
}

/// The centre-out visiting order of the constraint pass.
inline std::vector<int> CentreOutOrder(const LatticeSlime& s) {
    std::vector<int> order;
    for (int a = 0; a < s.ymax; ++a) {
        const int y = s.ymid - a >= 0 ? s.ymid - a : a;
        for (int b = 0; b < s.xmax; ++b) order.push_back(s.vi(s.xmid - b >= 0 ? s.xmid - b : b, y));
    }
    return order;
}

/// Swap, copy, integrate, then ApplyMaterialStretch point by point in `order`.
inline void PlainStepPhysics(LatticeSlime& s, const std::vector<int>& order) {
    s.SwapBuffers();
    *s.newPos = *s.prevPos;
    const float decay = s.currentPhysicsSpeed > 1.1f * s.physicsSpeed ? 0.3f : s.velocityDecay;
    const float c = s.currentPhysicsSpeed;
    s.physicsStrength = c * c * c * c;
    const float t = std::min(1.0f, 0.02f * (s.physicsSpeed * s.physicsSpeed));
    for (int i = 0; i < s.pointCount(); ++i) {
        VectorData& d = s.vecData[i];
        Vector3& p = (*s.newPos)[i];
        if (d.isCurrentlyFixed) {
            d.velocity = Vector3{};
            continue;
        }
        d.velocity = d.velocity * (1 - decay);
        const float z = Clamp(p.z + (s.origPos[i].z - p.z) * t + d.velocity.z, -6.0f, 6.0f);
        p = Vector3(p.x + d.velocity.x, p.y + d.velocity.y, z);
    }
    for (int i : order) s.ApplyMaterialStretch(i);
}

/// Normals as a general mesh recomputation makes them, then turned toward the camera.
inline std::vector<Vector3> PlainNormals(const LatticeSlime& s) {
    const std::vector<Vector3>& p = *s.newPos;
    std::vector<Vector3> n(p.size());
    for (size_t t = 0; t + 2 < s.tris.size(); t += 3) {
        const int a = s.tris[t], b = s.tris[t + 1], c = s.tris[t + 2];
        const Vector3 f = Vector3::Cross(p[b] - p[a], p[c] - p[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vector3& v : n) {
        v = v.normalized();
        if (v.z > 0) {
            v.z = -v.z;
            v = v.normalized();
        }
    }
    return n;
}

}  // namespace gloop::test
