// The one host loop of the window and the web page: boot, frame, pause, resume, shutdown.
#pragma once

#include <chrono>
#include <string>

#include "app/runner.h"
#include "platform/backends/al/al_audio.h"
#include "platform/backends/events/platform_window.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/ui/ui_draw.h"

namespace gloop {

/// Drives the engine on a PlatformWindow. The desktop calls Frame in a loop; the web page
/// once per animation frame (emscripten_set_main_loop). The steps of a frame are numbered in
/// docs/architecture.md ("Host frame").
class HostLoop : public RunHost {
public:
    /// `options.assets` is where the scenes are read from; the window must be open.
    HostLoop(PlatformWindow& window, RunOptions options);
    ~HostLoop() override;
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    /// Starts the engine, the renderer and the audio, and loads the scene. 0, or the exit
    /// code with error() saying why (everything started is closed again).
    int Boot();
    /// One frame; false when the run is over (window closed, the game quit, the script or
    /// --frames ended, a script step failed).
    bool Frame();
    /// The window was hidden: the store is written, game time and sound stop.
    void Pause();
    /// Shown again; the hidden time does not count as one long frame.
    void Resume();
    /// Writes --dump and --screenshot, the store, and closes everything; the exit code.
    int Shutdown();

    bool paused() const { return paused_; }
    bool scripted() const { return inputs_.scripted(); }
    const std::string& error() const { return error_; }
    /// Frames played since Boot.
    int framesDrawn() const { return framesDrawn_; }
    /// Milliseconds summed since the last ResetTimes: whole frames, and their drawing part.
    double frameMs() const { return frameMs_; }
    double renderMs() const { return renderMs_; }
    int timedFrames() const { return timedFrames_; }
    void ResetTimes();

    /// Draws the current state again and reads it back before any swap, so a capture never
    /// depends on what a swapped-out buffer still holds.
    bool Screenshot(const std::string& file) override;
    /// The same frame as an opaque picture (the game's own screenshots read it this way).
    bool ReadFrame(Texture2D& out);

private:
    using Clock = std::chrono::steady_clock;
    void Draw();
    void Close();

    PlatformWindow& window_;
    RunOptions options_;
    RunInputs inputs_;
    gl::GlRenderer renderer_;
    al::AlAudio audio_;
    UiDrawList ui_;
    std::string error_;
    bool booted_ = false;
    bool paused_ = false;
    int code_ = 0;
    Clock::time_point last_;
    int framesDrawn_ = 0;
    double frameMs_ = 0, renderMs_ = 0;
    int timedFrames_ = 0;
};

}  // namespace gloop
