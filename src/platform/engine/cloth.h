// Stand-in for a cloth simulation: vertices follow the skinned mesh within their limits.
#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

struct ClothSkinningCoefficient {
    float maxDistance = 0;  ///< 0 pins the vertex to its skinned position
    float collisionSphereDistance = 0;
};

/// Sits beside a SkinnedMeshRenderer. After the late steps the engine moves each simulated
/// vertex toward the renderer's mesh vertex: a vertex with maxDistance 0 lands exactly on
/// it, others follow with a lag but never farther than maxDistance away.
class Cloth : public Behaviour {
public:
    std::vector<ClothSkinningCoefficient> coefficients;
    /// Simulated positions in the renderer's mesh space, one per mesh vertex.
    std::vector<Vector3> vertices;
    /// How much of the remaining gap a free vertex closes per second, 0..1 per 1/60 s.
    float stiffness = 0.5f;

    /// Runs once per frame after the late steps.
    void Simulate(float dt);
    void OnEnable() override;
    void ReadFields(const Fields& f) override;
};

}  // namespace gloop
