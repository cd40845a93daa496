// What the host loop asks of a window backend: its events, showing a drawn frame, the
// drawing size and where the player's store lives. The native window and the web page
// implement it; the host loop in app/ does everything else.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backends/events/touch_tracker.h"
#include "platform/engine/store.h"

namespace gloop {

/// Events that are not input: they go to the host loop, not the game.
struct WindowEvents {
    bool quit = false;        ///< the window was closed
    bool screenshot = false;  ///< the player asked for a capture (F12)
};

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    /// This frame's input (a TouchTracker's output) and the other events, from everything
    /// that arrived since the last call.
    virtual InputFrame PollEvents(WindowEvents& events) = 0;
    /// Shows the frame the renderer drew (a buffer swap; the browser presents on its own).
    virtual void Present() = 0;
    /// Drawing size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Drawing pixels per inch, as near as the platform tells it.
    virtual float dpi() const { return 160.0f; }
    /// Drawing pixels each edge loses to notches and system bars; none by default.
    virtual void safeInsets(float& left, float& bottom, float& right, float& top) const {
        left = bottom = right = top = 0;
    }
    /// The player's store where this platform keeps it (a file, localStorage).
    virtual std::unique_ptr<StoreBackend> OpenStore() = 0;
    /// Folder for files the game writes itself.
    virtual std::string dataFolder() const = 0;
    /// Folder for the player's screenshots; empty where there is none.
    virtual std::string picturesFolder() const = 0;
    /// False where audio may only start inside a user gesture (browsers).
    virtual bool audioStartsAtOnce() const = 0;
    /// Installs what only this device can do (the host bridge's host, vibration) into the
    /// engine's Device; called right after the engine starts. Nothing by default.
    virtual void InstallDeviceServices() {}

    /// Set by the host loop: called when the window is hidden (true) or shown again (false),
    /// at once, since a hidden page may never run another frame.
    std::function<void(bool hidden)> onVisibility;
    /// Set by the host loop: called inside a user gesture (touch, click).
    std::function<void()> onGesture;
};

}  // namespace gloop
