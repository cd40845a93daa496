// One whole frame of the slime deformer (frame step, four touch contacts, late step) on the
// shipped meshes and on generated grids, beside two references in the same run:
//  - the peer: Bullet's soft body on the same mesh, one 1/60 s step with one solver iteration;
//  - the limit: the same per-vertex arithmetic as struct-of-arrays loops with the touches
//    fused into one pass, written for throughput only (the game never uses it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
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

// ---- the meshes ---------------------------------------------------------------------------

struct SlimeShape {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<BoolArray> border;
    std::vector<VertexNeighbors> ring1, ring2;
    float fingerRadiusSq = 2;  // squared capture radius, scaled to the mesh spacing
    float extent = 1;          // half size of the shape, for placing the fingers
};

// A w × h grid of spacing 1, outer ring pinned.
SlimeShape GridShape(int w, int h) {
    SlimeShape s;
    s.name = "grid" + std::to_string(w * h);
    s.mesh = std::make_shared<Mesh>();
    s.border = std::make_shared<BoolArray>();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s.mesh->vertices.push_back({x - (w - 1) * 0.5f, y - (h - 1) * 0.5f, 0});
            s.border->push_back(x == 0 || y == 0 || x == w - 1 || y == h - 1);
        }
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const int a = y * w + x;
            s.mesh->triangles.insert(s.mesh->triangles.end(), {a, a + w, a + 1, a + 1, a + w, a + w + 1});
        }
    ComputeNeighborRings(*s.mesh, s.ring1, s.ring2);
    s.fingerRadiusSq = 2;
    s.extent = 0.4f * std::min(w, h);
    return s;
}

SlimeShape ShippedShape(const std::string& name) {
    SlimeShape s;
    s.name = name;
    auto text = Resources::Load<TextAsset>("SlimeMeshes/" + name + "Preset");
    if (!text) return s;
    MeshSettings m = ReadMeshSettings(nlohmann::json::parse(text->text), name);
    s.mesh = m.mesh;
    s.border = m.isVertexBorder;
    s.ring1 = m.vertexNeighbors;
    s.ring2 = m.vertexNeighbors_2;
    s.fingerRadiusSq = 0.64f;  // as the SlimeLab scene authors it
    s.extent = 2.0f;
    return s;
}

// Engine world and shapes, built once for the whole run.
struct World {
    World() {
        Log::SetEcho(false);
        EngineConfig config;
        config.assetsRoot = std::string(GLOOP_SOURCE_DIR) + "/assets";
        Engine::Init(std::move(config));
        Engine::Frames(1);  // frame time 1/60 s from here on
        for (const char* n : {"Blob", "Oval", "Pad", "Dome", "Canvas"}) shapes.push_back(ShippedShape(n));
        shapes.push_back(GridShape(40, 50));
        shapes.push_back(GridShape(100, 100));
        shapes.push_back(GridShape(250, 400));
    }
    std::vector<SlimeShape> shapes;
};

World& TheWorld() {
    static World w;
    return w;
}

// Finger f's contact in frame k: four fingers kneading small circles, so vertices are
// captured, dragged, stretched and let go all the time.
Vector3 Contact(const SlimeShape& s, int f, int k) {
    const float cx = (f % 2 ? 0.5f : -0.5f) * s.extent, cy = (f / 2 ? 0.5f : -0.5f) * s.extent;
    const float a = 0.15f * k + f;
    return {cx + 0.6f * std::cos(a), cy + 0.6f * std::sin(a), 0.4f};
}

struct WaterMode {
    bool water1, water2;
};
const WaterMode kModes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
const char* const kModeNames[] = {"off", "water1", "water2", "water1+2"};

// ---- the deformer -------------------------------------------------------------------------

