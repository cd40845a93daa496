// The slime's per-frame simulation on the shipped meshes with four kneading fingers: the
// deformer alone, the deformer and the cloth stage, and those two plus the drawn surface's
// normals (the frame's whole simulation budget), beside the cloth's limit reference (the
// same arithmetic as Jacobi passes over struct-of-arrays data, written for speed only).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "limit_cloth.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace {

using namespace gloop;

constexpr int kFingers = 4;
constexpr float kClothDistance = 3.0f;  // the plain preset's: 1.5 × √followFinger
// The benchmark argument indexes this list, so the count in Shapes below must match its length.
const char* const kShapes[] = {"Blob", "Oval", "Pad", "Dome", "Canvas"};

struct Shape {
    std::string name;
    MeshSettings preset;
    float press = 0;  // mesh z of a finger's contact point
};

// Starts the engine and loads every preset once. A shape whose text is missing is still pushed, so
// the indexes stay in step with kShapes and a benchmark can skip it by its null mesh.
struct World {
    World() {
        Log::SetEcho(false);
        EngineConfig config;
        config.assetsRoot = std::string(GLOOP_SOURCE_DIR) + "/assets";
        Engine::Init(std::move(config));
        Engine::Frames(1);  // frame time 1/60 s from here on
        for (const char* n : kShapes) {
            Shape s;
            s.name = n;
            auto text = Resources::Load<TextAsset>(std::string("SlimeMeshes/") + n + "Preset");
            if (text) s.preset = ReadMeshSettings(nlohmann::json::parse(text->text), n);
            // The collider's top face less the contact's lift toward the camera.
            s.press = s.preset.boxColliderCenter.z - 0.5f * s.preset.boxColliderSize.z - 0.1f;
            shapes.push_back(std::move(s));
        }
    }
    // Filled only in the constructor, so the references the benchmarks hold into it stay valid.
    std::vector<Shape> shapes;
};

// Built on the first call, inside a running benchmark, and shared by the later ones.
World& TheWorld() {
    static World w;
    return w;
}

// Finger f's contact in frame k: four fingers kneading circles of 0.8 over the slime.
Vector3 Contact(const Shape& s, int f, int k) {
    // Fingers 0 to 3 circle (-1,-1), (1,-1), (-1,1) and (1,1). A finger 4 would land on finger 2's
    // centre.
    const float cx = (f % 2 ? 1.0f : -1.0f), cy = (f / 2 ? 1.0f : -1.0f);
    // 0.12 radians a frame makes a full circle in about 52 frames; adding f keeps the fingers out
    // of phase.
    const float a = 0.12f * k + f;
    return {cx + 0.8f * std::cos(a), cy + 0.8f * std::sin(a), s.press};
}

// One slime built as a game object. The raw pointers belong to `go` and end with it, so a copy of
// this struct would destroy the same object twice. A frame runs DeformerFrame, then the cloth's
// Simulate, then Normals, each reading what the one before it left.
struct Slime {
    GameObject* go = nullptr;
    MeshDeformer* deformer = nullptr;
    Cloth* cloth = nullptr;
    std::vector<Vector3> normals;

    explicit Slime(const Shape& s) {
        go = GameObject::Create("Slime");
        // A mesh of its own, so that nothing written to it reaches the preset, which later runs
        // and MakeLimit read as the rest shape.
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = s.preset.mesh->vertices;
        mesh->triangles = s.preset.mesh->triangles;
        go->AddComponent<SkinnedMeshRenderer>()->sharedMesh = mesh;
        deformer = go->AddComponent<MeshDeformer>();
        deformer->isVertexBorder = s.preset.isVertexBorder;
        deformer->vertexNeighbors = s.preset.vertexNeighbors;
        deformer->vertexNeighbors_2 = s.preset.vertexNeighbors_2;
        deformer->sqrMagn_FingerRadius = 0.64f;  // as the scenes author it
        deformer->isActiveMove = true;
        deformer->Init();
        cloth = go->AddComponent<Cloth>();
        const size_t n = mesh->vertices.size();
        cloth->coefficients.resize(n);
        // The authored distance serves only as a switch: 0 stays 0 and pins the vertex, while
        // anything else, 0.5 say, becomes 3.
        for (size_t i = 0; i < n; ++i)
            cloth->coefficients[i] = {s.preset.cloth_maxDistance[i] != 0 ? kClothDistance : 0.0f,
                                      s.preset.cloth_collisionSphereDistance[i]};
        // The ids 0 to 3 are the ones DeformerFrame passes with its forces. No engine frame
        // follows, so this input is set once and holds for the whole run.
        InputFrame in;
        for (int f = 0; f < kFingers; ++f) {
            Finger t;
            t.id = f;
            t.phase = TouchPhase::Moved;
            in.fingers.push_back(t);
        }
        Input::SetFrame(in);
        // Must come before the first DeformerFrame, while the mesh is still undeformed; it also
        // keeps this first call out of the timed loop.
        cloth->Simulate(Time::deltaTime());  // takes the rest shape
    }
    ~Slime() { DestroyImmediate(go); }

