#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/engine/audio.h"
#include "platform/engine/cloth.h"
#include "platform/engine/detail/world.h"
#include "platform/engine/device.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {
namespace detail {

WorldState& World() {
    static WorldState w;
    return w;
}

void RegisterBehaviour(Behaviour* b) {
    auto& w = World();
    b->creationSeq_ = w.nextCreationSeq++;
    w.behaviours.push_back(b);
    w.behavioursDirty = true;
}

void EnsureBehavioursSorted() {
    auto& w = World();
    if (!w.behavioursDirty) return;
    w.behaviours.erase(std::remove(w.behaviours.begin(), w.behaviours.end(), nullptr), w.behaviours.end());
    // Stable on creation order, so components of one type keep the order they were made in.
    std::stable_sort(w.behaviours.begin(), w.behaviours.end(), [](const Behaviour* a, const Behaviour* b) {
        int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->creationSeq_ < b->creationSeq_;
    });
    w.behavioursDirty = false;
}

void RunOnDisable(Behaviour& b) {
    if (!b.enableCalled_) return;
    b.enableCalled_ = false;
    b.OnDisable();
}

// Wakes and enables a subtree that just became active (or was just built), components in
// creation order, parents before children.
void AwakeAndEnable(GameObject& root) {
    std::vector<GameObject*> order{&root};
    for (size_t i = 0; i < order.size(); ++i)
        for (Transform* c : order[i]->transform()->children())
            if (c->gameObject()->activeSelf()) order.push_back(c->gameObject());
    for (GameObject* go : order) {
        if (!go->activeInHierarchy()) continue;
        for (size_t k = 0; k < go->components_.size(); ++k) {
            auto* b = dynamic_cast<Behaviour*>(go->components_[k].get());
            if (!b || !b->alive() || b->awoken_) continue;
            b->awoken_ = true;
            b->Awake();
        }
    }
    for (GameObject* go : order) {
        if (!go->activeInHierarchy()) continue;
        for (size_t k = 0; k < go->components_.size(); ++k) {
            auto* b = dynamic_cast<Behaviour*>(go->components_[k].get());
            if (!b || !b->alive() || !b->enabled_ || b->enableCalled_ || !go->activeInHierarchy()) continue;
            b->enableCalled_ = true;
            b->OnEnable();
        }
    }
}

namespace {

void MarkForDestroy(GameObject* go) {
    if (go->destroyRequested_) return;
    go->destroyRequested_ = true;
    for (auto& c : go->components_) c->destroyRequested_ = true;
    for (Transform* child : go->transform()->children()) MarkForDestroy(child->gameObject());
}

void RunDestroyHooks(GameObject* go) {
    for (auto& c : go->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            RunOnDisable(*b);
            StopRoutinesOf(b);
            if (b->awoken_) b->OnDestroy();
        }
}

// Removes every object and component marked for destruction: hooks first (while the whole
// tree still exists), then unlinking and freeing.
void Sweep() {
    auto& w = World();
    if (!w.anyDestroyPending) return;
    w.anyDestroyPending = false;
    for (size_t i = 0; i < w.objects.size(); ++i) {
        GameObject* go = w.objects[i].get();
        if (go->destroyRequested_) {
            RunDestroyHooks(go);
            continue;
        }
        for (auto& c : go->components_)
            if (c->destroyRequested_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                    RunOnDisable(*b);
                    StopRoutinesOf(b);
                    if (b->awoken_) b->OnDestroy();
                }
    }
    auto& bs = w.behaviours;
    bs.erase(
        std::remove_if(bs.begin(), bs.end(),
                       [](Behaviour* b) { return !b || b->destroyRequested_ || b->gameObject()->destroyRequested_; }),
        bs.end());
    for (auto& obj : w.objects) {
        GameObject* go = obj.get();
        if (go->destroyRequested_) {
            if (Transform* p = go->transform()->parent(); p && !p->gameObject()->destroyRequested_) {
                auto& sib = p->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
            }
            continue;
        }
        auto& cs = go->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(),
                                [](const std::unique_ptr<Component>& c) { return c->destroyRequested_; }),
                 cs.end());
    }
    w.objects.erase(std::remove_if(w.objects.begin(), w.objects.end(),
                                   [](const std::unique_ptr<GameObject>& go) { return go->destroyRequested_; }),
                    w.objects.end());
}

