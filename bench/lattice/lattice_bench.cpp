// The lattice slime's frame, in one binary and run: the sheet as the game runs it with its
// phases and floors, its constraint pass alone, the plain point-by-point order, the whole
// engine component, and two Bullet soft bodies as peers (its patch helper, and one built from
// the sheet's own constraint pairs). Every benchmark of the sheet first checks its fast path
// against the plain reference and refuses to run if a bit differs; the peers first check
// that they stay stable.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "floors.h"
#include "lattice/game_manager.h"
#include "lattice/lattice_reference.h"
#include "lattice/lattice_slime.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/time.h"
#include "sheet_frame.h"

namespace gloop {
namespace {

using bench::FingerScript;
using Clock = std::chrono::steady_clock;

void Counters(benchmark::State& state) {
    state.counters["points"] = static_cast<double>(state.range(0) * state.range(0));
    state.counters["fingers"] = static_cast<double>(state.range(1));
}

// Microseconds per iteration, as a counter beside the measured time.
benchmark::Counter PerFrame(double totalSeconds) {
    return benchmark::Counter(totalSeconds * 1e6, benchmark::Counter::kAvgIterations);
}

bool Checked(benchmark::State& state) {
    const std::string why =
        bench::CompareWithReference(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 120);
    if (why.empty()) return true;
    state.SkipWithError(("the sheet differs from the plain reference: " + why).c_str());
    return false;
}

// The floors of the sheet's constraint pass as it stands (fixed flags of the last frame).
void FloorCounters(benchmark::State& state, const LatticeSlime& s) {
    const bench::ConstraintFloors f = bench::MeasureFloors(s);
    state.counters["chain"] = f.chain;
    state.counters["chain_floor_us"] = f.chainMicros;
    state.counters["arith_floor_us"] = f.arithmeticMicros;
}

// The game's frame with its phases timed: fingers (reset and finger pass), physics
// (integration and constraint pass, fused as the game runs them), normals (written into the
// mesh with the copy of the shape and the refraction coordinates, in one pass), and the rest
// (easing).
void BM_LatticeFrame(benchmark::State& state) {
    if (!Checked(state)) return;
    LatticeSlime s = bench::BenchSheet(static_cast<int>(state.range(0)));
    const FingerScript fingers(static_cast<int>(state.range(1)));
    const Finger down = bench::HeldFinger();
    bench::MeshCopy mesh;
    int frame = 0;
    for (int k = 0; k < 30; ++k) bench::FastFrame(s, fingers, frame++, mesh);
    double fingerTime = 0, physicsTime = 0, normalsTime = 0, restTime = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        s.ResetFixedFlags();
        for (int f = 0; f < fingers.fingers(); ++f) s.PressFinger(down, fingers.At(f, frame - 1), fingers.At(f, frame));
        const Clock::time_point t1 = Clock::now();
        s.StepPhysics();
        const Clock::time_point t2 = Clock::now();
        s.ComputeNormals(mesh.normals, mesh.vertices, mesh.uv);
        const Clock::time_point t3 = Clock::now();
        s.EasePhysicsSpeed(1 / 60.0f);
        benchmark::DoNotOptimize(mesh.vertices.data());
        const Clock::time_point t4 = Clock::now();
        fingerTime += std::chrono::duration<double>(t1 - t0).count();
        physicsTime += std::chrono::duration<double>(t2 - t1).count();
        normalsTime += std::chrono::duration<double>(t3 - t2).count();
        restTime += std::chrono::duration<double>(t4 - t3).count();
        ++frame;
    }
    Counters(state);
    state.counters["fingers_us"] = PerFrame(fingerTime);
    state.counters["physics_us"] = PerFrame(physicsTime);
    state.counters["normals_us"] = PerFrame(normalsTime);
    state.counters["rest_us"] = PerFrame(restTime);
    FloorCounters(state, s);
}

// The constraint pass alone (ApplyConstraints, which also fills the lanes' records from the
// shape and writes them back), timed by hand inside whole frames, with its floors beside it.
void BM_LatticeConstraintPass(benchmark::State& state) {
    if (!Checked(state)) return;
    LatticeSlime s = bench::BenchSheet(static_cast<int>(state.range(0)));
    const FingerScript fingers(static_cast<int>(state.range(1)));
    const Finger down = bench::HeldFinger();
    bench::MeshCopy mesh;
    int frame = 0;
    for (int k = 0; k < 30; ++k) bench::FastFrame(s, fingers, frame++, mesh);
    for (auto _ : state) {
        s.ResetFixedFlags();
        for (int f = 0; f < fingers.fingers(); ++f) s.PressFinger(down, fingers.At(f, frame - 1), fingers.At(f, frame));
        s.Integrate();
        const Clock::time_point t0 = Clock::now();
        s.ApplyConstraints();
        const Clock::time_point t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        s.EasePhysicsSpeed(1 / 60.0f);
        ++frame;
    }
    Counters(state);
    FloorCounters(state, s);
}

// The plain reference: every interior point for every sample, ApplyMaterialStretch point by
// point, the mesh's general normal recomputation.
void BM_LatticePlainOrder(benchmark::State& state) {
    LatticeSlime s = bench::BenchSheet(static_cast<int>(state.range(0)));
    const FingerScript fingers(static_cast<int>(state.range(1)));
    const std::vector<int> order = LatticeReference::CentreOutOrder(s);
    const Finger down = bench::HeldFinger();
    Mesh mesh;
    int frame = 0;
    for (auto _ : state) {
        s.ResetFixedFlags();
        for (int f = 0; f < fingers.fingers(); ++f)
            LatticeReference::PressFinger(s, down, fingers.At(f, frame - 1), fingers.At(f, frame));
        LatticeReference::StepPhysics(s, order);
        mesh.vertices = s.newPos();
        mesh.triangles = s.tris();
        mesh.RecalculateNormals();
        s.UpdateRefractionUvs();
        mesh.uv = s.uvs();
        s.EasePhysicsSpeed(1 / 60.0f);
        benchmark::DoNotOptimize(mesh.normals.data());
        ++frame;
    }
    Counters(state);
}

// The engine component with its mesh, sound and camera; fingers come through the touch
// package from screen positions. Checked against a plain sheet fed the same local finger
// positions the component computes.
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
    gm->sheet.xmax = gm->sheet.ymax = static_cast<int>(state.range(0));
    gm->sheet.refractionLevel = 0.35f;
    gm->Init();
    const FingerScript fingers(static_cast<int>(state.range(1)));
    InputFrame input;
    input.fingers.resize(static_cast<size_t>(fingers.fingers()));
    for (int k = 0; k < fingers.fingers(); ++k) {
        input.fingers[k].id = k;
        input.fingers[k].phase = TouchPhase::Moved;
    }
    int frame = 0;
    auto feed = [&] {
        for (int k = 0; k < fingers.fingers(); ++k) {
            const Vector3 p = camera->WorldToScreenPoint(fingers.At(k, frame));
            input.fingers[k].position = Vector2(p.x, p.y);
        }
        Input::SetFrame(input);
        ++frame;
    };
    {
        LatticeSlime plain = bench::BenchSheet(static_cast<int>(state.range(0)));
        const std::vector<int> order = LatticeReference::CentreOutOrder(plain);
        const float distance = Vector3::Distance(slime->transform()->position(), cam->transform()->position());
        for (int k = 0; k < 60; ++k) {
            feed();
            gm->Update();
            plain.ResetFixedFlags();
            for (const Finger& f : Input::fingers()) {
                const Vector3 last = slime->transform()->InverseTransformPoint(f.LastWorldPosition(distance, camera));
                const Vector3 now = slime->transform()->InverseTransformPoint(f.WorldPosition(distance, camera));
                LatticeReference::PressFinger(plain, f, last, now);
            }
            LatticeReference::StepPhysics(plain, order);
            plain.EasePhysicsSpeed(Time::deltaTime());
            if (!bench::SameBits(gm->sheet.newPos(), plain.newPos())) {
                state.SkipWithError(
                    ("the component's sheet differs from the plain reference in frame " + std::to_string(k)).c_str());
                Engine::Shutdown();
                return;
            }
        }
    }
    for (auto _ : state) {
        feed();
        gm->Update();
    }
    Counters(state);
    Engine::Shutdown();
}

