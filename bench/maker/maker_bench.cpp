// Items and coins riding on the slime in the play scene ("CreateGameScene"), measured three
// ways in the same run:
//  - whole engine frames with four kneading fingers, with 300 mini items and a coin on the
//    slime and without them (the difference is what the items cost in a real frame);
//  - the items' and coins' own per-frame work alone (the spawner fetching the cloth's
//    vertices, every ChildObject's late step, every Coin's check), called directly;
//  - the limit: one flat loop copying 300 cloth vertices into 300 positions.
// And the one-off cost of creating the 300 items at the end of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/runner.h"
#include "core/slime_game.h"
#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "maker/child_objects_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace {

using namespace gloop;

constexpr int kFingers = 4;
constexpr int kItems = ChildObjectsController::kMiniItemsCount;

// Four fingers circling near the slime's middle, as the tests knead.
InputFrame KneadFrame(int frame, bool first) {
    InputFrame in;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    for (int k = 0; k < kFingers; ++k) {
        Finger t;
        t.id = k;
        const float a = 0.12f * frame + 1.7f * k;
        const float cx = 0.5f + 0.05f * std::cos(2.1f * k), cy = 0.5f + 0.04f * std::sin(2.1f * k);
        t.position = {(cx + 0.03f * std::cos(a)) * w, (cy + 0.02f * std::sin(a)) * h};
        t.phase = first ? TouchPhase::Began : TouchPhase::Moved;
        in.fingers.push_back(t);
    }
    return in;
}

// The play scene with the slime shown and, if asked, 300 mini items and one coin on it.
void SetUpPlay(bool withItems) {
    Log::SetEcho(false);
    EngineConfig config;
    config.assetsRoot = std::string(GLOOP_SOURCE_DIR) + "/assets";
    Engine::Init(std::move(config));
    static bool registered = false;
    if (!registered) RegisterAllComponents();
    registered = true;
    SceneManager::LoadSceneNow("CreateGameScene");
    Engine::Frames(1);
    SlimeSettings::Instance->SetSettings(0);
    SlimeGame::Instance->Open();
    SlimeGame::Instance->timer_SpawnCoin = 1e9f;  // no timed coin spawns inside the timing
    Engine::Frames(3);
    if (withItems) {
        ChildObjectsController* spawner = ChildObjectsController::Instance;
        spawner->SetItem(-12, true);
        spawner->CreateObjects(kItems);
        spawner->CreatNewCoin();
        Engine::Frames(1);
    }
}

// Frames prepared up front: building the touch list is not the frame's work.
std::vector<InputFrame> KneadFrames(int count) {
    std::vector<InputFrame> frames;
    frames.reserve(count);
    for (int i = 0; i < count; ++i) frames.push_back(KneadFrame(i, i == 0));
    return frames;
}

void BM_PlayFrame(benchmark::State& state) {
    const bool withItems = state.range(0) != 0;
    SetUpPlay(withItems);
    const std::vector<InputFrame> frames = KneadFrames(600);
    for (int i = 0; i < 60; ++i) Engine::Frame(frames[i]);  // fingers down, lists at their sizes
    size_t i = 60;
    for (auto _ : state) {
        // The circling fingers repeat every 600 frames; skipping the "began" frame keeps them down.
        Engine::Frame(frames[i]);
        i = i + 1 < frames.size() ? i + 1 : 1;
    }
    state.counters["items"] = ChildObjectsController::Instance->GetCountItems();
    state.SetLabel(withItems ? "300 mini items + coin, 4 fingers" : "no items, 4 fingers");
    Engine::Shutdown();
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the items and the coin do per frame, without the rest of the frame: the spawner's
// frame step (the cloth's vertices fetched once), each item's late step, the coin's check.
void BM_ItemsAndCoinFollowCloth(benchmark::State& state) {
    SetUpPlay(true);
    const std::vector<InputFrame> frames = KneadFrames(90);
    for (const InputFrame& f : frames) Engine::Frame(f);  // the cloth has moved away from rest
    ChildObjectsController* spawner = ChildObjectsController::Instance;
    std::vector<ChildObject*> riders;
    std::vector<Coin*> coins;
    Engine::ForEachObject([&](GameObject& go) {
        if (auto* c = go.GetComponent<ChildObject>(); c && go.activeInHierarchy()) riders.push_back(c);
        if (auto* c = go.GetComponent<Coin>(); c && go.activeInHierarchy()) coins.push_back(c);
    });
    for (auto _ : state) {
        spawner->Update();
        for (ChildObject* r : riders) r->LateUpdate();
        for (Coin* c : coins) c->Update();
        benchmark::ClobberMemory();
    }
    state.counters["riders"] = static_cast<double>(riders.size());
    Engine::Shutdown();
}
BENCHMARK(BM_ItemsAndCoinFollowCloth)->Unit(benchmark::kMicrosecond);

// The limit: 300 positions copied from a cloth array through a vertex index each.
void BM_FollowClothLimit(benchmark::State& state) {
    std::vector<Vector3> cloth(1261);
    for (size_t i = 0; i < cloth.size(); ++i) cloth[i] = {std::sin(i * 0.1f), std::cos(i * 0.1f), i * 0.001f};
    std::vector<int> vertex(kItems);
    std::vector<Vector3> position(kItems);
    Random::InitState(7);
    for (int& v : vertex) v = Random::Range(0, static_cast<int>(cloth.size()));
    for (auto _ : state) {
        for (int k = 0; k < kItems; ++k) position[k] = cloth[vertex[k]];
        benchmark::DoNotOptimize(position.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FollowClothLimit)->Unit(benchmark::kMicrosecond);

// One-off: the end-of-frame step that creates 300 items from their template.
void BM_CreateThreeHundredItems(benchmark::State& state) {
    SetUpPlay(false);
    ChildObjectsController* spawner = ChildObjectsController::Instance;
    spawner->SetItem(-12, true);
    for (auto _ : state) {
        for (int k = 0; k < kItems; ++k) spawner->CreatNewObject_2d();
        state.PauseTiming();
        spawner->ClearItems();
        Engine::Frames(1);
        state.ResumeTiming();
    }
    Engine::Shutdown();
}
BENCHMARK(BM_CreateThreeHundredItems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
