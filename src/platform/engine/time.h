// Frame and game clocks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/math.h"

namespace gloop {

namespace Time {
/// Scaled duration of the current frame in seconds, capped at maximumDeltaTime.
float deltaTime();
/// Unscaled duration of the current frame (capped the same way).
float unscaledDeltaTime();
/// Game time: sum of scaled frame times since start, seconds. Double: a float sum drifts
/// by seconds an hour and misses whole seconds; keep differences of it in double too.
double time();
/// Real time since start, seconds (ignores time scale).
double unscaledTime();
double realtimeSinceStartup();
int frameCount();
float timeScale();
void SetTimeScale(float scale);
float fixedDeltaTime();
void SetFixedDeltaTime(float step);
constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
}  // namespace Time

namespace Application {
/// Wished frames per second; -1 means the platform's default.
int targetFrameRate();
void SetTargetFrameRate(int fps);
int vSyncCount();
void SetVSyncCount(int n);
const char* productName();
/// Folder for files the game writes (screenshots); the backend sets it.
const std::string& persistentDataPath();
void Quit();
bool quitRequested();
}  // namespace Application

namespace Screen {
int width();
int height();
float dpi();
/// The part of the screen clear of notches, rounded corners and system bars, in pixels from
/// the lower left; the whole screen where the platform says nothing.
Rect safeArea();
/// Keeps the screen from dimming or sleeping while the game runs.
void SetNeverSleep(bool on);
bool neverSleeps();
}  // namespace Screen

}  // namespace gloop
