// The gloop binary: `--headless` plays a scene without a window; otherwise the host loop
// runs it in a native window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/host_loop.h"
#include "app/runner.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

// Vsync usually holds the rate; where there is none (offscreen drivers, some compositors)
// the rest of the frame is slept. A hidden window idles at 10 frames a second.
void WaitForNextFrame(const HostLoop& loop, std::chrono::steady_clock::time_point frameStart) {
    const int fps = loop.paused() ? 10 : (Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60);
    const auto wait = std::chrono::duration<double>(1.0 / fps) - (std::chrono::steady_clock::now() - frameStart);
    if (wait > std::chrono::milliseconds(1)) std::this_thread::sleep_for(wait);
}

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
    HostLoop loop(window, options);
    if (int code = loop.Boot()) {
        if (!loop.error().empty()) std::fprintf(stderr, "gloop: %s\n", loop.error().c_str());
        return code;
    }
    while (true) {
        const auto start = std::chrono::steady_clock::now();
        if (!loop.Frame()) break;
        // A script plays its frames as fast as they come, like headless.
        if (!loop.scripted()) WaitForNextFrame(loop, start);
    }
    if (!loop.error().empty()) std::fprintf(stderr, "gloop: %s\n", loop.error().c_str());
    return loop.Shutdown();
}

}  // namespace
}  // namespace gloop

int main(int argc, char** argv) {
    std::string error;
    auto options = gloop::ParseRunOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "gloop: %s\n%s", error.c_str(), gloop::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(gloop::UsageText(), stdout);
        return 0;
    }
    if (options->headless) return gloop::RunHeadless(*options);
    return gloop::RunWindow(*options);
}
