/*
 * Builds a box mesh with rounded edges and a set of box and capsule colliders approximating the
 * same shape. Generation runs in a fixed order: vertices first, then triangles, then colliders.
 * The triangle code finds vertices purely by their index, so it depends on the exact order in
 * which they were written: closed rings layer by layer from the bottom up, then the inside of the
 * top face, then the inside of the bottom face.
 */
#include "deform/rounded_cube.h"

#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

int RoundedCube::VertexCount(int x, int y, int z) {
    // Eight corners, the inner points of four parallel edges per axis, and the inner points of two
    // opposite faces per pair of axes. For 4 × 4 × 4 that is 8 + 36 + 54 = 98, the same as five
    // rings of 16 plus two caps of 9.
    return 8 + 4 * (x + y + z - 3) + 2 * ((x - 1) * (y - 1) + (x - 1) * (z - 1) + (y - 1) * (z - 1));
}

void RoundedCube::ReadFields(const Fields& f) {
    f.Get("xSize", xSize);
    f.Get("ySize", ySize);
    f.Get("zSize", zSize);
    f.Get("roundness", roundness);
}

void RoundedCube::DumpFields(DumpWriter& out) const { out.Set("vertexCount", static_cast<int>(vertices.size())); }

void RoundedCube::Generate() {
    // A rejected size returns before anything is touched, so an earlier mesh and its colliders
    // stay in place.
    if (xSize < 1 || ySize < 1 || zSize < 1) {
        Log::Warning("RoundedCube: sizes must be at least 1; no mesh generated");
        return;
    }
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
    mesh = std::make_shared<Mesh>();
    mesh->name = "Procedural Cube";
    // The filter shares the mesh while it is still empty; the steps below fill that same object.
    filter->sharedMesh = mesh;
    CreateVertices();
    CreateTriangles();
    CreateColliders();
}

void RoundedCube::CreateVertices() {
    const int count = VertexCount(xSize, ySize, zSize);
    vertices.assign(count, Vector3{});
    normals.assign(count, Vector3{});
    cubeUV.assign(count, Color32{});
    int v = 0;
    // Each layer walks once around the box: x up, z up, x down, z down. The start and end values
    // skip corners already written, so a 4 × 4 layer gives 5 + 4 + 4 + 3 = 16 vertices, which is
    // ringSize().
    for (int y = 0; y <= ySize; ++y) {
        for (int x = 0; x <= xSize; ++x) SetVertex(v++, x, y, 0);
        for (int z = 1; z <= zSize; ++z) SetVertex(v++, xSize, y, z);
        for (int x = xSize - 1; x >= 0; --x) SetVertex(v++, x, y, zSize);
        for (int z = zSize - 1; z > 0; --z) SetVertex(v++, 0, y, z);
    }
    // The top cap comes before the bottom one; CapVertex computes its start offsets from this
    // order.
    for (int cap = 0; cap < 2; ++cap) {
        const int y = cap == 0 ? ySize : 0;
        for (int z = 1; z < zSize; ++z)
            for (int x = 1; x < xSize; ++x) SetVertex(v++, x, y, z);
    }
    mesh->vertices = vertices;
    mesh->normals = normals;
    mesh->colors.resize(count);
    for (int i = 0; i < count; ++i) mesh->colors[i] = cubeUV[i].ToColor();
}

void RoundedCube::SetVertex(int i, int x, int y, int z) {
    const Vector3 point(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    const float r = static_cast<float>(roundness);
    // Clamping finds the nearest point of a box shrunk by the roundness, and the vertex is then
    // set one radius away from it. With size 4 and roundness 1, corner (0, 0, 0) has inner point
    // (1, 1, 1) and lands near (0.42, 0.42, 0.42), while (2, 2, 0) has inner point (2, 2, 1) and
    // stays put.
    const Vector3 inner(Clamp(point.x, r, xSize - r), Clamp(point.y, r, ySize - r), Clamp(point.z, r, zSize - r));
    // With roundness 0 the point is its own inner point: the normal is the zero vector.
    normals[i] = (point - inner).normalized();
    vertices[i] = inner + normals[i] * r;
    // A byte holds grid coordinates exactly up to 255.
    cubeUV[i] = Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(z), 0);
}

int RoundedCube::SetQuad(std::vector<int>& t, int i, int v00, int v10, int v01, int v11) {
    // Writes the triangles v00, v01, v10 and v10, v01, v11, which share a diagonal. The list must
    // already have room for six entries at i; the return value is the next free position.
    t[i] = v00;
    t[i + 1] = t[i + 4] = v01;
    t[i + 2] = t[i + 3] = v10;
    t[i + 5] = v11;
    return i + 6;
}

