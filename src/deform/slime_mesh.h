// A pointer-driven deformer for a plain mesh: vertices are pulled toward the pointer and
// creep back once it lets go.
#pragma once

#include <memory>
#include <vector>

#include "deform/mesh_vertex.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"

namespace gloop {

class SlimeMesh : public Behaviour {
public:
    float cursorRadius = 2;          ///< planar pull radius, mesh units
    float affectVertexDistance = 2;  ///< a pulled vertex creeps again beyond this distance
    float cursorForce = 1;           ///< depth of a pull
    float regenerateSpeed = 5;       ///< units per second, given to every vertex
    std::shared_ptr<Mesh> deformingMesh;
    std::vector<MeshVertex> vertices;

    void HandleInput();
    /// `point` in world space.
    void UpdateVerticesAroundPoint(Vector3 point);
    void RegenerateAllVertices();
    /// Writes the current positions into the mesh, then its bounds and normals.
    void RegenerateMesh();
    std::vector<Vector3> GetDisplacedVertices() const;

    void Start() override;
    void Update() override;
    void ReadFields(const Fields& f) override;
};

/// Builds per-vertex records for its mesh with a marker sphere on every vertex.
class MeshDeform : public Behaviour {
public:
    bool debug = true;  ///< markers visible
    float vertexPointRadius = 0.2f;
    float regenerateSpeed = 5;
    std::shared_ptr<Mesh> deformingMesh;
    std::vector<MeshVertex> vertices;

    void CreateVertexPoints();
    void HandleInput();

    void Start() override;
    void Update() override;
    void ReadFields(const Fields& f) override;
};

/// The mesh of the object's mesh filter as a private copy (the shared asset stays as it
/// is), with one record per vertex.
std::shared_ptr<Mesh> BuildVertexRecords(GameObject* object, float regenerateSpeed, std::vector<MeshVertex>& out);

}  // namespace gloop
