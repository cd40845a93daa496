// The engine's single world state, shared by the platform's own .cpp files only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_load.h"

namespace gloop::detail {

// One clock as runs of equal steps: within a run the time is start + count × step, one
// rounding per frame instead of one more per frame, so a fixed frame time lands on whole
// seconds exactly (240 frames of 1/60 s are 4 s, not 4.0000002) and hours of play do not
// drift. A new step (time scale, pause, a measured frame) starts a new run.
struct ClockRun {
    double start = 0;
    double step = -1;
    int64_t frames = 0;
    double Advance(double now, double dt) {
        if (dt != step) {
            start = now;
            step = dt;
            frames = 0;
        }
        ++frames;
        return start + static_cast<double>(frames) * step;
    }
};

struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    ClockRun gameRun, realRun;
    int frameCount = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
};

struct AppSettings {
    int targetFrameRate = -1;
    int vSyncCount = 1;
    int screenWidth = 720;
    int screenHeight = 1280;
    float dpi = 320;
    float safeLeft = 0, safeBottom = 0, safeRight = 0, safeTop = 0;  // pixels the screen's edges lose
    bool neverSleep = false;                                         // the screen stays on while the game runs
    bool quitRequested = false;
    std::string persistentDataPath = ".";
};

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct RoutineEntry {
    RoutineId id = 0;
    Behaviour* owner = nullptr;
    uint32_t ownerSlot = 0, ownerGeneration = 0;
    RoutineFn fn;
    Wait wait;
    double wakeAt = 0;    // game or real time for the timed waits
    int resumeFrame = 0;  // first frame in which the wait may end
    bool finished = false;
};

enum class Phase { Idle, Start, Update, Routines, LateUpdate, Render, EndOfFrame, Sweep };

struct WorldState {
    Clock clock;
    AppSettings app;
    double fixedFrameTime = 1.0 / 60.0;
    bool paused = false;
    Phase phase = Phase::Idle;

    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero handle is null
    std::vector<uint32_t> freeSlots;

    std::vector<std::unique_ptr<GameObject>> objects;  // every object, creation order
    std::vector<Behaviour*> behaviours;                // sorted by (order, creation)
    bool behavioursDirty = false;
    uint64_t nextCreationSeq = 1;
    bool anyDestroyPending = false;
    int buildDepth = 0;  // > 0 while a scene or prefab is being built: lifecycle waits

    std::vector<RoutineEntry> routines;
    RoutineId nextRoutineId = 1;

    std::string sceneName;
    std::string pendingScene;
    std::shared_ptr<SceneLoad> sceneLoad;  // a background load under way
    uint64_t sceneGeneration = 1;
    std::vector<std::string> buildScenes;
    bool buildScenesLoaded = false;

    std::function<void()> renderHook;
};

WorldState& World();

/// Lifecycle helpers used by objects and scenes.
void AwakeAndEnable(GameObject& go);
void RunOnDisable(Behaviour& b);
void RegisterBehaviour(Behaviour* b);
void StopRoutinesOf(const Behaviour* owner);
void EnsureBehavioursSorted();
/// The registered name of a component's type (or its C++ name when unregistered).
std::string ComponentTypeName(const Component& c);
/// Swaps in the pending scene at the frame's end (scene.cpp).
void SwitchPendingScene();
/// Destroys at once, without the frame's sweep.
void DestroyNow(GameObject* go);
/// Resumes the routines whose wait ends in this phase (routine.cpp).
void ResumeRoutines(Phase phase);

}  // namespace gloop::detail
