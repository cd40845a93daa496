/*
 * Builds the slime's deformable mesh from a preset and starts its cloth and deformer. Generate
 * places the object, copies the mesh, passes it to the renderer, deformer and cloth, and leaves
 * both simulations off. ClothActivate_Cor turns them on together after two frame ends, started
 * either automatically or by a caller.
 */
#include "deform/grid.h"

#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "platform/engine/cloth.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"

namespace gloop {

Grid* Grid::Instance = nullptr;

void Grid::Awake() {
    Instance = this;
    smr = GetComponent<SkinnedMeshRenderer>();
    cloth = GetComponent<Cloth>();
    meshDeformer = GetComponent<MeshDeformer>();
}

void Grid::Start() {
    if (autoActivate) ClothActivate_Cor();
}

void Grid::OnDestroy() {
    // Cleared only if it still points here, so destroying an older Grid does not drop a newer one.
    if (Instance == this) Instance = nullptr;
}

void Grid::ReadFields(const Fields& f) {
    f.Get("activateOnStart", autoActivate);  // the first spelling, kept for scenes that use it
    f.Get("autoActivate", autoActivate);
}

void Grid::Generate(const MeshSettings& m) {
    Transform* t = transform();
    t->SetPosition(m.tr_position);
    t->SetRotation(m.tr_rotation);
    t->localScale = m.tr_scale;

    // A fresh mesh every time: the preset's asset stays untouched while the copy deforms.
    auto mesh = std::make_shared<Mesh>();
    // Normals are not copied but recalculated below. Without a preset mesh, the empty one still
    // goes through the remaining steps.
    if (m.mesh) {
        mesh->name = m.mesh->name;
        mesh->vertices = m.mesh->vertices;
        mesh->uv = m.mesh->uv;
        mesh->tangents = m.mesh->tangents;
        mesh->triangles = m.mesh->triangles;
    } else {
        Log::Warning("Grid: mesh preset \"" + m.name + "\" has no mesh");
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();

    MeshDeformer* deformer = meshDeformer.get();
    if (deformer) {
        deformer->isVertexBorder = m.isVertexBorder;
        // Both tables are replaced together if either has data; if both are empty, the deformer
        // keeps what it has.
        if (!m.vertexNeighbors.empty() || !m.vertexNeighbors_2.empty()) {
            deformer->vertexNeighbors = m.vertexNeighbors;
            deformer->vertexNeighbors_2 = m.vertexNeighbors_2;
        }
    }
    // The renderer gets the new mesh before Init, whose rebuilt tables depend on the new vertex
    // count.
    if (SkinnedMeshRenderer* r = smr.get()) r->sharedMesh = mesh;
    else Log::Warning("Grid: the slime object has no skinned mesh renderer");
    if (deformer) deformer->Init();  // also rebuilds the ring tables for the new vertex count
    if (Cloth* c = cloth.get()) {
        // The cloth receives the preset's coefficients along with the copied vertices, then stays
        // off until the routine enables it.
        c->SetEnabled(true);
        c->coefficients = m.csc;
        c->vertices = mesh->vertices;
        c->SetEnabled(false);
    }
    if (deformer) deformer->SetEnabled(false);
    AddBoxCollider(m.boxColliderCenter, m.boxColliderSize);
    // Without autoActivate, both components stay off until ClothActivate_Cor is called.
    if (autoActivate) ClothActivate_Cor();
}

void Grid::AddBoxCollider(Vector3 center, Vector3 size) {
    // An existing collider is reused, so repeated Generate calls resize one box instead of adding
    // more.
    BoxCollider* box = GetComponent<BoxCollider>();
    if (!box) box = gameObject()->AddComponent<BoxCollider>();
    box->center = center;
    box->size = size;
}

RoutineId Grid::ClothActivate_Cor() {
    return StartRoutine(this, Steps({
                                  [] { return Wait::EndOfFrame(); },
                                  [] { return Wait::EndOfFrame(); },
                                  [this] {
                                      // The references are looked up when this step runs, because
                                      // a component may have gone during the two waits.
                                      if (Cloth* c = cloth.get()) c->SetEnabled(true);
                                      if (MeshDeformer* d = meshDeformer.get()) d->SetEnabled(true);
                                      return Wait::Done();
                                  },
                              }));
}

}  // namespace gloop
