// Clocks, application settings and the seeded random generator.
#include <algorithm>
#include <random>

#include "platform/engine/detail/world.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"

namespace gloop {

namespace Time {
// These readers return fields of the world's clock and compute nothing, so their values change
// only when that clock is written.
float deltaTime() { return detail::World().clock.deltaTime; }
float unscaledDeltaTime() { return detail::World().clock.unscaledDeltaTime; }
double time() { return detail::World().clock.time; }
double unscaledTime() { return detail::World().clock.unscaledTime; }
// Returns the same stored field as unscaledTime(); it does not sample a timer at the moment of the
// call.
double realtimeSinceStartup() { return detail::World().clock.unscaledTime; }
int frameCount() { return detail::World().clock.frameCount; }
float timeScale() { return detail::World().clock.timeScale; }
// A negative scale is stored as 0, so this setter can stop game time but not reverse it.
void SetTimeScale(float scale) { detail::World().clock.timeScale = scale < 0 ? 0 : scale; }
float fixedDeltaTime() { return detail::World().clock.fixedDeltaTime; }
// A zero or negative step is ignored and the previous one stays in force.
void SetFixedDeltaTime(float step) {
    if (step > 0) detail::World().clock.fixedDeltaTime = step;
}
}  // namespace Time

namespace Application {
int targetFrameRate() { return detail::World().app.targetFrameRate; }
void SetTargetFrameRate(int fps) { detail::World().app.targetFrameRate = fps; }
int vSyncCount() { return detail::World().app.vSyncCount; }
void SetVSyncCount(int n) { detail::World().app.vSyncCount = n; }
const char* productName() { return "Gloop"; }
const std::string& persistentDataPath() { return detail::World().app.persistentDataPath; }
// Only raises a flag and returns, so the code after the call still runs.
void Quit() { detail::World().app.quitRequested = true; }
bool quitRequested() { return detail::World().app.quitRequested; }
}  // namespace Application

namespace Screen {
int width() { return detail::World().app.screenWidth; }
int height() { return detail::World().app.screenHeight; }
float dpi() { return detail::World().app.dpi; }
// Clamps each inset to the screen, then takes what is left between opposite edges. With a width of
// 1000, left 50 and right 30 give x 50 and width 920; left 600 and right 600 overlap and give
// width 0 instead of a negative one.
Rect safeArea() {
    const auto& a = detail::World().app;
    const float w = static_cast<float>(a.screenWidth), h = static_cast<float>(a.screenHeight);
    const float l = std::clamp(a.safeLeft, 0.0f, w), b = std::clamp(a.safeBottom, 0.0f, h);
    return {l, b, std::max(0.0f, w - l - std::clamp(a.safeRight, 0.0f, w)),
            std::max(0.0f, h - b - std::clamp(a.safeTop, 0.0f, h))};
}
void SetNeverSleep(bool on) { detail::World().app.neverSleep = on; }
bool neverSleeps() { return detail::World().app.neverSleep; }
}  // namespace Screen

namespace Random {
namespace {
// One generator serves every function in this namespace, so an extra draw anywhere shifts all
// later results. It starts from seed 1, which makes runs that never call InitState repeat the same
// sequence.
std::mt19937& Engine() {
    static std::mt19937 rng(1);
    return rng;
}
// 24 random bits as a float in [0, 1]: dividing by 2^24 - 1 makes 1 reachable, as the
// float ranges promise both ends.
float Unit() { return static_cast<float>(Engine()() >> 8) / 16777215.0f; }
}  // namespace

void InitState(uint32_t seed) { Engine().seed(seed); }

int Range(int minInclusive, int maxExclusive) {
    // An empty or reversed interval returns the minimum without using up a draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracts in 64 bits because the difference of two ints can overflow int; the largest one,
    // 4294967295, still fits the unsigned span.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform for spans that do not divide 2^32.
    uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    // With span 10, limit is 4294967290, so the six draws from there up are thrown away and each
    // remainder 0 to 9 is equally likely.
    uint32_t r;
    do {
        r = Engine()();
    } while (r >= limit);
    // The remainder can exceed the largest int, so the sum is also made in 64 bits before it is
    // narrowed.
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Range(float minInclusive, float maxInclusive) { return minInclusive + (maxInclusive - minInclusive) * Unit(); }

float value() { return Unit(); }

// Picks points in the enclosing cube until one lies in the ball, which keeps the density even.
// About half the tries succeed, so the number of draws used varies from call to call.
Vector3 insideUnitSphere() {
    for (;;) {
        Vector3 v{Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        float m = v.magnitude();
        // Very short vectors are drawn again, since dividing by a length near zero would give a
        // poor direction or none.
        if (m > 1e-4f) return v / m;
    }
}

Vector2 insideUnitCircle() {
    for (;;) {
        Vector2 v{Unit() * 2 - 1, Unit() * 2 - 1};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}
}  // namespace Random

}  // namespace gloop