MeshDeformer* MakeDeformer(const SlimeShape& s, WaterMode mode) {
    GameObject* go = GameObject::Create("Slime");
    go->AddComponent<SkinnedMeshRenderer>()->sharedMesh = std::make_shared<Mesh>(*s.mesh);
    auto* d = go->AddComponent<MeshDeformer>();
    d->isVertexBorder = s.border;
    d->vertexNeighbors = s.ring1;
    d->vertexNeighbors_2 = s.ring2;
    d->sqrMagn_FingerRadius = s.fingerRadiusSq;
    d->isActiveMove = true;
    d->isWater = mode.water1;
    d->isWater2 = mode.water2;
    d->waterFactor = 1.0f;
    d->waterFactor2 = 0.2f;
    d->Init();
    InputFrame in;
    for (int f = 0; f < kFingers; ++f) {
        Finger t;
        t.id = f;
        t.phase = TouchPhase::Moved;
        in.fingers.push_back(t);
    }
    Input::SetFrame(in);
    return d;
}

void DeformerFrame(MeshDeformer* d, const SlimeShape& s, int k) {
    d->Update();
    for (int f = 0; f < kFingers; ++f) d->AddDeformingForce(Contact(s, f, k), f);
    d->LateUpdate();
}

// ---- the limit reference ------------------------------------------------------------------

// a where the mask is all ones, b where it is zero; bit-exact, unlike a * m + b * (1 - m).
inline float Blend(uint32_t keepMask, float a, float b) {
    uint32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    const uint32_t r = (ia & keepMask) | (ib & ~keepMask);
    float f;
    std::memcpy(&f, &r, 4);
    return f;
}

// The late step's spring, damping and move over plain arrays; a free function so that the
// vectoriser sees nothing but the arrays and the factors.
void Integrate(int n, uint32_t* __restrict fr, const uint8_t* __restrict flag, const uint8_t* __restrict pin,
               float* __restrict px, float* __restrict py, float* __restrict pz, float* __restrict ux,
               float* __restrict uy, float* __restrict uz, const float* __restrict ox, const float* __restrict oy,
               const float* __restrict oz, float kxy, float kzz, float kd, float ks) {
    for (int i = 0; i < n; ++i) fr[i] = 0u - static_cast<uint32_t>(flag[i] | pin[i]);
    for (int i = 0; i < n; ++i) {
        // A held or pinned vertex keeps its state through a bit mask: the vectoriser takes
        // that where it turns a plain select back into a branch.
        const uint32_t keep = fr[i];
        const float nvx = (ux[i] - (px[i] - ox[i]) * kxy) * kd;
        const float nvy = (uy[i] - (py[i] - oy[i]) * kxy) * kd;
        const float nvz = (uz[i] - (pz[i] - oz[i]) * kzz) * kd;
        const float npx = px[i] + nvx * ks, npy = py[i] + nvy * ks, npz = pz[i] + nvz * ks;
        ux[i] = Blend(keep, ux[i], nvx);
        uy[i] = Blend(keep, uy[i], nvy);
        uz[i] = Blend(keep, uz[i], nvz);
        px[i] = Blend(keep, px[i], npx);
        py[i] = Blend(keep, py[i], npy);
        pz[i] = Blend(keep, pz[i], npz);
    }
}

// Struct of arrays; the four contacts handled per vertex in one pass (each vertex's rule
// depends only on that vertex, so the order across vertices does not change any result);
// integration written branch-free so that it vectorises.
struct SoASlime {
    int n = 0;
    std::vector<float> x, y, z, vx, vy, vz, rx, ry, rz, dx, dy, dz;
    std::vector<int> finger;
    std::vector<uint8_t> pinned, under;
    std::vector<int> ringStart, ringIndex;
    std::vector<Vector3> out;
    float R = 2, L = 4, spring = 20, damping = 5, scale = 1, w1 = 1, w2 = 0.2f;
    bool water1 = false, water2 = false, move = true;

