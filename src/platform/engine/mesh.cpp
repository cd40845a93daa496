// Normals and bounds recomputed from the flat arrays.
#include "platform/engine/mesh.h"

namespace gloop {

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    tangents.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    subMeshes.clear();
    bounds = {};
    MarkPositionsChanged();
    MarkAttributesChanged();
}

namespace {
void AccumulateIndexList(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                         std::vector<Vector3>& normals) {
    const size_t n = vertices.size();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // A damaged index list must not write outside the arrays; such triangles are skipped.
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
            static_cast<size_t>(c) >= n)
            continue;
        // The cross product's length is twice the triangle's area, which gives the area
        // weighting for free.
        const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
}
}  // namespace

void AccumulateFaceNormals(const Mesh& mesh, const std::vector<Vector3>& positions, std::vector<Vector3>& normals) {
    AccumulateIndexList(positions, mesh.triangles, normals);
    for (const auto& sub : mesh.subMeshes) AccumulateIndexList(positions, sub, normals);
}

void Mesh::RecalculateNormals() {
    // resize keeps the capacity, so a mesh rewritten every frame allocates only once.
    normals.resize(vertices.size());
    for (Vector3& nrm : normals) nrm = Vector3::zero();
    AccumulateFaceNormals(*this, vertices, normals);
    for (Vector3& nrm : normals) {
        const float m = nrm.magnitude();
        nrm = m > 0 ? nrm / m : Vector3::zero();
    }
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

}  // namespace gloop
