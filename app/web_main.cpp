// The web page's program: the page's input into the engine once per animation frame, WebGL
// through the shared renderer, OpenAL through emscripten, the store in localStorage.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/runner.h"
#include "platform/backends/al/al_audio.h"
#include "platform/backends/gl/gl_renderer.h"
#include "platform/backends/web/web_host.h"
#include "platform/backends/web/web_page.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/ui_draw.h"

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

struct Game {
    web::WebPage page;
    gl::GlRenderer renderer;
    al::AlAudio audio;
    UiDrawList ui;
    double lastTime = 0;
    int framesDrawn = 0;
    // Running sums for the page's figures: whole frame, and the part spent drawing.
    double frameMs = 0, renderMs = 0;
    int timedFrames = 0;
};
Game* game = nullptr;

void Draw() {
    double start = emscripten_get_now();
    game->ui.Clear();
    BuildUiDrawList(game->ui);
    game->renderer.DrawFrame(game->page.width(), game->page.height(), &game->ui);
    game->renderMs += emscripten_get_now() - start;
}

void Frame() {
    if (game->page.Resize()) Engine::SetScreenSize(game->page.width(), game->page.height());
    double now = emscripten_get_now();
    float dt = static_cast<float>((now - game->lastTime) / 1000.0);
    game->lastTime = now;
    Engine::Frame(game->page.touches().NextFrame(), dt);
    game->audio.Update();
    game->frameMs += emscripten_get_now() - now;
    ++game->timedFrames;
    if (++game->framesDrawn == 1) gloop_first_frame();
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
    using gloop::game;
    const int frames = game ? game->timedFrames : 0;
    const int n = std::max(1, frames);
    char text[160];
    std::snprintf(text, sizeof text, "{\"frames\":%d,\"frameMs\":%.4f,\"renderMs\":%.4f,\"simulationMs\":%.4f}", frames,
                  game ? game->frameMs / n : 0.0, game ? game->renderMs / n : 0.0,
                  game ? (game->frameMs - game->renderMs) / n : 0.0);
    if (game) {
        game->frameMs = game->renderMs = 0;
        game->timedFrames = 0;
    }
    return gloop::CopyOut(text);
}
EMSCRIPTEN_KEEPALIVE int gloop_frames_drawn() { return gloop::game ? gloop::game->framesDrawn : 0; }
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
    game = new Game();
    if (!game->page.Open(error)) {
        gloop_failed(error.c_str());
        return 1;
    }
    EngineConfig config;
    config.assetsRoot = "/assets";
    config.seed = options->seed;
    config.fixedFrameTime = 0;
    config.persistentDataPath = "/home/web_user";
    config.store = web::MakeLocalStorageBackend();
    config.screenWidth = game->page.width();
    config.screenHeight = game->page.height();
    Engine::Init(std::move(config));
    Log::SetEcho(true);
    // The page's host object answers the host bridge; the page's vibration drives the pulses.
    Device::SetHost(web::MakePageHost());
    Device::SetVibrator(web::MakePageVibrator());
    RegisterAllComponents();
    if (!game->renderer.Init()) {
        gloop_failed("the renderer could not start");
        return 1;
    }
    game->page.onGesture = [] {
        // The audio device opens inside the first gesture, so the browser lets it play.
        if (!game->audio.open()) game->audio.Open();
        web::ResumeAudio();
    };
    game->page.onVisibility = [](bool hidden) {
        // A hidden page may never come back (phones kill background tabs): write the store now.
        if (hidden) Store::Save();
        Engine::SetPaused(hidden);
        game->audio.SetSuspended(hidden);
    };
    Engine::SetRenderHook(Draw);
    if (!SceneManager::LoadSceneNow(options->scene)) {
        std::string why = "scene '" + options->scene + "' not found";
        Log::Error(why);
        gloop_failed(why.c_str());
        return 2;
    }
    game->lastTime = emscripten_get_now();
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return 0;
}
