#include "platform/engine/routine.h"

#include <algorithm>
#include <memory>

#include "platform/engine/detail/world.h"
#include "platform/engine/object.h"

namespace gloop {

using detail::Phase;
using detail::World;

RoutineFn Steps(std::vector<RoutineFn> steps) {
    auto list = std::make_shared<std::vector<RoutineFn>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    return [list, next]() -> Wait {
        if (*next >= list->size()) return Wait::Done();
        Wait w = (*list)[(*next)++]();
        if (w.kind != Wait::Kind::Done && *next >= list->size()) {
            // The last step's wait still happens; the routine ends when it is over.
            list->push_back([] { return Wait::Done(); });
        }
        return w;
    };
}

namespace {

// Fills in when a routine that just returned `wait` may run again.
void Schedule(detail::RoutineEntry& e, Wait wait) {
    auto& w = World();
    e.wait = wait;
    int frame = w.clock.frameCount;
    switch (wait.kind) {
        case Wait::Kind::Done:
            e.finished = true;
            break;
        case Wait::Kind::NextFrame:
            e.resumeFrame = frame + 1;
            break;
        case Wait::Kind::EndOfFrame:
            // Asked for at or after this frame's end: the next frame's end.
            e.resumeFrame =
                (w.phase == Phase::EndOfFrame || w.phase == Phase::Sweep || w.phase == Phase::Idle) ? frame + 1 : frame;
            break;
        case Wait::Kind::Seconds:
            e.wakeAt = w.clock.time + wait.seconds;
            e.resumeFrame = frame + 1;  // a zero wait still yields one frame
            break;
        case Wait::Kind::RealSeconds:
            e.wakeAt = w.clock.unscaledTime + wait.seconds;
            e.resumeFrame = frame + 1;
            break;
    }
}

bool OwnerAlive(const detail::RoutineEntry& e) {
    return IsLiveHandle(e.ownerSlot, e.ownerGeneration) && e.owner->alive();
}

// Clocks and wake times are doubles, each rounded once; a wait from a time that is not a
// whole number of steps may then end an ulp short of its frame. No wait needs to be finer
// than this, and no double clock rounds by as much in years of play.
constexpr double kWaitTolerance = 1e-7;

bool Due(const detail::RoutineEntry& e, Phase phase) {
    auto& w = World();
    if (e.finished || w.clock.frameCount < e.resumeFrame) return false;
    switch (e.wait.kind) {
        case Wait::Kind::EndOfFrame:
            return phase == Phase::EndOfFrame;
        case Wait::Kind::NextFrame:
            return phase == Phase::Routines;
        case Wait::Kind::Seconds:
            return phase == Phase::Routines && w.clock.time >= e.wakeAt - kWaitTolerance;
        case Wait::Kind::RealSeconds:
            return phase == Phase::Routines && w.clock.unscaledTime >= e.wakeAt - kWaitTolerance;
        case Wait::Kind::Done:
            return false;
    }
    return false;
}

}  // namespace

RoutineId StartRoutine(Behaviour* owner, RoutineFn fn) {
    if (!owner || !fn) return 0;
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) return 0;
    auto& w = World();
    detail::RoutineEntry e;
    e.id = w.nextRoutineId++;
    e.owner = owner;
    e.ownerSlot = owner->slot();
    e.ownerGeneration = owner->generation();
    e.fn = std::move(fn);
    Wait first = e.fn();  // runs up to its first wait at once
    if (first.kind == Wait::Kind::Done) return 0;
    Schedule(e, first);
    RoutineId id = e.id;
    w.routines.push_back(std::move(e));
    return id;
}

void StopRoutine(RoutineId id) {
    for (auto& e : World().routines)
        if (e.id == id) e.finished = true;
}

void StopAllRoutines(Behaviour* owner) { detail::StopRoutinesOf(owner); }

bool IsRoutineRunning(RoutineId id) {
    for (auto& e : World().routines)
        if (e.id == id) return !e.finished && OwnerAlive(e);
    return false;
}

namespace detail {

void StopRoutinesOf(const Behaviour* owner) {
    for (auto& e : World().routines)
        if (e.owner == owner) e.finished = true;
}

void ResumeRoutines(Phase phase) {
    auto& rs = World().routines;
    // Index loop: a resumed step may start new routines, which append to the list; they
    // wait for their own first resume time.
    const size_t count = rs.size();
    for (size_t i = 0; i < count; ++i) {
        if (!OwnerAlive(rs[i])) {
            rs[i].finished = true;
            continue;
        }
        if (!Due(rs[i], phase)) continue;
        RoutineFn fn = std::move(rs[i].fn);  // the vector may reallocate during the call
        Wait next = fn();
        rs[i].fn = std::move(fn);
        if (!rs[i].finished) Schedule(rs[i], next);
    }
    rs.erase(std::remove_if(rs.begin(), rs.end(), [](const RoutineEntry& e) { return e.finished; }), rs.end());
}

}  // namespace detail
}  // namespace gloop