// Behaviours of freed objects become holes rather than being erased: the frame loop may be
// walking this list by index, and erasing would shift a later component past its turn.
void LeaveHoles(const std::vector<GameObject*>& freed, const Component* alone) {
    auto& w = World();
    for (Behaviour*& b : w.behaviours)
        if (b && (b == alone || std::find(freed.begin(), freed.end(), b->gameObject()) != freed.end())) b = nullptr;
    w.behavioursDirty = true;  // compacted before the next sort
    w.anyDestroyPending = true;
}

// Frees one object (with its subtree) or one component now, leaving everything else that
// waits for the frame's sweep where it is.
void FreeNow(Object* object) {
    auto& w = World();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        MarkForDestroy(go);
        std::vector<GameObject*> subtree{go};
        for (size_t i = 0; i < subtree.size(); ++i)
            for (Transform* child : subtree[i]->transform()->children()) subtree.push_back(child->gameObject());
        for (GameObject* g : subtree) RunDestroyHooks(g);
        LeaveHoles(subtree, nullptr);
        if (Transform* p = go->transform()->parent()) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
        }
        w.objects.erase(std::remove_if(w.objects.begin(), w.objects.end(),
                                       [&](const std::unique_ptr<GameObject>& o) {
                                           return std::find(subtree.begin(), subtree.end(), o.get()) != subtree.end();
                                       }),
                        w.objects.end());
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c || !c->gameObject()) return;
    c->destroyRequested_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        RunOnDisable(*b);
        StopRoutinesOf(b);
        if (b->awoken_) b->OnDestroy();
    }
    LeaveHoles({}, c);
    auto& cs = c->gameObject()->components_;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [&](const std::unique_ptr<Component>& o) { return o.get() == c; }),
             cs.end());
}

}  // namespace

void DestroyNow(GameObject* go) {
    if (go) MarkForDestroy(go);
    World().anyDestroyPending = true;
    Sweep();
}

}  // namespace detail

using detail::World;

void Destroy(Object* object) {
    if (!object || !object->alive()) return;
    auto& w = World();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        detail::MarkForDestroy(go);
    } else {
        object->destroyRequested_ = true;
    }
    w.anyDestroyPending = true;
}

void DestroyImmediate(Object* object) {
    if (!object || !object->alive()) return;
    detail::FreeNow(object);
}

namespace Engine {

void Shutdown() {
    auto& w = World();
    for (auto& go : w.objects) detail::MarkForDestroy(go.get());
    w.anyDestroyPending = true;
    detail::Sweep();
    w.routines.clear();
    Store::Save();
}

void Init(EngineConfig config) {
    Shutdown();
    auto& w = World();
    w.clock = detail::Clock{};
    w.app = detail::AppSettings{};
    w.app.screenWidth = config.screenWidth;
    w.app.screenHeight = config.screenHeight;
    w.app.persistentDataPath = config.persistentDataPath;
    w.fixedFrameTime = config.fixedFrameTime;
    w.paused = false;
    w.phase = detail::Phase::Idle;
    w.behaviours.clear();
    w.routines.clear();
    w.sceneName.clear();
    w.pendingScene.clear();
    w.sceneLoad.reset();
    Resources::SetArrivals(nullptr);
    w.buildScenesLoaded = false;
    w.renderHook = nullptr;
    Random::InitState(config.seed);
    Resources::SetRoot(config.assetsRoot);
    Store::Open(config.store ? std::move(config.store) : MakeMemoryStoreBackend());
    Input::Reset();
    Input::SetOverUiQuery(nullptr);
    Device::Reset();
    // Engine-wide settings start over too, so one run or test cannot leak into the next.
    RenderSettings::SetAmbientLight(RenderSettings::kDefaultAmbientLight);
    AudioListener::SetVolume(1.0f);
    RenderTexture::ReleaseAllTemporary();
    RegisterPlatformComponents();
}

void SetRenderHook(std::function<void()> hook) { World().renderHook = std::move(hook); }
void SetScreenSize(int width, int height) {
    World().app.screenWidth = width;
    World().app.screenHeight = height;
}
void SetSafeInsets(float left, float bottom, float right, float top) {
    auto& a = World().app;
    a.safeLeft = std::max(0.0f, left);
    a.safeBottom = std::max(0.0f, bottom);
    a.safeRight = std::max(0.0f, right);
    a.safeTop = std::max(0.0f, top);
}
void SetScreenDpi(float dpi) {
    if (dpi > 0) World().app.dpi = dpi;
}
double fixedFrameTime() { return World().fixedFrameTime; }
void SetPaused(bool paused) { World().paused = paused; }

namespace {
// Recursion instead of an explicit stack: no scratch to allocate, and a callback may itself
// walk the objects (Camera::main inside a draw pass).
void VisitTree(GameObject& go, FunctionRef<void(GameObject&)> fn) {
    fn(go);
    const auto& children = go.transform()->children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->gameObject()->alive()) VisitTree(*children[i]->gameObject(), fn);
}
}  // namespace

