// The native window: SDL2 with a GL ES 2 context, its events turned into per-frame input.
#pragma once

#include <string>

#include "platform/backends/events/touch_tracker.h"

struct SDL_Window;

namespace gloop::sdl {

struct WindowEvents {
    bool quit = false;
    bool screenshot = false;  ///< the capture key (F12) was pressed
};

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// A portrait window of the given logical size, scaled down to fit the display. False
    /// with `error` set when there is no display or no GL ES 2 context.
    bool Open(const std::string& title, int width, int height, std::string& error);
    void Close();
    /// Drains the event queue into `touches`; mouse and touch screens both become fingers.
    WindowEvents Poll(TouchTracker& touches);
    void Swap();
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    /// Minimised or hidden: the game clock pauses and frames slow down.
    bool hidden() const { return hidden_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    bool hidden_ = false;
};

/// The user's data folder for the game ($XDG_DATA_HOME/gloop or ~/.local/share/gloop), made
/// if missing; "." when there is no home.
std::string UserDataFolder();
/// The user's pictures folder ($XDG_PICTURES_DIR, ~/Pictures, or the data folder).
std::string UserPicturesFolder();

}  // namespace gloop::sdl
