#include "platform/backends/events/touch_tracker.h"

#include <algorithm>

namespace gloop {

TouchTracker::Tracked* TouchTracker::Find(int64_t osId) {
    for (auto& f : fingers_)
        if (f.osId == osId && !f.released && !f.canceled) return &f;
    return nullptr;
}

void TouchTracker::FingerDown(int64_t osId, Vector2 position) {
    if (Tracked* f = Find(osId)) {  // a repeated down without an up: treat it as a move
        f->position = position;
        return;
    }
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Tracked& f) { return f.id == id; })) ++id;
    Tracked t;
    t.osId = osId;
    t.id = id;
    t.position = t.lastFramePosition = position;
    fingers_.push_back(t);
}

void TouchTracker::FingerMove(int64_t osId, Vector2 position) {
    if (Tracked* f = Find(osId)) f->position = position;
}

void TouchTracker::FingerUp(int64_t osId, Vector2 position) {
    if (Tracked* f = Find(osId)) {
        f->position = position;
        f->released = true;
    }
}

void TouchTracker::CancelAll() {
    for (auto& f : fingers_) f.canceled = true;
}

void TouchTracker::KeyDown(KeyCode key) {
    if (std::find(keysHeld_.begin(), keysHeld_.end(), key) != keysHeld_.end()) return;  // auto-repeat
    keysHeld_.push_back(key);
    keysDown_.push_back(key);
}

void TouchTracker::KeyUp(KeyCode key) {
    keysHeld_.erase(std::remove(keysHeld_.begin(), keysHeld_.end(), key), keysHeld_.end());
}

int TouchTracker::fingersDown() const {
    return static_cast<int>(
        std::count_if(fingers_.begin(), fingers_.end(), [](const Tracked& f) { return !f.released && !f.canceled; }));
}

InputFrame TouchTracker::NextFrame() {
    InputFrame frame;
    std::sort(fingers_.begin(), fingers_.end(), [](const Tracked& a, const Tracked& b) { return a.id < b.id; });
    // Fingers still down are compacted in place: the list keeps its capacity from frame to frame.
    size_t kept = 0;
    frame.fingers.reserve(fingers_.size());
    for (Tracked& f : fingers_) {
        Finger out;
        out.id = f.id;
        out.position = f.position;
        out.lastPosition = f.lastFramePosition;
        bool gone = false;
        if (!f.reported) {
            // A finger that went down is reported as Began first, even if it has already
            // lifted: a quick tap must not vanish between two frames.
            out.phase = TouchPhase::Began;
            out.lastPosition = f.position;
            f.reported = true;
        } else if (f.canceled) {
            out.phase = TouchPhase::Canceled;
            gone = true;
        } else if (f.released) {
            out.phase = TouchPhase::Ended;
            gone = true;
        } else {
            out.phase = out.delta() == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        f.lastFramePosition = f.position;
        frame.fingers.push_back(out);
        if (!gone) fingers_[kept++] = f;
    }
    fingers_.resize(kept);
    frame.keysDown = std::move(keysDown_);
    keysDown_.clear();
    frame.keysHeld = keysHeld_;
    return frame;
}

}  // namespace gloop
