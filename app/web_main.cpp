// The web page's program: the host loop on the page's canvas, one frame per animation frame,
// and the functions the page calls to read the state and the frame times.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/host_loop.h"
#include "app/runner.h"
#include "platform/backends/web/web_page.h"

// clang-format off
EM_JS(void, gloop_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
EM_JS(void, gloop_failed, (const char* why), {
    if (Module.onFailed) Module.onFailed(UTF8ToString(why));
});
// clang-format on

namespace gloop {
namespace {

// Both live as long as the page: emscripten_set_main_loop returns to the browser.
web::WebPage* page = nullptr;
HostLoop* loop = nullptr;

void Frame() {
    if (!loop->Frame()) {
        emscripten_cancel_main_loop();
        if (!loop->error().empty()) gloop_failed(loop->error().c_str());
        loop->Shutdown();
        return;
    }
    if (loop->framesDrawn() == 1) gloop_first_frame();
}

char* CopyOut(const std::string& text) {
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

}  // namespace
}  // namespace gloop

extern "C" {
/// The runner's dump as JSON text; the caller frees it with gloop_free.
EMSCRIPTEN_KEEPALIVE char* gloop_state_json() { return gloop::CopyOut(gloop::BuildDump().dump()); }
/// Average milliseconds per frame since the last call: {"frames", "frameMs", "renderMs",
/// "simulationMs"} (simulation = everything in the frame but drawing). Resets the sums.
EMSCRIPTEN_KEEPALIVE char* gloop_frame_stats() {
    using gloop::loop;
    const int frames = loop ? loop->timedFrames() : 0;
    const int n = std::max(1, frames);
    const double frameMs = loop ? loop->frameMs() : 0.0, renderMs = loop ? loop->renderMs() : 0.0;
    char text[160];
    std::snprintf(text, sizeof text, "{\"frames\":%d,\"frameMs\":%.4f,\"renderMs\":%.4f,\"simulationMs\":%.4f}", frames,
                  frameMs / n, renderMs / n, (frameMs - renderMs) / n);
    if (loop) loop->ResetTimes();
    return gloop::CopyOut(text);
}
EMSCRIPTEN_KEEPALIVE int gloop_frames_drawn() { return gloop::loop ? gloop::loop->framesDrawn() : 0; }
EMSCRIPTEN_KEEPALIVE void gloop_free(char* p) { std::free(p); }
}

int main(int argc, char** argv) {
    using namespace gloop;
    std::string error;
    auto options = ParseRunOptions(argc, argv, error);
    if (!options) {
        gloop_failed(error.c_str());
        return 2;
    }
    options->assets = "/assets";  // packed beside the wasm
    page = new web::WebPage();
    if (!page->Open(error)) {
        gloop_failed(error.c_str());
        return 1;
    }
    loop = new HostLoop(*page, *options);
    if (int code = loop->Boot()) {
        gloop_failed(loop->error().c_str());
        return code;
    }
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return 0;
}
