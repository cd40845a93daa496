/*
 * Runs an SDL window with an OpenGL ES 2 context, turns its events into the game's per-frame
 * input, and finds the folders for saved data and pictures. Open has to succeed before polling or
 * presenting, because it creates the window and measures the drawable size that finger positions
 * are scaled by. PollEvents then drains the SDL queue into the touch tracker, which hands back one
 * input frame, and Present shows what was drawn. Close undoes Open and also runs from the
 * destructor. The folder functions need no window: they read environment variables and create what
 * is missing.
 */
#include "platform/backends/sdl/sdl_window.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace gloop::sdl {

namespace {

// Returns false for a key the game does not use and leaves the output unset, so callers must test
// the result before reading it.
bool KeyOf(SDL_Keycode sym, KeyCode& key) {
    switch (sym) {
        case SDLK_ESCAPE:
        // Android's back button acts as Escape.
        case SDLK_AC_BACK:
            key = KeyCode::Escape;
            return true;
        case SDLK_SPACE:
            key = KeyCode::Space;
            return true;
        case SDLK_LEFT:
            key = KeyCode::Left;
            return true;
        case SDLK_RIGHT:
            key = KeyCode::Right;
            return true;
        case SDLK_UP:
            key = KeyCode::Up;
            return true;
        case SDLK_DOWN:
            key = KeyCode::Down;
            return true;
        case SDLK_TAB:
            key = KeyCode::Tab;
            return true;
        case SDLK_RETURN:
            key = KeyCode::Return;
            return true;
        default:
            return false;
    }
}

// Creates a folder together with its missing parents by calling mkdir on each longer prefix:
// "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading slash, which would otherwise
// give an empty first prefix. An empty path makes nothing and returns true.
bool MakeFolder(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        // Cuts at each slash and once more at the end of the string, so the last folder is made
        // without a trailing slash.
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        // EEXIST is the normal case for parents that are already there; any other error stops the
        // walk, since deeper folders would fail too.
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

SdlWindow::~SdlWindow() { Close(); }

// On failure this fills in the error text and leaves no window or context behind.
bool SdlWindow::Open(const std::string& title, int width, int height, std::string& error) {
    // The mouse arrives as touch finger 0, so one code path serves mouse and touch screen.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // The opposite direction is turned off, or a real finger would also arrive as mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // Portrait at the requested size, or as large as fits the display's usable height.
    SDL_Rect usable;
    // Only the height is tested, and both sides shrink by the same factor to keep the shape: 720
    // by 1280 on a display with 1000 usable rows becomes 534 by 950. If the bounds cannot be read,
    // the requested size stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h) {
        float scale = static_cast<float>(usable.h) * 0.95f / static_cast<float>(height);
        width = static_cast<int>(width * scale);
        height = static_cast<int>(height * scale);
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Close would skip SDL_Quit here because neither handle is set, so it is called directly.
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    // The error text is copied before Close, whose own SDL calls could replace it.
    if (!context_) {
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        Close();
        return false;
    }
    // Asks for swaps that wait for the display's refresh, which paces a loop that calls Present;
    // the result is not checked, so a driver may decline.
    SDL_GL_SetSwapInterval(1);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    // The display's diagonal DPI in window points, scaled to drawing pixels on high-DPI
    // screens; a display that does not say is taken as an ordinary 96 DPI monitor.
    float ddpi = 0;
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    // The negated test also catches NaN, not just zero and negative values.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = 96;
    // A 110 DPI display with an 800-point window drawn at 1600 pixels gives 220.
    dpi_ = ddpi * (windowW > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(windowW) : 1.0f);
    return true;
}

// Frees in reverse order of creation: context, window, then SDL itself. GL objects must be
// released before this, while the context still exists. Clearing the handles makes a second call
// do nothing, so the destructor can follow an explicit Close.
void SdlWindow::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (context_ || window_) SDL_Quit();
    context_ = nullptr;
    window_ = nullptr;
}

// Handles everything queued since the last call and then closes the input frame, so call it once
// per game frame. The flags in the output are only ever set to true here; a caller that reuses the
// struct must clear them itself.
InputFrame SdlWindow::PollEvents(WindowEvents& out) {
    SDL_Event e;
    const bool wasHidden = hidden_;
    // On a 1000 by 2000 drawable, (0.25, 0.1) becomes (250, 1800). The size is read per event, so
    // fingers queued after a resize already use the new one.
    auto pixels = [this](float nx, float ny) {
        // SDL gives normalised positions from the top-left; the game counts from the bottom.
        return Vector2{nx * drawableWidth_, (1.0f - ny) * drawableHeight_};
    };
    // Finger ids are per device (the mouse's own "touch device" also counts from 0).
    auto finger = [](const SDL_TouchFingerEvent& t) {
        // The device id fills the high half: device 1, finger 0 gives 4294967296, while device 0,
        // finger 1 gives 1. The unsigned cast keeps the shift well defined for negative ids, such
        // as SDL's mouse touch device.
        return static_cast<int64_t>((static_cast<uint64_t>(t.touchId) << 32) ^ static_cast<uint64_t>(t.fingerId));
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_FINGERDOWN:
                touches_.FingerDown(finger(e.tfinger), pixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                touches_.FingerMove(finger(e.tfinger), pixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                touches_.FingerUp(finger(e.tfinger), pixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_KEYDOWN: {
                KeyCode k;
                // Ignoring key repeat gives one screenshot per press, however long F12 is held.
                if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) out.screenshot = true;
                if (KeyOf(e.key.keysym.sym, k)) touches_.KeyDown(k);
                break;
            }
            case SDL_KEYUP: {
                KeyCode k;
                if (KeyOf(e.key.keysym.sym, k)) touches_.KeyUp(k);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        hidden_ = true;
                        // The matching finger-up or key-up may never reach a hidden window, so
                        // held input is dropped now instead of sticking.
                        touches_.CancelAll();
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_EXPOSED:
                        hidden_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Losing focus drops held input too, but the window may still be in view,
                        // so the hidden flag stays as it is.
                        touches_.CancelAll();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // This event follows every size change, whether made by the user or by
                        // code; finger scaling depends on the refreshed values.
                        SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    // Reported once, after the queue is empty, and only for a net change: a window hidden and
    // shown again within one poll triggers no call.
    if (hidden_ != wasHidden && onVisibility) onVisibility(hidden_);
    return touches_.NextFrame();
}

void SdlWindow::Present() { SDL_GL_SwapWindow(window_); }

// Asking for the store also creates the data folder if it is missing.
std::unique_ptr<StoreBackend> SdlWindow::OpenStore() { return MakeFileStoreBackend(UserDataFolder() + "/store.json"); }
std::string SdlWindow::dataFolder() const { return UserDataFolder(); }
std::string SdlWindow::picturesFolder() const { return UserPicturesFolder(); }

// Tries XDG_DATA_HOME, then HOME: with only HOME=/home/u the result is /home/u/.local/share/gloop.
// With neither set, or if the folder cannot be made, it falls back to the working directory, so
// the result is never empty.
std::string UserDataFolder() {
    std::string base;
    // A variable that is set but empty counts as unset; otherwise the folder would land at the
    // root as "/gloop".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
    else return ".";
    std::string folder = base + "/gloop";
    return MakeFolder(folder) ? folder : ".";
}

// Unlike the data folder, this one gets no subfolder of its own, so files land directly among the
// user's pictures.
std::string UserPicturesFolder() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/Pictures";
    // An empty name is tested first because MakeFolder would accept it. Any failure falls through
    // to the data folder.
    if (!folder.empty() && MakeFolder(folder)) return folder;
    return UserDataFolder();
}

}  // namespace gloop::sdl
