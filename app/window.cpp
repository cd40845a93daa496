// The native window loop: SDL events or a script into the engine, the renderer in the render
// hook, OpenAL after each frame.
#include "app/window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <thread>
#include "platform/backends/al/al_audio.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/texture.h"
#include "platform/engine/time.h"
#include "platform/ui/ui_draw.h"

namespace gloop {

namespace {

bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba) {
    // glReadPixels rows run bottom-up, as Texture2D's do, so the pixels copy straight in.
    Texture2D img(width, height);
    std::memcpy(img.data(), rgba.data(), rgba.size());
    return SavePng(img, file);
}

struct WindowHost : RunHost {
    sdl::SdlWindow* window = nullptr;
    gl::GlRenderer* renderer = nullptr;
    UiDrawList ui;

    void Draw() {
        ui.Clear();
        BuildUiDrawList(ui);
        renderer->DrawFrame(window->drawableWidth(), window->drawableHeight(), &ui);
    }
    // Draws the current state again into the back buffer and reads it before any swap, so
    // the capture never depends on what a swapped-out buffer still holds.
    bool Screenshot(const std::string& file) override {
        Draw();
        std::vector<uint8_t> rgba;
        int w = window->drawableWidth(), h = window->drawableHeight();
        if (!renderer->ReadPixels(w, h, rgba)) return false;
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
        return WritePng(file, w, h, rgba);
    }
};

std::string CaptureName() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return sdl::UserPicturesFolder() + "/" + Application::productName() + "-" + stamp + ".png";
}

}  // namespace

int RunWindow(const RunOptions& options) {
    // Without a display SDL may still "open" a window on some fallback driver and run
    // invisibly; say what is wrong instead. SDL_VIDEODRIVER picks a driver on purpose.
    auto unset = [](const char* name) { return !std::getenv(name) || !*std::getenv(name); };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        std::fprintf(stderr,
                     "gloop: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): use --headless, or 'make "
                     "serve' and open the page in a browser\n");
        return 1;
    }
    sdl::SdlWindow window;
    std::string error;
    if (!window.Open("Gloop", options.screenWidth, options.screenHeight, error)) {
        std::fprintf(stderr, "gloop: %s\n", error.c_str());
        return 1;
    }
    const bool scripted = !options.script.empty();
    EngineConfig config;
    config.assetsRoot = options.assets;
    config.screenWidth = window.drawableWidth();
    config.screenHeight = window.drawableHeight();
    config.seed = options.seed;
    // A script plays the same frames as headless; a person gets the measured frame time.
    config.fixedFrameTime = scripted ? 1.0 / 60.0 : 0.0;
    config.persistentDataPath = sdl::UserDataFolder();
    config.store =
        MakeFileStoreBackend(options.store.empty() ? config.persistentDataPath + "/store.json" : options.store);
    Engine::Init(std::move(config));
    Log::SetEcho(true);
    RegisterAllComponents();

    gl::GlRenderer renderer;
    if (!renderer.Init()) {
        std::fprintf(stderr, "gloop: the renderer could not start (see the log above)\n");
        return 1;
    }
    al::AlAudio audio;
    audio.Open();

    WindowHost host;
    host.window = &window;
    host.renderer = &renderer;
    Engine::SetRenderHook([&host] { host.Draw(); });

    if (!SceneManager::LoadSceneNow(options.scene, &error)) {
        renderer.Shutdown();
        return ReportSceneNotLoaded(options, error);
    }
    ScriptPlayer player;
    if (scripted && !player.Load(options.script, error)) {
        renderer.Shutdown();
        return ReportScriptNotLoaded(player, error);
    }

    TouchTracker touches;
    int code = 0;
    int extraFrames = options.frames;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    while (true) {
        sdl::WindowEvents events = window.Poll(touches);
        if (events.quit || Application::quitRequested()) break;
        Engine::SetScreenSize(window.drawableWidth(), window.drawableHeight());
        Engine::SetPaused(window.hidden());
        audio.SetSuspended(window.hidden());

        InputFrame input = touches.NextFrame();
        if (scripted) {
            if (!player.done()) {
                // A script owns the fingers; the person at the window only watches.
                if (!player.NextFrame(host, input, error)) {
                    std::fprintf(stderr, "gloop: script %s\n", error.c_str());
                    code = 3;
                    break;
                }
                if (!player.producedFrame()) break;
            } else if (extraFrames-- > 0) {
                player.NextFrame(host, input, error);
            } else {
                break;
            }
        } else if (options.frames > 0 && extraFrames-- <= 0) {
            break;
        }

        Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        Engine::Frame(input, dt);
        audio.Update();
        if (events.screenshot) {
            std::string file = CaptureName();
            if (host.Screenshot(file)) Log::Info("Screenshot saved to " + file);
            else Log::Warning("Screenshot could not be written to " + file);
        }
        window.Swap();

        // Frame cap: vsync usually holds the rate; where there is none (offscreen drivers,
        // some compositors) sleep the rest of the frame. Hidden windows idle at 10 fps.
        if (!scripted) {
            int fps = window.hidden() ? 10 : (Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60);
            auto wait = std::chrono::duration<double>(1.0 / fps) - (Clock::now() - now);
            if (wait > std::chrono::milliseconds(1)) std::this_thread::sleep_for(wait);
        }
    }

    code = FinishRun(options, host, code);
    Engine::SetRenderHook(nullptr);
    Store::Save();
    audio.Close();
    renderer.Shutdown();
    Engine::Shutdown();
    return code;
}

}  // namespace gloop
