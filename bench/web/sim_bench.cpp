// The sandbox's two simulations frame by frame, with the same code built natively and as
// WebAssembly, so the two builds' times can be compared on one machine. Google Benchmark has
// no WebAssembly build here, hence a plain timing loop: the fastest of repeated runs of N
// frames (on a shared machine the fastest run is the one least disturbed by other work).
// Usage: gloop_sim_bench [ASSETS_DIR] [FRAMES]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/runner.h"
#include "core/sandbox_controls.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

// Four fingers circling their own points around the screen centre, all down all the time.
InputFrame FourFingers(int frame, int width, int height) {
    InputFrame in;
    const float cx[4] = {0.38f, 0.62f, 0.38f, 0.62f}, cy[4] = {0.42f, 0.42f, 0.58f, 0.58f};
    for (int f = 0; f < 4; ++f) {
        float a = 0.15f * frame + f * 1.57f;
        Finger t;
        t.id = f;
        t.position = {(cx[f] + 0.06f * std::cos(a)) * width, (cy[f] + 0.06f * std::sin(a)) * height};
        t.phase = frame == 0 ? TouchPhase::Began : TouchPhase::Moved;
        in.fingers.push_back(t);
    }
    return in;
}

// Microseconds per frame: the fastest of `reps` runs of `frames` frames each.
double TimeFrames(bool lattice, int frames, int reps, const std::string& assets) {
    std::vector<double> runs;
    for (int r = 0; r < reps; ++r) {
        EngineConfig config;
        config.assetsRoot = assets;
        Engine::Init(std::move(config));
        RegisterAllComponents();
        if (!SceneManager::LoadSceneNow("Sandbox")) {
            std::fprintf(stderr, "sim_bench: no Sandbox scene under %s\n", assets.c_str());
            std::exit(2);
        }
        Engine::Frames(3);
        if (lattice && SandboxControls::Instance) SandboxControls::Instance->ShowLattice(true);
        Engine::Frames(3);
        for (int k = 0; k < 30; ++k) Engine::Frame(FourFingers(k, 720, 1280));  // warm up
        auto start = std::chrono::steady_clock::now();
        for (int k = 30; k < 30 + frames; ++k) Engine::Frame(FourFingers(k, 720, 1280));
        auto end = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::micro>(end - start).count() / frames);
        // A figure is only worth printing if the fingers really worked the simulation.
        nlohmann::json state = BuildDump()["state"];
        bool worked =
            lattice ? state["GameManager"]["points"].get<int>() > 0 && state["GameManager"]["maxDepth"].get<float>() > 0
                    : state["MeshDeformer"]["captured"].get<int>() > 0;
        if (!worked) {
            std::fprintf(stderr, "sim_bench: run %d: the fingers did not reach the %s: %s\n", r,
                         lattice ? "lattice" : "slime", state.dump().c_str());
            std::exit(3);
        }
        Engine::Shutdown();
    }
    return *std::min_element(runs.begin(), runs.end());
}

}  // namespace
}  // namespace gloop

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : "assets";
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
    gloop::Log::SetEcho(false);
#ifdef __EMSCRIPTEN__
    const char* build = "wasm";
#else
    const char* build = "native";
#endif
    std::printf("{\"build\": \"%s\", \"frames\": %d, \"slimeFrameUs\": %.1f, \"latticeFrameUs\": %.1f}\n", build,
                frames, gloop::TimeFrames(false, frames, 9, assets), gloop::TimeFrames(true, frames, 9, assets));
    return 0;
}