    void Load(const MeshDeformer& d) {
        n = d.vertexCount();
        auto split = [&](const std::vector<Vector3>& v, std::vector<float>& a, std::vector<float>& b,
                         std::vector<float>& c) {
            a.resize(n), b.resize(n), c.resize(n);
            for (int i = 0; i < n; ++i) a[i] = v[i].x, b[i] = v[i].y, c[i] = v[i].z;
        };
        split(d.displacedVertices, x, y, z);
        split(d.vertexVelocities, vx, vy, vz);
        split(d.originalVertices, rx, ry, rz);
        split(d.fingerDelta, dx, dy, dz);
        finger = d.fingerId;
        under.assign(d.isVertexUnderFinger.begin(), d.isVertexUnderFinger.end());
        pinned.assign(n, 0);
        for (int i = 0; i < n; ++i) pinned[i] = d.IsBorder(i);
        ringStart.assign(n + 1, 0);
        ringIndex.clear();
        for (int i = 0; i < n; ++i) {
            ringStart[i] = static_cast<int>(ringIndex.size());
            for (int j : d.vertexNeighbors[i].neighborsIndexes) ringIndex.push_back(j);
        }
        ringStart[n] = static_cast<int>(ringIndex.size());
        out.resize(n);
        R = d.sqrMagn_FingerRadius, L = d.sqrMagn_stopFollowToFingerLength, spring = d.springForce;
        damping = d.damping, scale = d.uniformScale, w1 = d.waterFactor, w2 = d.waterFactor2;
        water1 = d.isWater, water2 = d.isWater2, move = d.isActiveMove;
    }

    std::vector<uint8_t> hot;
    std::vector<uint32_t> frozen;

    void Frame(const Vector3* contacts, const int* fingers, int count, float dt) {
        // Frame step: every finger is down, so nothing is released; clear the flags.
        std::memset(under.data(), 0, n);
        hot.resize(n);
        float* __restrict px = x.data();
        float* __restrict py = y.data();
        float* __restrict pz = z.data();
        float* __restrict ux = vx.data();
        float* __restrict uy = vy.data();
        float* __restrict uz = vz.data();
        const float* __restrict ox = rx.data();
        const float* __restrict oy = ry.data();
        const float* __restrict oz = rz.data();
        float* __restrict ax = dx.data();
        float* __restrict ay = dy.data();
        float* __restrict az = dz.data();
        int* __restrict fid = finger.data();
        uint8_t* __restrict flag = under.data();
        uint8_t* __restrict h = hot.data();
        const uint8_t* __restrict pin = pinned.data();
        const float sink = 6.0f * dt;
        // Pass 1, vectorised: which vertices can any contact affect? Held ones, and free
        // ones inside some contact's radius.
        float cx[4], cy[4];
        for (int c = 0; c < 4; ++c)
            cx[c] = c < count ? contacts[c].x : 1e30f, cy[c] = c < count ? contacts[c].y : 1e30f;
        for (int i = 0; i < n; ++i) {
            const float e0 = px[i] - cx[0], f0 = py[i] - cy[0], e1 = px[i] - cx[1], f1 = py[i] - cy[1];
            const float e2 = px[i] - cx[2], f2 = py[i] - cy[2], e3 = px[i] - cx[3], f3 = py[i] - cy[3];
            const bool near =
                (e0 * e0 + f0 * f0 < R) | (e1 * e1 + f1 * f1 < R) | (e2 * e2 + f2 * f2 < R) | (e3 * e3 + f3 * f3 < R);
            h[i] = static_cast<uint8_t>((near | (fid[i] != -1)) & !pin[i]);
        }
        // Pass 2: the touch rule, contact by contact, on those few.
        for (int i = 0; i < n; ++i) {
            if (!h[i]) continue;
            for (int c = 0; c < count; ++c) {
                const Vector3 p = contacts[c];
                const float ex = px[i] - p.x, ey = py[i] - p.y;
                const float s = ex * ex + ey * ey;
                if (fid[i] == -1) {
                    if (s >= R) continue;
                    fid[i] = fingers[c];
                } else if (fid[i] != fingers[c]) {
                    continue;
                } else if (s >= R) {
                    ax[i] = ay[i] = az[i] = 0, fid[i] = -1;
                    continue;
                }
                const float sx = px[i] - ox[i], sy = py[i] - oy[i], sz = pz[i] - oz[i];
                if (sx * sx + sy * sy + sz * sz > L) {
                    ax[i] = ay[i] = az[i] = 0, fid[i] = -1;
                    continue;
                }
                flag[i] = 1;
                if (ax[i] * ax[i] + ay[i] * ay[i] + az[i] * az[i] < 1e-10f) {
                    ax[i] = ex, ay[i] = ey, az[i] = pz[i];
                    continue;
                }
                if (p.z >= az[i]) az[i] += sink;
                if (move) px[i] = p.x + ax[i], py[i] = p.y + ay[i];
                pz[i] = az[i];
            }
        }
        // Water modes: gathers over the rings, not vectorisable; mode 2 is a chain.
        if (water1) {
            const float k = w1 * dt;
            for (int i = 0; i < n; ++i) {
                if (flag[i] | pin[i]) continue;
                float sx = ux[i], sy = uy[i], sz = uz[i];
                for (int e = ringStart[i]; e < ringStart[i + 1]; ++e) {
                    const int j = ringIndex[e];
                    sx += (px[j] - px[i]) * k, sy += (py[j] - py[i]) * k, sz += (pz[j] - pz[i]) * k;
                }
                ux[i] = sx, uy[i] = sy, uz[i] = sz;
            }
        }
        if (water2) {
            const float k = w2 * dt;
            for (int i = 0; i < n; ++i) {
                if (flag[i] | pin[i]) continue;
                for (int e = ringStart[i]; e < ringStart[i + 1]; ++e) {
                    const int j = ringIndex[e];
                    if (flag[j] | pin[j]) continue;
                    ux[i] += ux[j] * k, uy[i] += uy[j] * k, uz[i] += uz[j] * k;
                }
            }
        }
        const float kd = 1 - damping * dt, ks = dt / scale, kk = scale * spring * dt, kz = spring * dt;
        const bool full = !water1 || water2;
        const float kxy = full ? kk : 0.0f, kzz = full ? kk : kz;
        frozen.resize(n);
        Integrate(n, frozen.data(), flag, pin, px, py, pz, ux, uy, uz, ox, oy, oz, kxy, kzz, kd, ks);
        Vector3* __restrict o = out.data();
        for (int i = 0; i < n; ++i) o[i] = Vector3(px[i], py[i], pz[i]);
    }
};

