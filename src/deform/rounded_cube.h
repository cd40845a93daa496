// A rounded box mesh with three sub-meshes and colliders that follow its shape.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"
#include "platform/engine/physics.h"

namespace gloop {

class RoundedCube : public Behaviour {
public:
    int xSize = 4, ySize = 4, zSize = 4;  ///< grid cells per axis
    int roundness = 1;                    ///< rounding radius in cells
    std::shared_ptr<Mesh> mesh;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color32> cubeUV;  ///< grid coordinates of each vertex as bytes

    /// Vertex count of an x × y × z grid box: corners, edges and face interiors.
    static int VertexCount(int x, int y, int z);

    void Generate();
    void CreateVertices();
    void CreateTriangles();
    void CreateColliders();
    void SetVertex(int i, int x, int y, int z);
    static int SetQuad(std::vector<int>& triangles, int i, int v00, int v10, int v01, int v11);
    int CreateTopFace(std::vector<int>& triangles, int t);
    int CreateBottomFace(std::vector<int>& triangles, int t);
    void AddBoxCollider(float x, float y, float z);
    void AddCapsuleCollider(int direction, float x, float y, float z);

    void Awake() override { Generate(); }
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

private:
    int ringSize() const { return 2 * (xSize + zSize); }
    /// Index of the grid point (x, layer, z) on the top (layer ySize) or bottom (layer 0)
    /// face: the outer ring of that layer or the cap grid inside it.
    int CapVertex(bool top, int x, int z) const;
    std::vector<Ref<Collider>> colliders_;  // made by the last Generate, replaced by the next
};

}  // namespace gloop
