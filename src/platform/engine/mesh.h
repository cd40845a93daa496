// Triangle meshes as flat arrays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace gloop {

struct Bounds {
    Vector3 center;
    Vector3 extents;  ///< half size
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    /// All triangles (indices into vertices, three per triangle) when there is one sub-mesh.
    std::vector<int> triangles;
    /// Extra index lists beyond the first, for meshes with several materials.
    std::vector<std::vector<int>> subMeshes;
    Bounds bounds;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    void Clear();
    /// Area-weighted vertex normals from the triangles; allocates nothing once sized.
    void RecalculateNormals();
    void RecalculateBounds();
    /// Hint that vertices change every frame (the renderer keeps a dynamic buffer).
    void MarkDynamic() { dynamic = true; }
    bool dynamic = false;

    /// Call after writing positions or normals: the renderer re-uploads that stream only.
    void MarkPositionsChanged() { ++positionsVersion; }
    /// Call after changing uv, colours, tangents or indices.
    void MarkAttributesChanged() { ++attributesVersion; }
    uint64_t positionsVersion = 1;
    uint64_t attributesVersion = 1;
};

/// Adds every triangle's unnormalised face normal, taken over `positions` (one per vertex,
/// e.g. a cloth's), to its corners in `normals` (sized like `positions`); triangles with an
/// index outside `positions` are skipped.
void AccumulateFaceNormals(const Mesh& mesh, const std::vector<Vector3>& positions, std::vector<Vector3>& normals);

}  // namespace gloop
