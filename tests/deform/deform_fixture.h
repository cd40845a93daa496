// A small slime world for the deformer tests: a flat square grid mesh with a pinned outer
// ring on an object placed at the origin, so world, mesh and planar coordinates agree.
#pragma once

#include <memory>
#include <vector>

#include "common/engine_fixture.h"
#include "deform/additional_settings.h"
#include "deform/mesh_deformer.h"
#include "platform/engine/input.h"
#include "platform/engine/render.h"

namespace gloop::test {

/// A (cells + 1)² grid of spacing 1 centred on the origin, z 0, wound toward -z.
std::shared_ptr<Mesh> GridMesh(int cells);

/// First-ring neighbours (edge sharing) and the next ring out, computed from the triangles.
void GridRings(const Mesh& mesh, std::vector<VertexNeighbors>& ring1, std::vector<VertexNeighbors>& ring2);

struct Contact {
    int finger;
    Vector3 point;  ///< world
};

class DeformerTest : public EngineTest {
protected:
    void SetUp() override;

    /// Builds the slime with a (cells + 1)² grid; the border ring is pinned.
    void MakeSlime(int cells = 8);
    int VertexAt(int x, int y) const { return (y + cells_ / 2) * (cells_ + 1) + (x + cells_ / 2); }
    /// One frame of the deformer: frame step with these fingers down, the contacts, late step.
    void Step(const std::vector<Contact>& contacts);
    /// The same with touching fingers listed separately (a finger may touch without contact).
    void Step(const std::vector<int>& down, const std::vector<Contact>& contacts);
    AdditionalSettings* AddEffects();

    GameObject* slime_ = nullptr;
    MeshDeformer* d_ = nullptr;
    int cells_ = 8;
};

}  // namespace gloop::test