    // Calls the component steps by hand, because no engine frame runs here. The contacts depend
    // only on s and k, so each benchmark that starts at k = 0 kneads a shape the same way.
    void DeformerFrame(const Shape& s, int k) {
        deformer->Update();
        for (int f = 0; f < kFingers; ++f) deformer->AddDeformingForce(Contact(s, f, k), f);
        deformer->LateUpdate();
    }
    // What the renderer does with the drawn positions each frame.
    void Normals() {
        const Mesh& mesh = *deformer->deformingMesh;
        // Zeroed every frame because the face normals are summed into it; after the first frame
        // the storage is reused.
        normals.assign(cloth->vertices.size(), Vector3{});
        AccumulateFaceNormals(mesh, cloth->vertices, normals);
        for (Vector3& v : normals) v = v.normalized();
    }
};

// The slime is built outside the timed loop and carries its deformation from one iteration to the
// next, as it would in play.
void BM_Deformer(benchmark::State& state) {
    const Shape& s = TheWorld().shapes[state.range(0)];
    if (!s.preset.mesh) return state.SkipWithError("mesh missing");
    Slime slime(s);
    int k = 0;
    for (auto _ : state) {
        slime.DeformerFrame(s, k++);
        benchmark::ClobberMemory();
    }
    state.SetLabel(s.name);
    state.counters["vertices"] = slime.deformer->vertexCount();
}

