// Touches, the primary pointer, the back key and the touch package's finger list.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.h"

namespace gloop {

class Camera;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       ///< pixels, origin lower-left
    Vector2 deltaPosition;  ///< pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { Escape, Space, Left, Right, Up, Down, Tab, Return };

/// One frame's raw input as a backend or a script gives it.
struct InputFrame {
    std::vector<Touch> touches;  ///< touches down or ended this frame
    bool pointerDown = false;    ///< primary pointer pressed this frame
    bool pointerHeld = false;    ///< primary pointer down now
    bool pointerUp = false;      ///< primary pointer released this frame
    Vector2 pointerPosition;     ///< pixels, origin lower-left
    std::vector<KeyCode> keysDown;
    std::vector<KeyCode> keysHeld;
};

namespace Input {
int touchCount();
const Touch& GetTouch(int index);
const std::vector<Touch>& touches();
bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();
bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
/// Replaces the input seen from the next frame on (the engine calls it at frame start).
void SetFrame(const InputFrame& frame);
const InputFrame& frame();
/// Asked when a finger goes down: is this screen point over an interface element?
void SetOverUiQuery(std::function<bool(Vector2)> query);
bool IsOverUi(Vector2 screen);
}  // namespace Input

/// A finger as the touch package lists it.
struct Finger {
    int index = 0;
    bool set = false;             ///< down now
    bool lastSet = false;         ///< down in the previous frame
    bool startedOverGui = false;  ///< writable: a finger can be told to be ignored
    Vector2 screenPosition;       ///< pixels
    Vector2 lastScreenPosition;
    /// Screen position as a world point `distance` in front of the camera.
    Vector3 GetWorldPosition(float distance, const Camera* camera) const;
    Vector3 GetLastWorldPosition(float distance, const Camera* camera) const;
};

namespace Fingers {
/// Fingers down now or down in the previous frame (a lifted finger stays one more frame).
std::vector<Finger>& GetFingers();
/// Rebuilds the list from the frame's touches (the engine calls it at frame start).
void Update(const InputFrame& frame);
void Clear();
}  // namespace Fingers

}  // namespace gloop
