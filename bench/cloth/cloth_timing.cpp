// The slime's frame budget (deformer, cloth stage and the drawn surface's normals, four
// kneading fingers) on each shipped mesh, as a plain timing loop that builds natively and as
// WebAssembly, so the two builds can be compared on one machine (Google Benchmark has no
// WebAssembly build here). Prints the fastest of repeated runs, in microseconds per frame.
// Usage: gloop_cloth_timing [ASSETS_DIR] [FRAMES]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

// Each repetition builds a new slime, kneads it for 60 untimed frames, then times `frames` more
// and records their mean. The smallest mean is returned, since interruptions by the system only
// make a run slower. `vertices` is an output.
double TimeMesh(const std::string& name, int frames, int reps, int& vertices) {
    auto text = Resources::Load<TextAsset>("SlimeMeshes/" + name + "Preset");
    if (!text) {
        std::fprintf(stderr, "cloth_timing: no mesh preset %s\n", name.c_str());
        std::exit(2);
    }
    const MeshSettings preset = ReadMeshSettings(nlohmann::json::parse(text->text), name);
    vertices = preset.mesh->vertexCount();
    // Contact depth: 0.1 beyond the collider's low-z face. A centre of 0 and a depth of 1 would
    // give 0 - 0.5 - 0.1 = -0.6.
    const float press = preset.boxColliderCenter.z - 0.5f * preset.boxColliderSize.z - 0.1f;
    std::vector<double> runs;
    for (int r = 0; r < reps; ++r) {
        GameObject* go = GameObject::Create("Slime");
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = preset.mesh->vertices;
        mesh->triangles = preset.mesh->triangles;
        go->AddComponent<SkinnedMeshRenderer>()->sharedMesh = mesh;
        auto* d = go->AddComponent<MeshDeformer>();
        d->isVertexBorder = preset.isVertexBorder;
        d->vertexNeighbors = preset.vertexNeighbors;
        d->vertexNeighbors_2 = preset.vertexNeighbors_2;
        d->sqrMagn_FingerRadius = 0.64f;
        d->isActiveMove = true;
        d->Init();
        auto* cloth = go->AddComponent<Cloth>();
        const size_t n = mesh->vertices.size();
        cloth->coefficients.resize(n);
        // The preset distance only decides between zero and non-zero here: 0 stays 0, while 0.5
        // and 2 both become 3.
        for (size_t i = 0; i < n; ++i)
            cloth->coefficients[i] = {preset.cloth_maxDistance[i] != 0 ? 3.0f : 0.0f,
                                      preset.cloth_collisionSphereDistance[i]};
        InputFrame in;
        // The ids 0 to 3 match the finger index passed to AddDeformingForce below.
        for (int f = 0; f < 4; ++f) {
            Finger t;
            t.id = f;
            t.phase = TouchPhase::Moved;
            in.fingers.push_back(t);
        }
        Input::SetFrame(in);
        cloth->Simulate(1.0f / 60.0f);
        std::vector<Vector3> normals;
        double sink = 0;
        auto frame = [&](int k) {
            d->Update();
            for (int f = 0; f < 4; ++f) {
                // f % 2 picks the side and f / 2 the row, so finger 2 circles around (-1, 1). A
                // circle of radius 0.8 takes about 52 frames (2 pi / 0.12), and the fingers run
                // one radian apart.
                const float cx = f % 2 ? 1.0f : -1.0f, cy = f / 2 ? 1.0f : -1.0f, a = 0.12f * k + f;
                d->AddDeformingForce({cx + 0.8f * std::cos(a), cy + 0.8f * std::sin(a), press}, f);
            }
            d->LateUpdate();
            cloth->Simulate(1.0f / 60.0f);
            // Cleared every frame so that nothing carries over; assign reuses the storage after
            // the first frame, which keeps this allocation out of the timed loop.
            normals.assign(n, Vector3{});
            AccumulateFaceNormals(*mesh, cloth->vertices, normals);
            for (Vector3& v : normals) v = v.normalized();
            // Using a result of each frame keeps the optimiser from dropping the normals as
            // unused, and a NaN or infinity here stays in the sum until the check after the
            // timing.
            sink += normals[n / 2].z;
        };
        for (int k = 0; k < 60; ++k) frame(k);  // warm up: the kneading reaches its stride
        const auto start = std::chrono::steady_clock::now();
        // Counting on from 60 continues the circles where the warm-up left them, so the fingers
        // don't jump as the clock starts.
        for (int k = 60; k < 60 + frames; ++k) frame(k);
        const auto end = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::micro>(end - start).count() / frames);
        if (!std::isfinite(sink)) std::exit(3);
        DestroyImmediate(go);
    }
    return *std::min_element(runs.begin(), runs.end());
}

}  // namespace
}  // namespace gloop

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : "assets";
    // Text that is not a number reads as 0 and is raised to 10, as is a negative count, so the
    // mean never divides by zero.
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
    gloop::Log::SetEcho(false);
    gloop::EngineConfig config;
    config.assetsRoot = assets;
    gloop::Engine::Init(std::move(config));
    gloop::Engine::Frames(1);
    std::printf("mesh      vertices  us/frame (deformer + cloth + normals, 4 fingers)\n");
    for (const char* name : {"Blob", "Oval", "Pad", "Dome", "Canvas"}) {
        int vertices = 0;
        const double us = gloop::TimeMesh(name, frames, 7, vertices);
        std::printf("%-8s  %8d  %8.1f\n", name, vertices, us);
    }
    gloop::Engine::Shutdown();
    return 0;
}