// Less BM_Deformer's time for the same shape, this gives the cost of the cloth stage.
void BM_DeformerCloth(benchmark::State& state) {
    const Shape& s = TheWorld().shapes[state.range(0)];
    if (!s.preset.mesh) return state.SkipWithError("mesh missing");
    Slime slime(s);
    int k = 0;
    for (auto _ : state) {
        slime.DeformerFrame(s, k++);
        slime.cloth->Simulate(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.SetLabel(s.name);
}

void BM_SlimeFrame(benchmark::State& state) {
    const Shape& s = TheWorld().shapes[state.range(0)];
    if (!s.preset.mesh) return state.SkipWithError("mesh missing");
    Slime slime(s);
    int k = 0;
    for (auto _ : state) {
        slime.DeformerFrame(s, k++);
        slime.cloth->Simulate(1.0f / 60.0f);
        slime.Normals();
        benchmark::DoNotOptimize(slime.normals.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(s.name);
}

// The limit set up from the same mesh and the cloth's default factors.
bench::LimitCloth MakeLimit(const Shape& s, const Cloth& c) {
    bench::LimitCloth L;
    const Mesh& mesh = *s.preset.mesh;
    const int n = mesh.vertexCount();
    L.n = n;
    // Besides sizing the arrays, the zeros matter for mx, my and mz, which are summed with +=
    // below.
    for (auto* v : {&L.x,  &L.y,  &L.z,  &L.vx, &L.vy, &L.vz,     &L.px, &L.py, &L.pz, &L.rx,    &L.ry,   &L.rz,
                    &L.mx, &L.my, &L.mz, &L.gx, &L.gy, &L.gz,     &L.sx, &L.sy, &L.sz, &L.limit, &L.free, &L.ax,
                    &L.ay, &L.az, &L.aw, &L.fx, &L.fy, &L.weight, &L.ox, &L.oy, &L.oz, &L.qx,    &L.qy,   &L.qz})
        v->assign(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        const Vector3 r = mesh.vertices[i];
        L.x[i] = L.rx[i] = L.sx[i] = r.x;
        L.y[i] = L.ry[i] = L.sy[i] = r.y;
        L.z[i] = L.rz[i] = L.sz[i] = r.z;
        // The same pinning rule as in Slime: a zero authored distance gives free 0, limit 0 and
        // the pinned weight.
        L.free[i] = s.preset.cloth_maxDistance[i] != 0 ? 1.0f : 0.0f;
        L.limit[i] = L.free[i] * kClothDistance;
        L.weight[i] = L.free[i] ? 1.0f : Cloth::kPinnedWeight;
    }
    std::vector<std::pair<int, int>> edges;
    const auto& t = mesh.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        for (int e = 0; e < 3; ++e)
            edges.emplace_back(std::min(t[k + e], t[k + (e + 1) % 3]), std::max(t[k + e], t[k + (e + 1) % 3]));
        const Vector3 a = mesh.vertices[t[k]], b = mesh.vertices[t[k + 1]], cc = mesh.vertices[t[k + 2]];
        const Vector3 face = Vector3::Cross(b - a, cc - a);
        const Vector3 unit = face.normalized();
        L.ta.push_back(t[k]);
        L.tb.push_back(t[k + 1]);
        L.tc.push_back(t[k + 2]);
        L.tnx.push_back(unit.x);
        L.tny.push_back(unit.y);
        L.tnz.push_back(unit.z);
        // Half the cross product's length is the triangle's rest area, so the floor scales with
        // each triangle.
        L.tmin.push_back(0.5f * face.magnitude() * Cloth::kMinAreaShare);
    }
    // Each edge was stored smaller index first, so one shared by two triangles appears as equal
    // pairs. Triangles 0,1,2 and 2,1,3 give six entries, with (1,2) twice, and five edges remain.
    // A duplicate left in would count a neighbour twice in the ring means.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::vector<int>> rings(n);
    for (auto [a, b] : edges) {
        L.ea.push_back(a);
        L.eb.push_back(b);
        L.elen.push_back(Vector3::Distance(mesh.vertices[a], mesh.vertices[b]));
        rings[a].push_back(b);
        rings[b].push_back(a);
    }
    // Vertex i's neighbours are ring[ringStart[i]] up to, not including, ring[ringStart[i + 1]].
    // Rings of 2 and 3 neighbours give starts 0, 2, 5.
    L.ringStart.push_back(0);
    L.ringWeight.resize(n);
    for (int i = 0; i < n; ++i) {
        for (int j : rings[i]) {
            L.ring.push_back(j);
            L.mx[i] += L.rx[j] / rings[i].size();
            L.my[i] += L.ry[j] / rings[i].size();
            L.mz[i] += L.rz[j] / rings[i].size();
        }
        L.ringStart.push_back(static_cast<int>(L.ring.size()));
        // A vertex without neighbours gets weight 0 rather than a division by zero.
        L.ringWeight[i] = rings[i].empty() ? 0.0f : 1.0f / rings[i].size();
    }
    float x0 = L.rx[0], x1 = x0, y0 = L.ry[0], y1 = y0;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, L.rx[i]);
        x1 = std::max(x1, L.rx[i]);
        y0 = std::min(y0, L.ry[i]);
        y1 = std::max(y1, L.ry[i]);
    }
    const float cell = c.smoothingCell;
    // Leaves a margin of a cell around the rest shape. A width of 4 with cells of 0.5 gives 8 + 3
    // = 11 columns: the leftmost vertex falls in column 1, the rightmost in column 9.
    L.gridW = static_cast<int>(std::ceil((x1 - x0) / cell)) + 3;
    L.gridH = static_cast<int>(std::ceil((y1 - y0) / cell)) + 3;
    for (auto* v : {&L.cx, &L.cy, &L.cz, &L.cw}) v->assign(static_cast<size_t>(L.gridW) * L.gridH, 0.0f);
    L.cell.resize(n);
    for (int i = 0; i < n; ++i) {
        const float gx = (L.rx[i] - x0 + cell) / cell, gy = (L.ry[i] - y0 + cell) / cell;
        // Stops one short of the last column and row, so the next ones always exist. A vertex 1.3
        // from the left edge with cells of 0.5 has gx 3.6, thus column 3 and fx 0.6.
        const int cx = std::clamp(static_cast<int>(gx), 0, L.gridW - 2),
                  cy = std::clamp(static_cast<int>(gy), 0, L.gridH - 2);
        L.cell[i] = cy * L.gridW + cx;
        L.fx[i] = gx - cx;
        L.fy[i] = gy - cy;
    }
    return L;
}

// The slime's own cloth only lends its settings here. The deformer's frame and the copy of its
// pose are timed too, so compare this with BM_DeformerCloth.
void BM_ClothLimit(benchmark::State& state) {
    const Shape& s = TheWorld().shapes[state.range(0)];
    if (!s.preset.mesh) return state.SkipWithError("mesh missing");
    Slime slime(s);
    const Cloth& c = *slime.cloth;
    bench::LimitCloth L = MakeLimit(s, c);
    // The small addition keeps a quotient such as 1.9999999 from truncating to 1. A real remainder
    // is dropped: a sub-step of 0.01 gives 1 step.
    const int steps = static_cast<int>(1.0f / 60.0f / c.subStep + 1e-3f);
    int k = 0;
    for (auto _ : state) {
        slime.DeformerFrame(s, k++);
        const std::vector<Vector3>& pose = slime.deformer->displacedVertices;
        // Needs the deformer to keep the preset's vertex count and order.
        for (int i = 0; i < L.n; ++i) {
            L.sx[i] = pose[i].x;
            L.sy[i] = pose[i].y;
            L.sz[i] = pose[i].z;
        }
        L.Smooth(c.detail, c.smoothingPasses);
        for (int step = 0; step < steps; ++step)
            L.SubStep(c.subStep, c.iterations, c.skinAttraction, c.damping, c.stretchingStiffness, c.minStretch,
                      c.maxStretch, c.bendingStiffness);
        benchmark::DoNotOptimize(L.x.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(s.name);
}

void Shapes(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 5; ++i) b->Arg(i);
}

BENCHMARK(BM_Deformer)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeformerCloth)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlimeFrame)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClothLimit)->Apply(Shapes)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