void RoundedCube::CreateTriangles() {
    // Twelve indices per cell: two opposite faces, each with two triangles of three corners.
    std::vector<int> trianglesZ(static_cast<size_t>(xSize * ySize) * 12);
    std::vector<int> trianglesX(static_cast<size_t>(ySize * zSize) * 12);
    std::vector<int> trianglesY(static_cast<size_t>(xSize * zSize) * 12);
    const int ring = ringSize();
    int tZ = 0, tX = 0, tY = 0, v = 0;
    // The inner loops advance v by one less than a ring, leaving it on the ring's last vertex for
    // the closing quad; the outer ++v then steps onto the next layer.
    for (int y = 0; y < ySize; ++y, ++v) {
        // One ring: front (z faces), right (x), back (z), left (x); the last cell closes
        // back onto the ring's first vertex.
        for (int q = 0; q < xSize; ++q, ++v) tZ = SetQuad(trianglesZ, tZ, v, v + 1, v + ring, v + ring + 1);
        for (int q = 0; q < zSize; ++q, ++v) tX = SetQuad(trianglesX, tX, v, v + 1, v + ring, v + ring + 1);
        for (int q = 0; q < xSize; ++q, ++v) tZ = SetQuad(trianglesZ, tZ, v, v + 1, v + ring, v + ring + 1);
        for (int q = 0; q < zSize - 1; ++q, ++v) tX = SetQuad(trianglesX, tX, v, v + 1, v + ring, v + ring + 1);
        // With a ring of 16 and v = 15, the corners are 15, 0, 31 and 16, so the right-hand side
        // wraps to the start of both layers.
        tX = SetQuad(trianglesX, tX, v, v - ring + 1, v + ring, v + 1);
    }
    tY = CreateTopFace(trianglesY, tY);
    CreateBottomFace(trianglesY, tY);
    mesh->triangles = std::move(trianglesZ);
    mesh->subMeshes = {std::move(trianglesX), std::move(trianglesY)};
    mesh->RecalculateBounds();
}

int RoundedCube::CapVertex(bool top, int x, int z) const {
    const int ring = ringSize();
    const int base = top ? ySize * ring : 0;
    // Edge cells resolve to ring vertices, following the walk in CreateVertices. Testing z == 0
    // first matters for (0, 0), where the x == 0 formula would give an index one past the ring.
    if (z == 0) return base + x;
    if (x == xSize) return base + xSize + z;
    if (z == zSize) return base + 2 * xSize + zSize - x;
    if (x == 0) return base + ring - z;
    const int capSize = (xSize - 1) * (zSize - 1);
    // For 4 × 4 × 4 the rings take indices 0 to 79, the top cap starts at 80 and the bottom cap at
    // 89.
    const int capStart = (ySize + 1) * ring + (top ? 0 : capSize);
    return capStart + (z - 1) * (xSize - 1) + (x - 1);
}

// Both caps are tiled cell by cell over the grid (x, z); cells at the edge join the layer's
// outer ring, inner cells the cap grid. Corner order decides the facing: up for the top,
// down for the bottom.
int RoundedCube::CreateTopFace(std::vector<int>& t, int i) {
    for (int z = 0; z < zSize; ++z)
        for (int x = 0; x < xSize; ++x)
            i = SetQuad(t, i, CapVertex(true, x, z), CapVertex(true, x + 1, z), CapVertex(true, x, z + 1),
                        CapVertex(true, x + 1, z + 1));
    return i;
}

int RoundedCube::CreateBottomFace(std::vector<int>& t, int i) {
    for (int z = 0; z < zSize; ++z)
        for (int x = 0; x < xSize; ++x)
            i = SetQuad(t, i, CapVertex(false, x, z), CapVertex(false, x, z + 1), CapVertex(false, x + 1, z),
                        CapVertex(false, x + 1, z + 1));
    return i;
}

void RoundedCube::CreateColliders() {
    // Colliders from the previous run go first, so regenerating does not pile up a second set on
    // the object.
    for (auto& c : colliders_)
        if (c) DestroyImmediate(c.get());
    colliders_.clear();
    const float r = static_cast<float>(roundness);
    // Each box spans the full size along one axis and is shortened by the radius at both ends of
    // the other two. Together they cover the flat faces and leave the rounded edges to the
    // capsules.
    AddBoxCollider(static_cast<float>(xSize), ySize - 2 * r, zSize - 2 * r);
    AddBoxCollider(xSize - 2 * r, static_cast<float>(ySize), zSize - 2 * r);
    AddBoxCollider(xSize - 2 * r, ySize - 2 * r, static_cast<float>(zSize));
    const Vector3 min(r, r, r);
    const Vector3 half(xSize * 0.5f, ySize * 0.5f, zSize * 0.5f);
    const Vector3 max = Vector3(static_cast<float>(xSize), static_cast<float>(ySize), static_cast<float>(zSize)) - min;
    // One capsule per box edge, four along each axis, with its centre line one radius in from the
    // two faces that meet there.
    AddCapsuleCollider(0, half.x, min.y, min.z);
    AddCapsuleCollider(0, half.x, min.y, max.z);
    AddCapsuleCollider(0, half.x, max.y, min.z);
    AddCapsuleCollider(0, half.x, max.y, max.z);
    AddCapsuleCollider(1, min.x, half.y, min.z);
    AddCapsuleCollider(1, min.x, half.y, max.z);
    AddCapsuleCollider(1, max.x, half.y, min.z);
    AddCapsuleCollider(1, max.x, half.y, max.z);
    AddCapsuleCollider(2, min.x, min.y, half.z);
    AddCapsuleCollider(2, min.x, max.y, half.z);
    AddCapsuleCollider(2, max.x, min.y, half.z);
    AddCapsuleCollider(2, max.x, max.y, half.z);
}

void RoundedCube::AddBoxCollider(float x, float y, float z) {
    BoxCollider* box = gameObject()->AddComponent<BoxCollider>();
    box->size = Vector3(x, y, z);
    box->center = Vector3(xSize * 0.5f, ySize * 0.5f, zSize * 0.5f);
    colliders_.push_back(box);
}

void RoundedCube::AddCapsuleCollider(int direction, float x, float y, float z) {
    CapsuleCollider* c = gameObject()->AddComponent<CapsuleCollider>();
    c->center = Vector3(x, y, z);
    c->direction = direction;
    c->radius = static_cast<float>(roundness);
    // Along its own axis the centre is half the box size, so doubling it gives the full side:
    // centre 2, height 4 for a size of 4.
    c->height = c->center[direction] * 2;
    colliders_.push_back(c);
}

}  // namespace gloop
