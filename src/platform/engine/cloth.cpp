// The cloth stand-in: each simulated vertex chases its skinned position within its limit.
#include "platform/engine/cloth.h"

#include <nlohmann/json.hpp>

#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

void Cloth::OnEnable() {
    // A re-enabled cloth starts again from the skinned pose, not from where it stopped.
    vertices.clear();
}

void Cloth::Simulate(float dt) {
    if (!isActiveAndEnabled()) return;
    const auto* smr = GetComponent<SkinnedMeshRenderer>();
    const Mesh* mesh = smr ? smr->sharedMesh.get() : nullptr;
    if (!mesh) return;
    const std::vector<Vector3>& skinned = mesh->vertices;
    const size_t n = skinned.size();
    if (vertices.size() != n) {
        vertices = skinned;  // first frame or a rebuilt mesh: start on the skinned pose
        return;
    }
    // stiffness is the share of the gap closed per 1/60 s; over dt that compounds to
    // 1 - (1 - stiffness)^(60 dt), so the lag does not depend on the frame rate.
    const float k = Clamp01(stiffness);
    const float follow = dt > 0 ? 1.0f - std::pow(1.0f - k, dt * 60.0f) : 0.0f;
    const size_t withCoefficients = std::min(n, coefficients.size());
    for (size_t i = 0; i < n; ++i) {
        const Vector3 target = skinned[i];
        // Vertices without a coefficient are treated as pinned: the safe reading of a list
        // that is shorter than the mesh.
        const float maxDistance = i < withCoefficients ? coefficients[i].maxDistance : 0.0f;
        if (!(maxDistance > 0)) {
            vertices[i] = target;
            continue;
        }
        Vector3 p = vertices[i] + (target - vertices[i]) * follow;
        const Vector3 gap = p - target;
        const float d2 = gap.sqrMagnitude();
        if (d2 > maxDistance * maxDistance) p = target + gap * (maxDistance / std::sqrt(d2));
        vertices[i] = p;
    }
    // collisionSphereDistance is kept for callers that read it back; this stand-in has no
    // collision spheres to honour it against.
}

void Cloth::ReadFields(const Fields& f) {
    f.Get("stiffness", stiffness);
    // "coefficients": [[maxDistance, collisionSphereDistance], ...]
    const nlohmann::json& j = f.json();
    auto it = j.find("coefficients");
    if (it == j.end() || !it->is_array()) return;
    coefficients.clear();
    coefficients.reserve(it->size());
    for (const auto& pair : *it) {
        ClothSkinningCoefficient c;
        if (pair.is_array() && !pair.empty() && pair[0].is_number()) c.maxDistance = pair[0].get<float>();
        if (pair.is_array() && pair.size() > 1 && pair[1].is_number()) c.collisionSphereDistance = pair[1].get<float>();
        coefficients.push_back(c);
    }
}

}  // namespace gloop
