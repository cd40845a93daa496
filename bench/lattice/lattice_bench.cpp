// The lattice slime's frame: the sheet as the game runs it, the plain point-by-point order,
// the whole engine component, Bullet's soft-body patch of the same size as the peer, and a
// vectorised limit that ignores the order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "lattice/game_manager.h"
#include "lattice/lattice_slime.h"
#include "lattice/plain_lattice.h"
#include "limit_lattice.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"

namespace gloop {
namespace {

// Fingers circle their own centres fast enough (about 1.8 units a frame) that every one
// takes the full five samples.
struct Circling {
    float cx, cy;
    float Angle(int frame) const { return 1.3f * frame + cx; }
    Vector3 At(int frame) const {
        return Vector3(cx + 1.6f * std::cos(Angle(frame)), cy + 1.6f * std::sin(Angle(frame)), 0);
    }
};

std::vector<Circling> FingersFor(int count) {
    if (count == 1) return {{0, 0}};
    std::vector<Circling> all = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
    all.resize(count);
    return all;
}

LatticeSlime Sheet(int points) {
    LatticeSlime s;
    s.xmax = s.ymax = points;
    s.refractionLevel = 0.35f;
    s.BuildSheet();
    return s;
}

void Counters(benchmark::State& state) {
    state.counters["points"] = static_cast<double>(state.range(0) * state.range(0));
    state.counters["fingers"] = static_cast<double>(state.range(1));
}

void BM_LatticeFrame(benchmark::State& state) {
    LatticeSlime s = Sheet(static_cast<int>(state.range(0)));
    const std::vector<Circling> fingers = FingersFor(static_cast<int>(state.range(1)));
    Mesh mesh;
    mesh.vertices = s.origPos;
    mesh.normals = s.normals;
    mesh.uv = s.uvs;
    Finger down;
    down.phase = TouchPhase::Moved;
    int frame = 0;
    for (auto _ : state) {
        s.ResetFixedFlags();
        for (const Circling& f : fingers) s.PressFinger(down, f.At(frame - 1), f.At(frame));
        s.StepPhysics();
        s.ComputeNormals();
        mesh.vertices = *s.newPos;
        mesh.normals = s.normals;
        if (s.UpdateRefractionUvs()) mesh.uv = s.uvs;
        s.EasePhysicsSpeed(1 / 60.0f);
        benchmark::DoNotOptimize(mesh.vertices.data());
        ++frame;
    }
    Counters(state);
}

void BM_LatticePlainOrder(benchmark::State& state) {
    LatticeSlime s = Sheet(static_cast<int>(state.range(0)));
    const std::vector<Circling> fingers = FingersFor(static_cast<int>(state.range(1)));
    const std::vector<int> order = test::CentreOutOrder(s);
    Mesh mesh;
    Finger down;
    down.phase = TouchPhase::Moved;
    int frame = 0;
    for (auto _ : state) {
        s.ResetFixedFlags();
        for (const Circling& f : fingers) test::PlainPressFinger(s, down, f.At(frame - 1), f.At(frame));
        test::PlainStepPhysics(s, order);
        mesh.vertices = *s.newPos;
        mesh.triangles = s.tris;
        mesh.RecalculateNormals();
        s.UpdateRefractionUvs();
        mesh.uv = s.uvs;
        s.EasePhysicsSpeed(1 / 60.0f);
        benchmark::DoNotOptimize(mesh.normals.data());
        ++frame;
    }
    Counters(state);
}

// The engine component with its mesh, sound and camera; fingers come through the touch
// package from screen positions.
void BM_GameManagerUpdate(benchmark::State& state) {
    EngineConfig config;
    Engine::Init(std::move(config));
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = Vector3(0, 0, -17);
    Camera* camera = cam->AddComponent<Camera>();
    GameObject* slime = GameObject::Create("Slime");
    slime->AddComponent<MeshFilter>();
    GameObject* sound = GameObject::Create("SlimeMove");
    sound->transform()->SetParent(slime->transform(), false);
    sound->AddComponent<AudioSource>();
    auto* gm = slime->AddComponent<GameManager>();
    gm->xmax = gm->ymax = static_cast<int>(state.range(0));
    gm->refractionLevel = 0.35f;
    gm->Init();
    const std::vector<Circling> fingers = FingersFor(static_cast<int>(state.range(1)));
    int frame = 0;
    InputFrame input;
    input.fingers.resize(fingers.size());
    for (size_t k = 0; k < fingers.size(); ++k) {
        input.fingers[k].id = static_cast<int>(k);
        input.fingers[k].phase = TouchPhase::Moved;
    }
    for (auto _ : state) {
        for (size_t k = 0; k < fingers.size(); ++k) {
            const Vector3 s = camera->WorldToScreenPoint(fingers[k].At(frame));
            input.fingers[k].position = Vector2(s.x, s.y);
        }
        Input::SetFrame(input);
        gm->Update();
        ++frame;
    }
    Counters(state);
    Engine::Shutdown();
}

// Bullet's patch: diagonals, bending constraints of distance 2, border nodes of mass 0,
// one position iteration, 1/60 s steps, pushed into the sheet at circling points.
void BM_BulletSoftPatch(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    info.m_gravity = btVector3(0, 0, 0);
    info.m_sparsesdf.Initialize();
    btSoftBody* patch =
        btSoftBodyHelpers::CreatePatch(info, btVector3(-5, -5, 0), btVector3(5, -5, 0), btVector3(-5, 5, 0),
                                       btVector3(5, 5, 0), points, points, 0, true);
    patch->m_cfg.piterations = 1;
    btSoftBody::Material* material = patch->appendMaterial();
    material->m_kLST = 1;
    patch->generateBendingConstraints(2, material);
    for (int y = 0; y < points; ++y)
        for (int x = 0; x < points; ++x)
            if (x == 0 || y == 0 || x == points - 1 || y == points - 1) patch->setMass(x + y * points, 0);
    world.addSoftBody(patch);
    const std::vector<Circling> pushes = FingersFor(static_cast<int>(state.range(1)));
    const float spacing = 10.0f / (points - 1);
    int frame = 0;
    for (auto _ : state) {
        for (const Circling& p : pushes) {
            const Vector3 at = p.At(frame);
            const int cx = static_cast<int>((at.x + 5) / spacing), cy = static_cast<int>((at.y + 5) / spacing);
            const int reach = static_cast<int>(1 / spacing) + 1;
            for (int y = std::max(1, cy - reach); y <= std::min(points - 2, cy + reach); ++y)
                for (int x = std::max(1, cx - reach); x <= std::min(points - 2, cx + reach); ++x)
                    patch->addForce(btVector3(0, 0, 20), x + y * points);
        }
        world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
        benchmark::DoNotOptimize(patch->m_nodes[points * points / 2].m_x);
        ++frame;
    }
    Counters(state);
    world.removeSoftBody(patch);
    delete patch;
}

void BM_LatticeLimit(benchmark::State& state) {
    bench::LimitLattice s(static_cast<int>(state.range(0)));
    const std::vector<Circling> fingers = FingersFor(static_cast<int>(state.range(1)));
    int frame = 0;
    for (auto _ : state) {
        s.BeginFrame();
        for (const Circling& f : fingers) {
            const Vector3 a = f.At(frame - 1), b = f.At(frame);
            s.PressFinger(a.x, a.y, b.x, b.y, true, true);
        }
        s.StepPhysics();
        s.ComputeNormalsAndUvs();
        benchmark::DoNotOptimize(s.Checksum());
        ++frame;
    }
    Counters(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int points : {41, 81, 161})
        for (int fingers : {0, 1, 4}) b->Args({points, fingers});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_LatticeFrame)->Apply(Sizes);
BENCHMARK(BM_BulletSoftPatch)->Apply(Sizes);
BENCHMARK(BM_LatticeLimit)->Apply(Sizes);
BENCHMARK(BM_LatticePlainOrder)->Apply(Sizes);
BENCHMARK(BM_GameManagerUpdate)->Args({41, 0})->Args({41, 4})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloop

BENCHMARK_MAIN();