// ---- Bullet peers -------------------------------------------------------------------------

struct BulletWorld {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    BulletWorld() {
        world.setGravity(btVector3(0, 0, 0));
        world.getWorldInfo().m_gravity = btVector3(0, 0, 0);
        world.getWorldInfo().m_sparsesdf.Initialize();
    }
    void Step() { world.stepSimulation(1.0f / 60, 0, 1.0f / 60); }
};

// Stable: every node finite, depth within the sheet's clamp, border nodes where they began.
bool Stable(const btSoftBody& body, int points) {
    for (int k = 0; k < body.m_nodes.size(); ++k) {
        const btVector3& x = body.m_nodes[k].m_x;
        if (!std::isfinite(x.x()) || !std::isfinite(x.y()) || !std::isfinite(x.z()) || std::fabs(x.z()) > 6)
            return false;
        const int px = k % points, py = k / points;
        const bool border = px == 0 || py == 0 || px == points - 1 || py == points - 1;
        if (border && body.m_nodes[k].m_v.length2() != 0) return false;
    }
    return true;
}

// Bullet's patch: diagonals, bending constraints of distance 2, border nodes of mass 0, one
// position iteration, 1/60 s steps, collisions as the helper sets them, pushed by forces on a
// block of nodes around each finger.
void BM_BulletSoftPatch(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    BulletWorld w;
    btSoftBody* patch =
        btSoftBodyHelpers::CreatePatch(w.world.getWorldInfo(), btVector3(-5, -5, 0), btVector3(5, -5, 0),
                                       btVector3(-5, 5, 0), btVector3(5, 5, 0), points, points, 0, true);
    patch->m_cfg.piterations = 1;
    btSoftBody::Material* material = patch->appendMaterial();
    material->m_kLST = 1;
    patch->generateBendingConstraints(2, material);
    for (int y = 0; y < points; ++y)
        for (int x = 0; x < points; ++x)
            if (x == 0 || y == 0 || x == points - 1 || y == points - 1) patch->setMass(x + y * points, 0);
    w.world.addSoftBody(patch);
    const FingerScript pushes(static_cast<int>(state.range(1)));
    const float spacing = 10.0f / (points - 1);
    int frame = 0;
    auto step = [&] {
        for (int f = 0; f < pushes.fingers(); ++f) {
            const Vector3 at = pushes.At(f, frame);
            const int cx = static_cast<int>((at.x + 5) / spacing), cy = static_cast<int>((at.y + 5) / spacing);
            const int reach = static_cast<int>(1 / spacing) + 1;
            for (int y = std::max(1, cy - reach); y <= std::min(points - 2, cy + reach); ++y)
                for (int x = std::max(1, cx - reach); x <= std::min(points - 2, cx + reach); ++x)
                    patch->addForce(btVector3(0, 0, 20), x + y * points);
        }
        w.Step();
        ++frame;
    };
    for (int k = 0; k < 120; ++k) step();
    if (!Stable(*patch, points)) state.SkipWithError("the patch did not stay stable");
    else
        for (auto _ : state) {
            step();
            benchmark::DoNotOptimize(patch->m_nodes[points * points / 2].m_x);
        }
    Counters(state);
    w.world.removeSoftBody(patch);
    delete patch;
}

