// The native window: SDL2 with a GL ES 2 context, its events turned into per-frame input.
#pragma once

#include <string>

#include "platform/backends/events/platform_window.h"

struct SDL_Window;

namespace gloop::sdl {

class SdlWindow : public PlatformWindow {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// A portrait window of the given logical size, scaled down to fit the display. False
    /// with `error` set when there is no display or no GL ES 2 context.
    bool Open(const std::string& title, int width, int height, std::string& error);
    void Close();
    /// Drains the event queue; mouse and touch screens both become fingers, F12 asks for a
    /// screenshot, hiding or minimising the window calls onVisibility.
    InputFrame PollEvents(WindowEvents& events) override;
    void Present() override;
    int width() const override { return drawableWidth_; }
    int height() const override { return drawableHeight_; }
    float dpi() const override { return dpi_; }
    /// store.json in the user's data folder.
    std::unique_ptr<StoreBackend> OpenStore() override;
    std::string dataFolder() const override;
    std::string picturesFolder() const override;
    bool audioStartsAtOnce() const override { return true; }
    /// Minimised or hidden.
    bool hidden() const { return hidden_; }

private:
    TouchTracker touches_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    float dpi_ = 96.0f;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    bool hidden_ = false;
};

/// The user's data folder for the game ($XDG_DATA_HOME/gloop or ~/.local/share/gloop), made
/// if missing; "." when there is no home.
std::string UserDataFolder();
/// The user's pictures folder ($XDG_PICTURES_DIR, ~/Pictures, or the data folder).
std::string UserPicturesFolder();

}  // namespace gloop::sdl
