// Decorations on the level slime. A thousand copies follow their triangles every frame:
// as placements of one batch (what the game does; the renderer then draws one call per
// material), and, as the peer, as a thousand engine objects whose transforms are written
// (what one object per copy costs before any drawing). Each side is timed for the follow
// step alone and with the work that hands the copies to the renderer (the batch's mesh
// rebuild, or the draw list's walk over the objects). Last, the whole level frame with a
// circling finger, with no copies and with a thousand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lattice/child_slime.h"
#include "lattice/finger_script.h"
#include "lattice/game_manager.h"
#include "platform/backends/gl/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/engine/mesh_batch.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

constexpr int kCopies = 1000;
// 45 points a side: the default 41 has room for 993 copies, one short of a thousand.
constexpr int kSide = 45;

struct Level {
    GameObject* slime = nullptr;
    GameManager* gm = nullptr;
    Camera* camera = nullptr;
};

Level MakeLevel(int copies) {
    EngineConfig config;
    config.assetsRoot = std::string(GLOOP_SOURCE_DIR) + "/assets";
    Engine::Init(std::move(config));
    Level l;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = Vector3(0, 0, -17);
    l.camera = cam->AddComponent<Camera>();
    l.slime = GameObject::Create("Slime");
    l.slime->AddComponent<MeshFilter>();
    l.slime->AddComponent<MeshRenderer>()->SetSharedMaterial(Resources::Load<Material>("DefaultMaterials/LevelSlime"));
    GameObject::Create("SlimeMove")->transform()->SetParent(l.slime->transform(), false);
    GameObject::Create("Childrens")->transform()->SetParent(l.slime->transform(), false);
    l.gm = l.slime->AddComponent<GameManager>();
    l.gm->sheet.xmax = l.gm->sheet.ymax = kSide;
    l.gm->sheet.refractionLevel = 0.35f;
    l.gm->Init();
    if (copies > 0) {
        l.gm->OnLoadChildElements(1);  // glitter: a thousand flakes in six materials
        if (static_cast<int>(l.gm->childObjects.size()) != copies) return Level{};
    }
    return l;
}

// A pressed sheet, so that the copies have slopes to follow.
void Press(Level& l) {
    for (int i = 0; i < l.gm->sheet.pointCount(); ++i) {
        Vector3 p = l.gm->sheet.newPos()[i];
        p.z += 0.3f * std::sin(p.x * 1.3f) * std::cos(p.y * 0.9f);
        l.gm->sheet.SetPosition(i, p);
    }
}

void BM_DecorationsFollow_Batch(benchmark::State& state) {
    Level l = MakeLevel(kCopies);
    if (!l.gm) return state.SkipWithError("the kind did not place a thousand copies");
    Press(l);
    MeshBatch* batch = l.gm->decorationBatch.get();
    const bool handOver = state.range(0) != 0;
    for (auto _ : state) {
        l.gm->UpdateChildSlimes();
        if (handOver) batch->Flush();
        benchmark::DoNotOptimize(batch->position(0));
    }
    state.counters["copies"] = static_cast<double>(l.gm->childObjects.size());
    state.counters["drawItems"] = static_cast<double>(1 + batch->mesh()->subMeshes.size());
}

// The peer: the same copies, each its own object with a renderer, its transform written
// as the copy's world position and local rotation.
void BM_DecorationsFollow_Objects(benchmark::State& state) {
    Level l = MakeLevel(kCopies);
    if (!l.gm) return state.SkipWithError("the kind did not place a thousand copies");
    Press(l);
    std::vector<ChildSlime> copies = l.gm->childObjects;
    l.gm->ClearChildren();
    auto quad = l.gm->decorationBatch->sourceMesh();
    auto materials = l.gm->decorationBatch->GetComponent<MeshRenderer>()->sharedMaterials;
    Transform* parent = l.slime->transform()->GetChild(1);
    std::vector<Transform*> objects;
    for (size_t k = 0; k < copies.size(); ++k) {
        GameObject* go = GameObject::Create("Copy");
        go->transform()->SetParent(parent, false);
        go->AddComponent<MeshFilter>()->sharedMesh = quad;
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(materials[k % materials.size()]);
        objects.push_back(go->transform());
    }
    const bool handOver = state.range(0) != 0;
    std::vector<gl::DrawItem> items;
    for (auto _ : state) {
        const std::vector<Vector3>& v = l.gm->sheet.newPos();
        for (size_t k = 0; k < copies.size(); ++k) {
            const ChildSlime& c = copies[k];
            const Vector3 a = v[c.v], b = v[c.v + c.p2IndexDelta], d = v[c.v + c.p3IndexDelta];
            objects[k]->SetPosition(ChildSlime::Position(a, b, d, c.rPart1, c.rPart2, c.rPart3, c.zdelta));
            objects[k]->SetLocalEulerAngles(ChildSlime::Tilt(a, b, d, c.baseZRotation));
        }
        if (handOver) {
            gl::CollectDrawItems({0, 0, -17}, {0, 0, 1}, items);
            gl::SortDrawItems(items);
        }
        benchmark::DoNotOptimize(objects[0]->localPosition);
    }
    state.counters["copies"] = static_cast<double>(copies.size());
    state.counters["drawItems"] = static_cast<double>(handOver ? items.size() - 1 : copies.size());
}

// The whole level frame (fingers, sheet, copies, mesh), one finger circling.
void BM_LevelFrame(benchmark::State& state) {
    Level l = MakeLevel(static_cast<int>(state.range(0)));
    if (!l.gm) return state.SkipWithError("the kind did not place a thousand copies");
    const bench::FingerScript fingers(1);
    InputFrame input;
    input.fingers.emplace_back();
    int frame = 0;
    for (auto _ : state) {
        const Vector3 p = l.camera->WorldToScreenPoint(fingers.At(0, frame++));
        input.fingers[0].position = Vector2(p.x, p.y);
        Engine::Frame(input);
        input.fingers[0].phase = TouchPhase::Moved;
    }
    state.counters["copies"] = static_cast<double>(l.gm->childObjects.size());
}

BENCHMARK(BM_DecorationsFollow_Batch)->Arg(0)->Arg(1)->ArgName("handOver")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecorationsFollow_Objects)->Arg(0)->Arg(1)->ArgName("handOver")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(kCopies)->ArgName("copies")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloop

BENCHMARK_MAIN();
