#include "platform/engine/input.h"

#include <algorithm>

#include "platform/engine/render.h"

namespace gloop {
namespace {

struct InputState {
    std::vector<Finger> fingers;
    std::vector<Finger> lastFrame;  // the previous frame's fingers; swapped, so both keep their capacity
    Pointer pointer;
    int pointerFinger = -1;  // id of the finger the pointer follows, -1 for none
    std::vector<KeyCode> keysDown;
    std::vector<KeyCode> keysHeld;
    std::function<bool(Vector2)> overUi;
};

InputState& S() {
    static InputState s;
    return s;
}

bool Contains(const std::vector<KeyCode>& keys, KeyCode k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

const Finger* FindFinger(const std::vector<Finger>& fingers, int id) {
    for (const Finger& f : fingers)
        if (f.id == id) return &f;
    return nullptr;
}

// The primary pointer follows one finger from the frame it lands to the frame it lifts. A
// finger landing meanwhile, even one with a lower id, does not take the pointer over: that
// would turn a stroke into a straight line from one finger to the other. Frame by frame:
//
// | fingers this frame (id phase)     | pointer              | follows afterwards |
// |-----------------------------------|----------------------|--------------------|
// | 1 Began                           | down, held at 1      | 1                  |
// | 1 Moved, 0 Began                  | held at 1            | 1                  |
// | 1 Ended, 0 Moved                  | up at 1              | none               |
// | 0 Moved                           | none (0 was down already) | none          |
// | 0 Ended                           | none                 | none               |
// | 3 Began, 2 Began                  | down, held at 2 (lowest of those landing) | 2 |
// | 2 Ended, 4 Began                  | up at 2              | none (4 landed while the pointer was taken) |
//
// A finger that vanishes from the input ends (SetFrame lists it once more as Ended), so the
// pointer always sees its finger's last frame.
void FollowFinger(const std::vector<Finger>& fingers, int& followed, Pointer& out) {
    out = Pointer{};
    if (followed >= 0) {
        const Finger* f = FindFinger(fingers, followed);
        if (!f) {
            followed = -1;
            return;
        }
        out.position = f->position;
        out.held = f->down();
        out.up = !f->down();
        if (out.up) followed = -1;
        return;
    }
    const Finger* landed = nullptr;
    for (const Finger& f : fingers)
        if (f.phase == TouchPhase::Began && (!landed || f.id < landed->id)) landed = &f;
    if (!landed) return;
    followed = landed->id;
    out.down = out.held = true;
    out.position = landed->position;
}

}  // namespace

namespace Input {

const std::vector<Finger>& fingers() { return S().fingers; }
const Pointer& pointer() { return S().pointer; }
bool GetKeyDown(KeyCode key) { return Contains(S().keysDown, key); }
bool GetKey(KeyCode key) { return Contains(S().keysHeld, key) || Contains(S().keysDown, key); }

void SetFrame(const InputFrame& frame) {
    InputState& s = S();
    std::swap(s.fingers, s.lastFrame);
    s.fingers.clear();
    for (const Finger& given : frame.fingers) {
        if (FindFinger(s.fingers, given.id)) continue;  // one record per finger
        const Finger* before = FindFinger(s.lastFrame, given.id);
        if (before && !before->down()) before = nullptr;  // lifted last frame: this is a new touch
        Finger f = given;
        if (before) {
            f.lastPosition = before->position;
            f.startedOverUi = before->startedOverUi || given.startedOverUi;
            if (f.phase == TouchPhase::Began)
                f.phase = f.position == f.lastPosition ? TouchPhase::Stationary : TouchPhase::Moved;
        } else {
            if (!f.down()) continue;  // lifted before it was ever seen down: it touched nothing
            f.phase = TouchPhase::Began;
            f.lastPosition = f.position;
            f.startedOverUi = given.startedOverUi || IsOverUi(f.position);
        }
        s.fingers.push_back(f);
    }
    // Every consumer relies on seeing a finger's last frame: one that vanished has lifted.
    for (const Finger& before : s.lastFrame) {
        if (!before.down() || FindFinger(s.fingers, before.id)) continue;
        Finger f = before;
        f.lastPosition = before.position;
        f.phase = TouchPhase::Ended;
        s.fingers.push_back(f);
    }
    FollowFinger(s.fingers, s.pointerFinger, s.pointer);
    if (frame.pointer.any()) s.pointer = frame.pointer;
    // Element-wise assignment keeps the vectors' capacity: no allocation per frame.
    s.keysDown.assign(frame.keysDown.begin(), frame.keysDown.end());
    s.keysHeld.assign(frame.keysHeld.begin(), frame.keysHeld.end());
}

void Reset() {
    InputState& s = S();
    s.fingers.clear();
    s.lastFrame.clear();
    s.pointer = Pointer{};
    s.pointerFinger = -1;
    s.keysDown.clear();
    s.keysHeld.clear();
}

void MarkFingersStartedOverUi() {
    for (Finger& f : S().fingers) f.startedOverUi = true;
}

void SetOverUiQuery(std::function<bool(Vector2)> query) { S().overUi = std::move(query); }
bool IsOverUi(Vector2 screen) { return S().overUi && S().overUi(screen); }

}  // namespace Input

Vector3 Finger::WorldPosition(float distance, const Camera* camera) const {
    if (!camera) return {position.x, position.y, distance};
    return camera->ScreenToWorldPoint({position.x, position.y, distance});
}

Vector3 Finger::LastWorldPosition(float distance, const Camera* camera) const {
    if (!camera) return {lastPosition.x, lastPosition.y, distance};
    return camera->ScreenToWorldPoint({lastPosition.x, lastPosition.y, distance});
}

}  // namespace gloop
