// The engine: one world of objects and the frame loop that drives it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/function_ref.h"
#include "platform/engine/input.h"
#include "platform/engine/store.h"

namespace gloop {

class GameObject;

struct EngineConfig {
    std::string assetsRoot = "assets";
    int screenWidth = 720;
    int screenHeight = 1280;
    uint32_t seed = 1;
    /// Fixed frame time in seconds; 0 means the backend passes measured times.
    double fixedFrameTime = 1.0 / 60.0;
    std::unique_ptr<StoreBackend> store;  ///< memory store when null
    std::string persistentDataPath = ".";
};

namespace Engine {
/// Destroys everything, then sets up a fresh world (tests call it in SetUp).
void Init(EngineConfig config);
/// Destroys every object and flushes the store.
void Shutdown();
/// One frame, in the numbered steps of docs/architecture.md ("Engine frame"): clocks,
/// input, start, frame steps, routines, late steps, cloth and audio sources, render hook,
/// end-of-frame routines, deferred destruction and scene switch, store flush. `dt` is the
/// measured frame time (ignored when a fixed frame time is set).
void Frame(const InputFrame& input, float dt = 0);
/// Runs n frames with no input.
void Frames(int n);
/// Called between the late steps and the end-of-frame routines (the backend draws there).
void SetRenderHook(std::function<void()> hook);
void SetScreenSize(int width, int height);
/// Pixels per inch of the screen, for widgets sized in millimetres (ignored unless > 0).
void SetScreenDpi(float dpi);
/// Pixels each edge of the screen loses to notches, rounded corners and system bars.
void SetSafeInsets(float left, float bottom, float right, float top);
/// Real seconds passed to the clocks per frame when running headless.
double fixedFrameTime();
/// Pauses game time (window hidden); real time still runs.
void SetPaused(bool paused);
/// Visits every live object: each root in creation order, followed by its subtree.
/// Allocates nothing, so per-frame code (ray casts, drawing) may use it.
void ForEachObject(FunctionRef<void(GameObject&)> fn);
}  // namespace Engine

}  // namespace gloop
