// One lattice frame as the benchmarks run it, fast and plain, and the check that the two
// agree bit for bit; shared by the Google Benchmark binary and the plain timing loop.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "finger_script.h"
#include "lattice/lattice_reference.h"
#include "lattice/lattice_slime.h"

namespace gloop::bench {

/// The sheet of the benchmarks: points x points over 10 x 10 units, refraction on.
inline LatticeSlime BenchSheet(int points) {
    LatticeSlime s;
    s.xmax = s.ymax = points;
    s.refractionLevel = 0.35f;
    s.BuildSheet();
    return s;
}

/// What a frame hands to the mesh.
struct MeshCopy {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
};

inline Finger HeldFinger() {
    Finger f;
    f.phase = TouchPhase::Moved;  // down now and in the last frame
    return f;
}

/// The game's frame: reset, finger pass, integration and constraints, normals (written into
/// the mesh with the copy of the shape and the refraction coordinates, in one pass), easing.
inline void FastFrame(LatticeSlime& s, const FingerScript& fingers, int frame, MeshCopy& mesh) {
    const Finger down = HeldFinger();
    s.ResetFixedFlags();
    for (int f = 0; f < fingers.fingers(); ++f) s.PressFinger(down, fingers.At(f, frame - 1), fingers.At(f, frame));
    s.StepPhysics();
    s.ComputeNormals(mesh.normals, mesh.vertices, mesh.uv);
    s.EasePhysicsSpeed(1 / 60.0f);
}

/// The same frame in the plain order.
inline void ReferenceFrame(LatticeSlime& s, const FingerScript& fingers, int frame, const std::vector<int>& order,
                           MeshCopy& mesh) {
    const Finger down = HeldFinger();
    s.ResetFixedFlags();
    for (int f = 0; f < fingers.fingers(); ++f)
        LatticeReference::PressFinger(s, down, fingers.At(f, frame - 1), fingers.At(f, frame));
    LatticeReference::StepPhysics(s, order);
    mesh.vertices = s.newPos();
    mesh.normals = LatticeReference::Normals(s);
    mesh.uv = LatticeReference::RefractionUvs(s);
    s.EasePhysicsSpeed(1 / 60.0f);
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

/// FNV-1a over the shape, the velocities and the fixed flags.
inline uint64_t StateHash(const LatticeSlime& s) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    };
    add(s.newPos().data(), s.newPos().size() * sizeof(Vector3));
    for (const VectorData& d : s.vecData()) {
        add(&d.velocity, sizeof d.velocity);
        add(&d.isCurrentlyFixed, 1);
    }
    return h;
}

/// Runs the fast and the plain frame side by side; empty when every frame gave the same
/// bits (shape, velocities, fixed flags, normals, texture coordinates), else what differed.
/// `hash` receives StateHash of the fast sheet after the last frame.
inline std::string CompareWithReference(int points, int fingerCount, int frames, uint64_t* hash = nullptr) {
    LatticeSlime fast = BenchSheet(points), plain = BenchSheet(points);
    const FingerScript fingers(fingerCount);
    const std::vector<int> order = LatticeReference::CentreOutOrder(plain);
    MeshCopy a, b;
    for (int k = 0; k < frames; ++k) {
        FastFrame(fast, fingers, k, a);
        ReferenceFrame(plain, fingers, k, order, b);
        if (StateHash(fast) != StateHash(plain) || !SameBits(a.vertices, b.vertices))
            return "frame " + std::to_string(k) + ": the shape or the velocities differ";
        if (!SameBits(a.normals, b.normals)) return "frame " + std::to_string(k) + ": the normals differ";
        if (!SameBits(a.uv, b.uv)) return "frame " + std::to_string(k) + ": the texture coordinates differ";
    }
    if (hash) *hash = StateHash(fast);
    return {};
}

}  // namespace gloop::bench
