// Turns a backend's pointer and key events into one InputFrame per frame. Shared by the
// window and web backends; knows nothing of SDL or the browser.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/input.h"

namespace gloop {

/// Each OS finger (any 64-bit id) gets the lowest free small finger id, as phones number
/// them; the mouse arrives as just another finger and so is finger 0 when alone.
///
/// Phases seen by the game, frame by frame:
///
/// | events since the last frame     | this frame          | next frame        |
/// |---------------------------------|---------------------|-------------------|
/// | down                            | Began               | Stationary/Moved  |
/// | move (position changed)         | Moved, delta set    | Stationary        |
/// | none while down                 | Stationary          |                   |
/// | up                              | Ended               | gone              |
/// | down and up (a quick tap)       | Began               | Ended             |
/// | cancel (window lost focus)      | Canceled            | gone              |
///
/// Its output is the frame's finger records (id, phase, position, last position); the engine
/// adds whether each started over a widget and which one drives the primary pointer.
class TouchTracker {
public:
    /// Positions in pixels, origin lower-left.
    void FingerDown(int64_t osId, Vector2 position);
    void FingerMove(int64_t osId, Vector2 position);
    void FingerUp(int64_t osId, Vector2 position);
    /// Every finger lifts without a release (focus lost, touchcancel).
    void CancelAll();
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    /// This frame's input (fingers sorted by id, keys); advances the phases for the next one.
    InputFrame NextFrame();
    int fingersDown() const;

private:
    struct Tracked {
        int64_t osId = 0;
        int id = 0;
        Vector2 position;
        Vector2 lastFramePosition;
        bool released = false;  // went up since the last frame
        bool canceled = false;
        bool reported = false;  // Began has been reported
    };
    Tracked* Find(int64_t osId);
    std::vector<Tracked> fingers_;
    std::vector<KeyCode> keysDown_;
    std::vector<KeyCode> keysHeld_;
};

}  // namespace gloop
