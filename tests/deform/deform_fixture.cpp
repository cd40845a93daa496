/*
 * Builds a flat square grid as a slime and drives its MeshDeformer by hand, so tests work on a
 * mesh whose border and neighbours are known. SetUp comes first, then MakeSlime, then Step once
 * for each simulated frame. Step and AddEffects both use the deformer that MakeSlime keeps in d_.
 */
#include "deform/deform_fixture.h"

#include "platform/engine/engine.h"
#include "platform/engine/time.h"

namespace gloop::test {

std::shared_ptr<Mesh> GridMesh(int cells) {
    auto mesh = std::make_shared<Mesh>();
    const int row = cells + 1;
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x) {
            // Vertices are one unit apart and centred on the origin: with 2 cells, x runs from -1
            // to 1.
            mesh->vertices.push_back({x - cells * 0.5f, y - cells * 0.5f, 0});
            mesh->uv.push_back({static_cast<float>(x) / cells, static_cast<float>(y) / cells});
        }
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * row + x;
            // With 2 cells a row has 3 vertices, so the first cell gives 0, 3, 1 and 1, 3, 4, both
            // wound the same way.
            mesh->triangles.insert(mesh->triangles.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
        }
    return mesh;
}

void GridRings(const Mesh& mesh, std::vector<VertexNeighbors>& ring1, std::vector<VertexNeighbors>& ring2) {
    ComputeNeighborRings(mesh, ring1, ring2);
}

void DeformerTest::SetUp() {
    EngineTest::SetUp();
    Engine::Frames(1);  // a frame time of 1/60 s for the direct calls below
}

void DeformerTest::MakeSlime(int cells) {
    cells_ = cells;
    slime_ = GameObject::Create("Slime");
    auto* smr = slime_->AddComponent<SkinnedMeshRenderer>();
    smr->sharedMesh = GridMesh(cells);
    d_ = slime_->AddComponent<MeshDeformer>();
    const int row = cells + 1;
    d_->isVertexBorder = std::make_shared<BoolArray>(row * row, 0);
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x)
            if (x == 0 || y == 0 || x == cells || y == cells) (*d_->isVertexBorder)[y * row + x] = 1;
    std::vector<VertexNeighbors> r1, r2;
    GridRings(*smr->sharedMesh, r1, r2);
    d_->vertexNeighbors = r1;
    d_->vertexNeighbors_2 = r2;
    d_->isActiveMove = true;
    // Init comes last, once the mesh, border and neighbour rings are in place.
    d_->Init();
}

void DeformerTest::Step(const std::vector<Contact>& contacts) {
    std::vector<int> down;
    for (const Contact& c : contacts) down.push_back(c.finger);
    Step(down, contacts);
}

void DeformerTest::Step(const std::vector<int>& down, const std::vector<Contact>& contacts) {
    InputFrame frame;
    for (int f : down) {
        Finger t;
        t.id = f;
        t.phase = TouchPhase::Stationary;
        frame.fingers.push_back(t);
    }
    Input::SetFrame(frame);
    // Forces go in between Update and LateUpdate. Fingers in down without a contact are held but
    // push nothing.
    d_->Update();
    for (const Contact& c : contacts) d_->AddDeformingForce(c.point, c.finger);
    d_->LateUpdate();
}

AdditionalSettings* DeformerTest::AddEffects() {
    auto* a = GameObject::Create("Effects")->AddComponent<AdditionalSettings>();
    d_->adds = a;
    return a;
}

}  // namespace gloop::test