// The limit reference must compute exactly what the deformer computes.
bool SameResults(const SlimeShape& s, WaterMode mode, std::string& why) {
    MeshDeformer* d = MakeDeformer(s, mode);
    SoASlime ref;
    ref.Load(*d);
    Vector3 contacts[kFingers];
    const int fingers[kFingers] = {0, 1, 2, 3};
    bool same = true;
    for (int k = 0; k < 120 && same; ++k) {
        for (int f = 0; f < kFingers; ++f) contacts[f] = Contact(s, f, k);
        DeformerFrame(d, s, k);
        ref.Frame(contacts, fingers, kFingers, Time::deltaTime());
        for (int i = 0; i < d->vertexCount() && same; ++i)
            if (!(d->displacedVertices[i] == ref.out[i]) || d->fingerId[i] != ref.finger[i]) {
                why = "frame " + std::to_string(k) + " vertex " + std::to_string(i);
                same = false;
            }
    }
    DestroyImmediate(d->gameObject());
    return same;
}

// ---- benchmarks ---------------------------------------------------------------------------

void BM_Deformer(benchmark::State& state) {
    const SlimeShape& s = TheWorld().shapes[state.range(0)];
    const WaterMode mode = kModes[state.range(1)];
    if (!s.mesh) return state.SkipWithError("mesh missing");
    MeshDeformer* d = MakeDeformer(s, mode);
    int k = 0;
    for (auto _ : state) {
        DeformerFrame(d, s, k++);
        benchmark::DoNotOptimize(d->displacedVertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = d->vertexCount();
    state.SetLabel(s.name + "/" + kModeNames[state.range(1)]);
    DestroyImmediate(d->gameObject());
}

void BM_Limit(benchmark::State& state) {
    const SlimeShape& s = TheWorld().shapes[state.range(0)];
    const WaterMode mode = kModes[state.range(1)];
    if (!s.mesh) return state.SkipWithError("mesh missing");
    std::string why;
    if (!SameResults(s, mode, why)) return state.SkipWithError(("results differ from the deformer at " + why).c_str());
    MeshDeformer* d = MakeDeformer(s, mode);
    SoASlime ref;
    ref.Load(*d);
    DestroyImmediate(d->gameObject());
    const int fingers[kFingers] = {0, 1, 2, 3};
    Vector3 contacts[kFingers];
    const float dt = Time::deltaTime();
    int k = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFingers; ++f) contacts[f] = Contact(s, f, k);
        ++k;
        ref.Frame(contacts, fingers, kFingers, dt);
        benchmark::DoNotOptimize(ref.out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = ref.n;
    state.SetLabel(s.name + "/" + kModeNames[state.range(1)]);
}

// Bullet's soft body on the same triangles: pinned border nodes, the four fingers drag the
// nearest free node each frame, one solver iteration, one step of 1/60 s.
struct BulletSlime {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftBodyWorldInfo info;
    std::unique_ptr<btSoftRigidDynamicsWorld> world;
    btSoftBody* body = nullptr;
    std::vector<int> dragged;

    explicit BulletSlime(const SlimeShape& s) {
        world = std::make_unique<btSoftRigidDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        world->setGravity(btVector3(0, 0, 0));
        info.m_dispatcher = &dispatcher;
        info.m_broadphase = &broadphase;
        info.m_gravity.setValue(0, 0, 0);
        info.m_sparsesdf.Initialize();
        const int n = s.mesh->vertexCount();
        // Built node by node: the library's triangle-mesh helper keeps an n × n table of
        // seen edges, which does not fit at 100,000 vertices.
        std::vector<btVector3> nodes(n);
        std::vector<btScalar> masses(n, 1);
        for (int i = 0; i < n; ++i)
            nodes[i] = btVector3(s.mesh->vertices[i].x, s.mesh->vertices[i].y, s.mesh->vertices[i].z);
        body = new btSoftBody(&info, n, nodes.data(), masses.data());
        for (int i = 0; i < n; ++i)
            for (int j : s.ring1[i].neighborsIndexes)
                if (j > i) body->appendLink(i, j);
        const auto& t = s.mesh->triangles;
        for (size_t k = 0; k + 2 < t.size(); k += 3) body->appendFace(t[k], t[k + 1], t[k + 2]);
        body->m_cfg.piterations = 1;
        body->m_cfg.kDP = 5.0f / 60;
        body->m_cfg.collisions = 0;
        body->m_materials[0]->m_kLST = 0.5f;
        for (int i = 0; i < n; ++i)
            if ((*s.border)[i]) body->setMass(i, 0);
        world->addSoftBody(body);
        for (int f = 0; f < kFingers; ++f) {
            const Vector3 c = Contact(s, f, 0);
            int best = 0;
            float bestD = 1e30f;
            for (int i = 0; i < n; ++i) {
                const float dd = Vector3::Distance(s.mesh->vertices[i], c);
                if (dd < bestD && !(*s.border)[i]) bestD = dd, best = i;
            }
            dragged.push_back(best);
        }
    }
    ~BulletSlime() {
        world->removeSoftBody(body);
        delete body;
    }
    void Frame(const SlimeShape& s, int k) {
        for (int f = 0; f < kFingers; ++f) {
            const Vector3 c = Contact(s, f, k);
            btSoftBody::Node& node = body->m_nodes[dragged[f]];
            node.m_v = (btVector3(c.x, c.y, c.z) - node.m_x) * 60.0f;
        }
        world->stepSimulation(1.0f / 60, 1, 1.0f / 60);
    }
};

void BM_Bullet(benchmark::State& state) {
    const SlimeShape& s = TheWorld().shapes[state.range(0)];
    if (!s.mesh) return state.SkipWithError("mesh missing");
    BulletSlime b(s);
    int k = 0;
    for (auto _ : state) {
        b.Frame(s, k++);
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = s.mesh->vertexCount();
    state.SetLabel(s.name);
}

void Shapes(benchmark::internal::Benchmark* b, bool modes) {
    for (int shape = 0; shape < 8; ++shape)
        for (int mode = 0; mode < (modes ? 4 : 1); ++mode) {
            // The shipped meshes with the water modes off and both on; every mode on the grids.
            if (modes && shape < 5 && (mode == 1 || mode == 2)) continue;
            b->Args({shape, mode});
        }
}

BENCHMARK(BM_Deformer)
    ->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, true); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Limit)->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, true); })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bullet)->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, false); })->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