// Like for like: a soft body with the sheet's own points (rest shape, border of mass 0), one
// link per constraint of the sheet with its stiffness (both ends together correct 98 % of the
// error, 0.98 for the direct pairs and 0.7 of that for the pairs two apart), the sheet's
// triangles as faces for the normals, the sheet's velocity decay, one position iteration,
// collisions off (Bullet still keeps its node and face trees up to date as nodes move).
// Fingers press as the sheet's do: the points in any sample's reach are held (mass 0) for
// the step, and the last sample moves its points by the weighted drag and toward the press
// depth, smoothed with the four direct neighbours.
void BM_BulletSheetPairs(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const LatticeSlime sheet = bench::BenchSheet(points);
    BulletWorld w;
    const int n = sheet.pointCount();
    std::vector<btVector3> x(n);
    std::vector<btScalar> mass(n);
    for (int i = 0; i < n; ++i) {
        const Vector3 p = sheet.origPos()[i];
        x[i] = btVector3(p.x, p.y, p.z);
        mass[i] = sheet.vecData()[i].isPermanentlyFixed ? 0 : 1;
    }
    auto* body = new btSoftBody(&w.world.getWorldInfo(), n, x.data(), mass.data());
    btSoftBody::Material* direct = body->appendMaterial();
    direct->m_kLST = 2 * sheet.stretchFactor;
    btSoftBody::Material* twoApart = body->appendMaterial();
    twoApart->m_kLST = 2 * sheet.stretchFactor * 0.7f;
    for (int i = 0; i < n; ++i)
        for (const Constraint& c : sheet.vecData()[i].constraints)
            body->appendLink(i, c.i, c.strength == 1 ? direct : twoApart);
    for (size_t t = 0; t + 2 < sheet.tris().size(); t += 3)
        body->appendFace(sheet.tris()[t], sheet.tris()[t + 1], sheet.tris()[t + 2]);
    body->m_cfg.piterations = 1;
    body->m_cfg.kDP = sheet.velocityDecay;
    body->m_cfg.collisions = 0;
    w.world.addSoftBody(body);

    const FingerScript fingers(static_cast<int>(state.range(1)));
    const float spacing = 10.0f / (points - 1), radius = sheet.fingerRadius;
    std::vector<int> held;
    int frame = 0;
    auto step = [&] {
        held.clear();
        for (int f = 0; f < fingers.fingers(); ++f) {
            const Vector3 last = fingers.At(f, frame - 1), now = fingers.At(f, frame), delta = now - last;
            const int samples = LatticeSlime::FingerSampleCount(delta.magnitude());
            for (int s = 0; s < samples; ++s) {
                const Vector3 at = last + delta * (static_cast<float>(s) / samples);
                const int cx = static_cast<int>((at.x + 5) / spacing), cy = static_cast<int>((at.y + 5) / spacing);
                const int reach = static_cast<int>(radius / spacing) + 2;
                for (int y = std::max(1, cy - reach); y <= std::min(points - 2, cy + reach); ++y)
                    for (int xx = std::max(1, cx - reach); xx <= std::min(points - 2, cx + reach); ++xx) {
                        btSoftBody::Node& node = body->m_nodes[xx + y * points];
                        const float dx = node.m_x.x() - at.x, dy = node.m_x.y() - at.y;
                        const float q = (dx * dx + dy * dy) / (radius * radius);
                        if (q > 1) continue;
                        const float wgt = 1 / (1 + std::exp(-9 * ((1 - std::sqrt(q)) * 2 - 0.5f)));
                        if (wgt <= 0.25f) continue;
                        // As on the sheet, only the last sample's move remains; earlier ones hold.
                        if (s == samples - 1) {
                            const float depth = (0.5f * wgt + 0.5f) * 3.4f * sheet.fingerPressStrength;
                            const float target = std::min(depth, node.m_x.z() + wgt * sheet.fingerPressStrength);
                            const int i = xx + y * points;
                            const float around = body->m_nodes[i + 1].m_x.z() + body->m_nodes[i - 1].m_x.z() +
                                                 body->m_nodes[i + points].m_x.z() + body->m_nodes[i - points].m_x.z();
                            const float z = (6 * (target + (node.m_x.z() - target) * 0.7f) + around) / 10;
                            node.m_x = btVector3(node.m_x.x() + wgt * delta.x, node.m_x.y() + wgt * delta.y, z);
                            node.m_q = node.m_x;
                        }
                        node.m_v = btVector3(0, 0, 0);
                        if (node.m_im != 0) held.push_back(xx + y * points);
                        node.m_im = 0;
                    }
            }
        }
        w.Step();
        for (int i : held) body->m_nodes[i].m_im = 1;
        ++frame;
    };
    for (int k = 0; k < 120; ++k) step();
    if (!Stable(*body, points)) state.SkipWithError("the soft body did not stay stable");
    else
        for (auto _ : state) {
            step();
            benchmark::DoNotOptimize(body->m_nodes[n / 2].m_x);
        }
    Counters(state);
    state.counters["links"] = body->m_links.size();
    w.world.removeSoftBody(body);
    delete body;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int points : {41, 81, 161})
        for (int fingers : {0, 1, 4}) b->Args({points, fingers});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_LatticeFrame)->Apply(Sizes);
BENCHMARK(BM_LatticeConstraintPass)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_BulletSoftPatch)->Apply(Sizes);
BENCHMARK(BM_BulletSheetPairs)->Apply(Sizes);
BENCHMARK(BM_LatticePlainOrder)->Apply(Sizes);
BENCHMARK(BM_GameManagerUpdate)->Args({41, 0})->Args({41, 4})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gloop

BENCHMARK_MAIN();