void ForEachObject(FunctionRef<void(GameObject&)> fn) {
    auto& objects = World().objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject& go = *objects[i];
        if (!go.transform()->parent() && go.alive()) VisitTree(go, fn);
    }
}

// The numbers are the "Engine frame" steps of docs/architecture.md.
void Frame(const InputFrame& input, float dt) {
    auto& w = World();
    // 1. Clocks.
    auto& clock = w.clock;
    double raw = w.fixedFrameTime > 0 ? w.fixedFrameTime : static_cast<double>(dt);
    if (!(raw >= 0)) raw = 0;  // also catches NaN from a broken backend clock
    const double unscaled = std::min(raw, static_cast<double>(Time::kMaximumDeltaTime));
    const double scaled = w.paused ? 0.0 : unscaled * static_cast<double>(clock.timeScale);
    clock.unscaledDeltaTime = static_cast<float>(unscaled);
    clock.deltaTime = static_cast<float>(scaled);
    clock.time = clock.gameRun.Advance(clock.time, scaled);
    clock.unscaledTime = clock.realRun.Advance(clock.unscaledTime, unscaled);
    ++clock.frameCount;

    // 2. Input: the finger records completed, the primary pointer derived; then the
    // messages posted from outside the frame loop (the host's answers).
    Input::SetFrame(input);
    Device::DeliverPostedMessages();

    detail::EnsureBehavioursSorted();
    auto& bs = w.behaviours;
    // 3. Start. Components made during this frame wait for the next one; index loops keep
    // that true while the list grows underneath.
    w.phase = detail::Phase::Start;
    for (size_t i = 0; i < bs.size(); ++i) {
        Behaviour* b = bs[i];
        if (b && !b->started_ && b->alive() && b->awoken_ && b->isActiveAndEnabled()) {
            b->started_ = true;
            b->Start();
        }
    }
    // 4. Frame steps, by execution order, then creation order.
    const size_t count = bs.size();
    w.phase = detail::Phase::Update;
    for (size_t i = 0; i < count && i < bs.size(); ++i) {
        Behaviour* b = bs[i];
        if (b && b->started_ && b->alive() && b->isActiveAndEnabled()) b->Update();
    }
    // 5. Routines waiting for the next frame or for seconds.
    w.phase = detail::Phase::Routines;
    detail::ResumeRoutines(detail::Phase::Routines);
    // 6. Late steps.
    w.phase = detail::Phase::LateUpdate;
    for (size_t i = 0; i < count && i < bs.size(); ++i) {
        Behaviour* b = bs[i];
        if (b && b->started_ && b->alive() && b->isActiveAndEnabled()) b->LateUpdate();
    }
    // 7. The cloth follows what the late steps wrote; audio sources keep real time.
    for (size_t i = 0; i < count && i < bs.size(); ++i) {
        Behaviour* b = bs[i];
        if (!b || !b->alive() || !b->isActiveAndEnabled()) continue;
        if (auto* cloth = dynamic_cast<Cloth*>(b)) cloth->Simulate(clock.deltaTime);
        else if (auto* source = dynamic_cast<AudioSource*>(b)) source->Advance(clock.unscaledDeltaTime);
    }
    // 8. The backend draws.
    w.phase = detail::Phase::Render;
    if (w.renderHook) w.renderHook();
    // 9. Routines waiting for the end of the frame.
    w.phase = detail::Phase::EndOfFrame;
    detail::ResumeRoutines(detail::Phase::EndOfFrame);
    // 10. Deferred destruction, then a scene switch asked for during the frame.
    w.phase = detail::Phase::Sweep;
    detail::Sweep();
    detail::SwitchPendingScene();
    // 11. The store is flushed once it has been dirty for a while.
    Store::Tick(clock.unscaledTime);
    w.phase = detail::Phase::Idle;
}

void Frames(int n) {
    static const InputFrame kNoInput;
    for (int i = 0; i < n; ++i) Frame(kNoInput);
}

}  // namespace Engine
}  // namespace gloop
