// Resumable work spread over frames. A routine is a callable that does one step and says
// how long to wait before the next; C++17 has no coroutines on both toolchains.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gloop {

class Behaviour;

struct Wait {
    enum class Kind { Done, NextFrame, EndOfFrame, Seconds, RealSeconds };
    Kind kind = Kind::Done;
    float seconds = 0;

    static Wait Done() { return {Kind::Done, 0}; }
    /// Resume after the next frame's frame steps.
    static Wait NextFrame() { return {Kind::NextFrame, 0}; }
    /// Resume after this frame's late steps and drawing.
    static Wait EndOfFrame() { return {Kind::EndOfFrame, 0}; }
    /// Game time (stops under time scale 0).
    static Wait Seconds(float s) { return {Kind::Seconds, s}; }
    /// Real time (runs under time scale 0).
    static Wait RealSeconds(float s) { return {Kind::RealSeconds, s}; }
};

using RoutineFn = std::function<Wait()>;

/// Builds a routine from steps run in order, each returning the wait before the next one.
/// A step may return Wait::Done() to end the routine early.
RoutineFn Steps(std::vector<RoutineFn> steps);

/// Handle to stop a running routine; 0 is none.
using RoutineId = uint64_t;

/// Starts a routine owned by `owner`: it runs its first step now, and stops when the owner
/// is destroyed or its object deactivated. Returns 0 if it finished at once.
RoutineId StartRoutine(Behaviour* owner, RoutineFn fn);
void StopRoutine(RoutineId id);
void StopAllRoutines(Behaviour* owner);
bool IsRoutineRunning(RoutineId id);

}  // namespace gloop
