#include "platform/engine/input.h"

#include <algorithm>

#include "platform/engine/render.h"

namespace gloop {
namespace {

struct InputState {
    InputFrame frame;
    std::function<bool(Vector2)> overUi;
    std::vector<Finger> fingers;
};

InputState& S() {
    static InputState s;
    return s;
}

bool Contains(const std::vector<KeyCode>& keys, KeyCode k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

const Touch kNoTouch{};

}  // namespace

namespace Input {

int touchCount() { return static_cast<int>(S().frame.touches.size()); }
const Touch& GetTouch(int index) {
    auto& t = S().frame.touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : kNoTouch;
}
const std::vector<Touch>& touches() { return S().frame.touches; }
bool GetMouseButtonDown(int button) { return button == 0 && S().frame.pointerDown; }
bool GetMouseButton(int button) { return button == 0 && S().frame.pointerHeld; }
bool GetMouseButtonUp(int button) { return button == 0 && S().frame.pointerUp; }
Vector3 mousePosition() { return {S().frame.pointerPosition.x, S().frame.pointerPosition.y, 0}; }
bool GetKeyDown(KeyCode key) { return Contains(S().frame.keysDown, key); }
bool GetKey(KeyCode key) { return Contains(S().frame.keysHeld, key) || Contains(S().frame.keysDown, key); }

void SetFrame(const InputFrame& frame) {
    InputFrame& f = S().frame;
    if (&frame == &f) return;
    // Element-wise assignment keeps the vectors' capacity: no allocation per frame.
    f.touches.assign(frame.touches.begin(), frame.touches.end());
    f.keysDown.assign(frame.keysDown.begin(), frame.keysDown.end());
    f.keysHeld.assign(frame.keysHeld.begin(), frame.keysHeld.end());
    f.pointerDown = frame.pointerDown;
    f.pointerHeld = frame.pointerHeld;
    f.pointerUp = frame.pointerUp;
    f.pointerPosition = frame.pointerPosition;
    // A touch screen drives the primary pointer with its first finger when the backend
    // gave no pointer of its own, as phones do.
    if (!f.pointerDown && !f.pointerHeld && !f.pointerUp && !f.touches.empty()) {
        const Touch* first = &f.touches[0];
        for (const Touch& t : f.touches)
            if (t.fingerId < first->fingerId) first = &t;
        f.pointerPosition = first->position;
        f.pointerDown = first->phase == TouchPhase::Began;
        f.pointerUp = first->phase == TouchPhase::Ended || first->phase == TouchPhase::Canceled;
        f.pointerHeld = !f.pointerUp;
    }
}

const InputFrame& frame() { return S().frame; }
void SetOverUiQuery(std::function<bool(Vector2)> query) { S().overUi = std::move(query); }
bool IsOverUi(Vector2 screen) { return S().overUi && S().overUi(screen); }

}  // namespace Input

Vector3 Finger::GetWorldPosition(float distance, const Camera* camera) const {
    if (!camera) return {screenPosition.x, screenPosition.y, distance};
    return camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, distance});
}

Vector3 Finger::GetLastWorldPosition(float distance, const Camera* camera) const {
    if (!camera) return {lastScreenPosition.x, lastScreenPosition.y, distance};
    return camera->ScreenToWorldPoint({lastScreenPosition.x, lastScreenPosition.y, distance});
}

namespace Fingers {

std::vector<Finger>& GetFingers() { return S().fingers; }

// Keeps one record per finger id: a finger that was lifted (no longer among the touches, or
// ended) is listed once more with set = false, then dropped.
void Update(const InputFrame& frame) {
    auto& fingers = S().fingers;
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [](const Finger& f) { return !f.set; }),
                  fingers.end());
    for (Finger& f : fingers) {
        f.lastSet = f.set;
        f.set = false;
        f.lastScreenPosition = f.screenPosition;
    }
    for (const Touch& t : frame.touches) {
        bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.index == t.fingerId; });
        if (it == fingers.end()) {
            if (!down) continue;  // lifted before we ever saw it down
            Finger f;
            f.index = t.fingerId;
            f.set = true;
            f.lastSet = false;
            f.screenPosition = f.lastScreenPosition = t.position;
            f.startedOverGui = Input::IsOverUi(t.position);
            fingers.push_back(f);
            continue;
        }
        it->set = down;
        it->screenPosition = t.position;
    }
}

void Clear() { S().fingers.clear(); }

}  // namespace Fingers
}  // namespace gloop
