// The soak drill: random ten-finger input on every game scene. After a warm-up the heap in
// use must stay flat, and no position, vertex or clock may become NaN or infinite. Once the
// game has a wallet, its balance must equal what was credited minus what was spent.
// Usage: gloop_soak_drill [--frames N per scene] [--seed S] [--scene NAME]
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/runner.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace {

using namespace gloop;

struct SoakFinger {
    bool down = false;
    Vector2 at;
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool MeshFinite(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return true;
    for (const Vector3& v : mesh->vertices)
        if (!Finite(v)) return false;
    return true;
}

// Counts objects with a non-finite position or mesh vertex.
int CountNonFinite() {
    int bad = 0;
    Engine::ForEachObject([&](GameObject& go) {
        bool ok = Finite(go.transform()->position());
        if (auto* f = go.GetComponent<MeshFilter>()) ok = ok && MeshFinite(f->sharedMesh);
        if (auto* s = go.GetComponent<SkinnedMeshRenderer>()) ok = ok && MeshFinite(s->sharedMesh);
        bad += ok ? 0 : 1;
    });
    return bad + (std::isfinite(Time::time()) ? 0 : 1);
}

size_t HeapInUse() { return mallinfo2().uordblks; }

struct SceneResult {
    std::string scene;
    int frames = 0;
    int nonFinite = 0;
    long heapGrowth = 0;
    long secondHalfGrowth = 0;
    double msPerFrame = 0;
    std::string economy = "no wallet in this scene";
    bool economyOk = true;
};

// The wallet's public state, once the economy is built: the balance against what went in
// and out (the state fields "currency", "credited", "spent").
void CheckEconomy(SceneResult& r, int startBalance) {
    const auto state = BuildDump()["state"];
    if (!state.contains("RewardedVideoController")) return;
    const auto& w = state["RewardedVideoController"];
    if (!w.contains("credited") || !w.contains("spent")) {
        r.economy = "wallet without credited/spent in its state: balance not checked";
        return;
    }
    const long expected = startBalance + w["credited"].get<long>() - w["spent"].get<long>();
    r.economyOk = w["currency"].get<long>() == expected;
    r.economy = "balance " + std::to_string(w["currency"].get<long>()) + ", expected " + std::to_string(expected);
}

SceneResult Soak(const std::string& scene, int frames, unsigned seed) {
    SceneResult r;
    r.scene = scene;
    EngineConfig config;
    config.assetsRoot = GLOOP_ASSETS_DIR;
    config.seed = seed;
    Engine::Init(std::move(config));
    Log::SetEcho(false);
    RegisterAllComponents();
    if (!SceneManager::LoadSceneNow(scene)) {
        r.nonFinite = -1;
        return r;
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1), step(-12, 12);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    SoakFinger fingers[10];
    InputFrame in;
    // Scratch buffers grow to the most fingers and contacts they meet, which random input
    // takes a while to reach; a leak keeps growing through the second half as well.
    const int warmup = std::min(frames / 10, 100000);
    size_t heapStart = 0, heapHalf = 0;
    const int startBalance = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        in.fingers.clear();
        for (int id = 0; id < 10; ++id) {
            SoakFinger& fg = fingers[id];
            Finger t;
            t.id = id;
            t.lastPosition = fg.at;
            if (!fg.down) {
                if (unit(rng) > 0.04f) continue;
                fg.down = true;
                fg.at = {unit(rng) * w, unit(rng) * h};
                t.phase = TouchPhase::Began;
            } else if (unit(rng) < 0.03f) {
                fg.down = false;
                t.phase = unit(rng) < 0.1f ? TouchPhase::Canceled : TouchPhase::Ended;
            } else {
                const Vector2 d{step(rng), step(rng)};
                fg.at = {std::clamp(fg.at.x + d.x, 0.0f, w), std::clamp(fg.at.y + d.y, 0.0f, h)};
                t.phase = d.x == 0 && d.y == 0 ? TouchPhase::Stationary : TouchPhase::Moved;
            }
            t.position = fg.at;
            if (t.phase == TouchPhase::Began) t.lastPosition = fg.at;
            in.fingers.push_back(t);
        }
        // No pointer of its own: the input's rule lets it follow a finger, as on a phone.
        Engine::Frame(in);
        if (f == warmup) heapStart = HeapInUse();
        if (f == frames / 2) heapHalf = HeapInUse();
        if (f % 1000 == 999) r.nonFinite += CountNonFinite();
    }
    r.msPerFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
    r.frames = frames;
    r.nonFinite += CountNonFinite();
    r.heapGrowth = static_cast<long>(HeapInUse()) - static_cast<long>(heapStart);
    r.secondHalfGrowth = static_cast<long>(HeapInUse()) - static_cast<long>(heapHalf);

    CheckEconomy(r, startBalance);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20000;
    unsigned seed = 1;
    std::vector<std::string> scenes;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--scene")) scenes.push_back(argv[i + 1]);
    }
    if (scenes.empty()) {
        EngineConfig config;
        config.assetsRoot = GLOOP_ASSETS_DIR;
        Engine::Init(std::move(config));
        scenes = SceneManager::buildScenes();  // the game's own list
    }
    // Flat: what a few frames of scratch may round up to, not a leak of bytes per frame. The
    // second half is the judge: scenes that spawn coins and items reach their largest pools
    // some time after the warm-up, while a leak keeps growing to the end.
    constexpr long kFlatBytes = 256 * 1024;
    bool ok = !scenes.empty();
    for (const std::string& scene : scenes) {
        const SceneResult r = Soak(scene, frames, seed);
        const bool pass = r.nonFinite == 0 && r.secondHalfGrowth <= kFlatBytes && r.economyOk;
        std::printf(
            "soak %-10s %d frames, %.3f ms/frame, %d non-finite, heap %+ld bytes after warm-up "
            "(%+ld in the second half), %s%s\n",
            scene.c_str(), r.frames, r.msPerFrame, r.nonFinite, r.heapGrowth, r.secondHalfGrowth, r.economy.c_str(),
            pass ? "" : "  FAILED");
        ok = ok && pass;
    }
    return ok ? 0 : 1;
}
