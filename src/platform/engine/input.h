// Fingers, the primary pointer and the keys: one frame's input as the game reads it.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.h"

namespace gloop {

class Camera;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen: the record the event layer (touch tracker, runner script) makes
/// and every consumer reads (the deformer's touch driver, the lattice's finger pass, the
/// widgets through the primary pointer). The engine completes `lastPosition` and
/// `startedOverUi` when it takes a frame's input.
struct Finger {
    int id = 0;                            ///< small number: the lowest free one when the finger landed
    TouchPhase phase = TouchPhase::Began;  ///< Began on the first frame, Ended/Canceled on the last
    Vector2 position;                      ///< pixels, origin lower-left
    Vector2 lastPosition;                  ///< pixels, the previous frame's position (`position` on Began)
    bool startedOverUi = false;            ///< landed on a widget; set it to ignore the finger until it lifts

    /// Down now: every phase but Ended and Canceled.
    bool down() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
    /// Down in the previous frame: every phase but Began.
    bool wasDown() const { return phase != TouchPhase::Began; }
    Vector2 delta() const { return position - lastPosition; }
    /// Screen position as a world point `distance` in front of the camera.
    Vector3 WorldPosition(float distance, const Camera* camera) const;
    Vector3 LastWorldPosition(float distance, const Camera* camera) const;
};

/// The primary pointer ("mouse 0"): a script's pointer, or the finger it follows.
struct Pointer {
    bool down = false;  ///< pressed this frame
    bool held = false;  ///< down now (also on the frame it was pressed)
    bool up = false;    ///< released this frame
    Vector2 position;   ///< pixels, origin lower-left
    bool any() const { return down || held || up; }
};

enum class KeyCode { Escape, Space, Left, Right, Up, Down, Tab, Return };

/// One frame's input as a backend or a script gives it.
struct InputFrame {
    std::vector<Finger> fingers;  ///< fingers down now or lifted since the last frame
    Pointer pointer;              ///< a pointer of its own (script steps); none: a finger drives it
    std::vector<KeyCode> keysDown;
    std::vector<KeyCode> keysHeld;
};

namespace Input {
/// This frame's fingers in the order the event layer gave them: every finger down now, and
/// once more (Ended or Canceled) each finger lifted since the last frame.
const std::vector<Finger>& fingers();
/// The primary pointer. Without a pointer of its own in the input it follows one finger
/// from the frame that finger lands until the frame it lifts (see input.cpp).
const Pointer& pointer();
bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
/// Takes the frame's input (the engine calls it at frame start): a finger not seen down in
/// the last frame begins now, one seen down and missing now ends now at its last position,
/// and `lastPosition` and `startedOverUi` carry over from the last frame.
void SetFrame(const InputFrame& frame);
/// Forgets every finger and the pointer (a fresh world).
void Reset();
/// Marks every finger down now as started over a widget, so it is ignored until it lifts.
void MarkFingersStartedOverUi();
/// Asked when a finger lands: is this screen point over an interface element?
void SetOverUiQuery(std::function<bool(Vector2)> query);
bool IsOverUi(Vector2 screen);
}  // namespace Input

}  // namespace gloop
