/*
 * Deforms a mesh through per-vertex records instead of editing the mesh directly. At start the
 * filter's mesh is replaced by a private copy and a record is made for each vertex. While the
 * pointer is held, SlimeMesh pulls records near the hit point; records allowed to regenerate then
 * creep towards rest, and the result is written back to the mesh. A second component builds the
 * same records but only places marker spheres on them.
 */
#include "deform/slime_mesh.h"

#include <cmath>
#include <string>

#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

namespace {

// The pointer's ray hit a collider whose object carries a SlimeMesh (any one).
bool PointerHitsSlimeMesh(RaycastHit& hit) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    const Vector2 at = Input::pointer().position;
    if (!Physics::Raycast(camera->ScreenPointToRay({at.x, at.y, 0}), hit)) return false;
    return hit.collider && hit.collider->GetComponent<SlimeMesh>() != nullptr;
}

// A small UV sphere of radius 0.5 shared by all vertex markers.
std::shared_ptr<Mesh> MarkerSphere() {
    // The weak pointer keeps the sphere alive only while some marker uses it; after the last one
    // is gone, the next call builds a new one.
    static std::weak_ptr<Mesh> cached;
    if (auto m = cached.lock()) return m;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    const int rings = 6, segments = 8;
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * r / rings;
        // Running to segments inclusive repeats the first column at u = 1, so the texture seam has
        // its own vertices. A row therefore holds nine vertices, not eight.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * s / segments;
            const Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            mesh->vertices.push_back(n * 0.5f);
            mesh->normals.push_back(n);
            mesh->uv.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / rings});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a is a vertex in row r and b the one below it in the next row: for r = 1, s = 2 they
            // are 11 and 20.
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    mesh->RecalculateBounds();
    cached = mesh;
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> BuildVertexRecords(GameObject* object, float regenerateSpeed, std::vector<MeshVertex>& out) {
    out.clear();
    MeshFilter* filter = object->GetComponent<MeshFilter>();
    // On failure the list is already empty, so the callers' loops over vertices do nothing.
    if (!filter || !filter->sharedMesh) {
        Log::Warning("SlimeMesh: \"" + object->name + "\" has no mesh to deform");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>(*filter->sharedMesh);
    mesh->MarkDynamic();
    filter->sharedMesh = mesh;
    out.resize(mesh->vertices.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].index = static_cast<int>(i);
        out[i].originalPosition = mesh->vertices[i];
        out[i].workPosition = mesh->vertices[i];
        out[i].regenerationSpeed = regenerateSpeed;
    }
    return mesh;
}

void SlimeMesh::ReadFields(const Fields& f) {
    f.Get("cursorRadius", cursorRadius);
    f.Get("affectVertexDistance", affectVertexDistance);
    f.Get("cursorForce", cursorForce);
    f.Get("regenerateSpeed", regenerateSpeed);
}

void SlimeMesh::Start() { deformingMesh = BuildVertexRecords(gameObject(), regenerateSpeed, vertices); }

void SlimeMesh::Update() {
    // While the pointer is held but misses the slime, no flags change, and vertices pulled earlier
    // stay where they are until release.
    if (Input::pointer().held) HandleInput();
    else RegenerateAllVertices();
    const float now = Time::realtimeSinceStartup();
    for (MeshVertex& v : vertices) {
        // A delayed switch is applied before the flag is tested, so a vertex that has just become
        // due starts creeping in this same frame.
        v.ApplyDelayed(now);
        if (v.CanRegenerate()) v.RegenerateVertex();
    }
    RegenerateMesh();
}

void SlimeMesh::HandleInput() {
    RaycastHit hit;
    if (PointerHitsSlimeMesh(hit)) UpdateVerticesAroundPoint(hit.point);
}

void SlimeMesh::UpdateVerticesAroundPoint(Vector3 point) {
    // Records are kept in mesh space, so the world hit point has to be converted before any
    // distance is compared.
    const Vector3 p = transform()->InverseTransformPoint(point);
    for (MeshVertex& v : vertices) {
        // Capture uses planar distance and release full distance, so a vertex that meets neither
        // condition keeps its flag and holds its place.
        if (v.InCursorDistance(p, cursorRadius)) {
            // Head for the rest position shifted toward the pointer and into the depth.
            const Vector3 d = (p - v.CurrentPosition()).normalized() * cursorRadius;
            // The gap's own depth is dropped in favour of cursorForce. With radius 2 and force 1,
            // a gap of (0.9, 0, 1.2) normalizes to (0.6, 0, 0.8), scales to (1.2, 0, 1.6) and
            // gives the offset (1.2, 0, 1).
            v.UpdateVertex({d.x, d.y, cursorForce});
            // Without this the creep step later in Update would take back part of the pull in the
            // same frame.
            v.SetRegenerate(false);
        } else if (!v.CanRegenerate() && Vector3::Distance(p, v.CurrentPosition()) > affectVertexDistance) {
            v.SetRegenerate(true);
        }
    }
}

void SlimeMesh::RegenerateAllVertices() {
    // SetRegenerate also cancels a pending delayed switch, so none can freeze a vertex again after
    // release.
    for (MeshVertex& v : vertices) v.SetRegenerate(true);
}

void SlimeMesh::RegenerateMesh() {
    // The records and the mesh are matched by index, so a missing mesh or a different vertex count
    // skips the write.
    if (!deformingMesh || deformingMesh->vertices.size() != vertices.size()) return;
    for (size_t i = 0; i < vertices.size(); ++i) deformingMesh->vertices[i] = vertices[i].workPosition;
    // Bounds and normals derive from positions, so they are recomputed only after the whole copy.
    deformingMesh->RecalculateBounds();
    deformingMesh->RecalculateNormals();
    deformingMesh->MarkPositionsChanged();
}

std::vector<Vector3> SlimeMesh::GetDisplacedVertices() const {
    std::vector<Vector3> out(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) out[i] = vertices[i].workPosition;
    return out;
}

void MeshDeform::ReadFields(const Fields& f) {
    f.Get("debug", debug);
    f.Get("vertexPointRadius", vertexPointRadius);
    f.Get("regenerateSpeed", regenerateSpeed);
}

void MeshDeform::Start() {
    deformingMesh = BuildVertexRecords(gameObject(), regenerateSpeed, vertices);
    // Markers are made from the records, so this has to follow BuildVertexRecords.
    CreateVertexPoints();
}

void MeshDeform::CreateVertexPoints() {
    auto sphere = MarkerSphere();
    for (MeshVertex& v : vertices) {
        GameObject* marker = GameObject::Create("VertexPoint" + std::to_string(v.index));
        marker->transform()->SetParent(transform(), false);
        // The shared sphere has radius 0.5, so the scale equals the marker's diameter in the
        // parent's units: 0.2 gives a ball 0.2 across.
        marker->transform()->localScale = Vector3::one() * vertexPointRadius;
        marker->transform()->localPosition = v.originalPosition;
        marker->AddComponent<MeshFilter>()->sharedMesh = sphere;
        marker->AddComponent<MeshRenderer>()->SetEnabled(debug);
        v.selfObject = marker;
    }
}

void MeshDeform::Update() {
    if (Input::pointer().held) HandleInput();
}

void MeshDeform::HandleInput() {
    // Looks the slime up and stops there: this component only shows the vertices.
    RaycastHit hit;
    PointerHitsSlimeMesh(hit);
}

}  // namespace gloop
