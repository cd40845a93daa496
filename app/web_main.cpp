// The web page's program: browser events into the engine once per animation frame, WebGL
// through the shared renderer, OpenAL through emscripten, the store in localStorage.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/runner.h"
#include "platform/al/al_audio.h"
#include "platform/engine.h"
#include "platform/events/touch_tracker.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/ui/ui_draw.h"

// clang-format off
EM_JS(char*, gloop_storage_get, (const char* key), {
    var v = null;
    try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(int, gloop_storage_set, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
// Browsers keep an audio context suspended until a gesture; resume from inside one.
EM_JS(void, gloop_resume_audio, (), {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    }
});
EM_JS(void, gloop_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
EM_JS(void, gloop_failed, (const char* why), {
    if (Module.onFailed) Module.onFailed(UTF8ToString(why));
});
// clang-format on

namespace gloop {
namespace {

constexpr const char* kStoreKey = "gloop.store";

/// The store's text under one localStorage key; a damaged text moves to a dated key.
class LocalStorageBackend : public StoreBackend {
public:
    std::optional<std::string> Read() override {
        char* p = gloop_storage_get(kStoreKey);
        if (!p) return std::nullopt;
        std::string text(p);
        std::free(p);
        return text;
    }
    bool Write(const std::string& text) override { return gloop_storage_set(kStoreKey, text.c_str()) != 0; }
    std::string KeepAside(const std::string& text) override {
        std::string key = std::string(kStoreKey) + ".damaged." + std::to_string(static_cast<long long>(emscripten_get_now()));
        gloop_storage_set(key.c_str(), text.c_str());
        return "localStorage:" + key;
    }
};

struct Page {
    gl::GlRenderer renderer;
    al::AlAudio audio;
    TouchTracker touches;
    UiDrawList ui;
    int width = 0, height = 0;
    double dpr = 1;
    double lastTime = 0;
    int framesDrawn = 0;
    bool hidden = false;
    // Running sums for the page's figures: whole frame, and the part spent drawing.
    double frameMs = 0, renderMs = 0;
    int timedFrames = 0;
};
Page* page = nullptr;

// Touch positions arrive in CSS pixels from the canvas's top-left; the game wants device
// pixels from the bottom-left.
Vector2 ToPixels(double cssX, double cssY) {
    return {static_cast<float>(cssX * page->dpr), static_cast<float>(page->height - cssY * page->dpr)};
}

void StartAudio() {
    if (!page->audio.open()) page->audio.Open();
    gloop_resume_audio();
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vector2 p = ToPixels(t.targetX, t.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: page->touches.FingerDown(t.identifier, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: page->touches.FingerMove(t.identifier, p); break;
            default: page->touches.FingerUp(t.identifier, p); break;
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) StartAudio();
    return EM_TRUE;  // no scrolling, zooming or synthetic mouse events over the canvas
}

// The mouse is one more finger, with an id no touch identifier uses.
constexpr int64_t kMouseFinger = -1;

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Vector2 p = ToPixels(e->targetX, e->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button == 0) page->touches.FingerDown(kMouseFinger, p);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: page->touches.FingerMove(kMouseFinger, p); break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button == 0) page->touches.FingerUp(kMouseFinger, p);
            StartAudio();
            break;
        default: break;
    }
    return EM_TRUE;
}

bool KeyOf(const char* key, KeyCode& out) {
    struct Name { const char* name; KeyCode key; };
    static const Name kKeys[] = {{"Escape", KeyCode::Escape}, {"Backspace", KeyCode::Escape}, {" ", KeyCode::Space},
                                 {"ArrowLeft", KeyCode::Left}, {"ArrowRight", KeyCode::Right}, {"ArrowUp", KeyCode::Up},
                                 {"ArrowDown", KeyCode::Down}, {"Tab", KeyCode::Tab}, {"Enter", KeyCode::Return}};
    for (const Name& n : kKeys)
        if (std::strcmp(key, n.name) == 0) {
            out = n.key;
            return true;
        }
    return false;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    KeyCode k;
    if (!KeyOf(e->key, k)) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) page->touches.KeyDown(k);
    else page->touches.KeyUp(k);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    page->hidden = e->hidden != 0;
    // A hidden page may never come back (phones kill background tabs): write the store now.
    if (page->hidden) Store::Save();
    Engine::SetPaused(page->hidden);
    page->audio.SetSuspended(page->hidden);
    if (page->hidden) page->touches.CancelAll();
    return EM_FALSE;
}

const char* OnUnload(int, const void*, void*) {
    Store::Save();
    return nullptr;
}

void Resize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // Past two device pixels per CSS pixel the slime looks no better and costs fill rate.
    page->dpr = std::min(2.0, std::max(1.0, emscripten_get_device_pixel_ratio()));
    int w = std::max(1, static_cast<int>(cssW * page->dpr + 0.5));
    int h = std::max(1, static_cast<int>(cssH * page->dpr + 0.5));
    if (w != page->width || h != page->height) {
        emscripten_set_canvas_element_size("#canvas", w, h);
        page->width = w;
        page->height = h;
        Engine::SetScreenSize(w, h);
    }
}

void Draw() {
    double start = emscripten_get_now();
    page->ui.Clear();
    BuildUiDrawList(page->ui);
    page->renderer.DrawFrame(page->width, page->height, &page->ui);
    page->renderMs += emscripten_get_now() - start;
}

void Frame() {
    Resize();
    double now = emscripten_get_now();
    float dt = static_cast<float>((now - page->lastTime) / 1000.0);
    page->lastTime = now;
    Engine::Frame(page->touches.NextFrame(), dt);
    page->audio.Update();
    page->frameMs += emscripten_get_now() - now;
    ++page->timedFrames;
    if (++page->framesDrawn == 1) gloop_first_frame();
}

}  // namespace
}  // namespace gloop

extern "C" {
/// The runner's dump as JSON text; the caller frees it with gloop_free.
EMSCRIPTEN_KEEPALIVE char* gloop_state_json() {
    std::string text = gloop::BuildDump().dump();
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}
/// Average milliseconds per frame since the last call: {"frames", "frameMs", "renderMs",
/// "simulationMs"} (simulation = everything in the frame but drawing). Resets the sums.
EMSCRIPTEN_KEEPALIVE char* gloop_frame_stats() {
    using gloop::page;
    int n = std::max(1, page ? page->timedFrames : 0);
    char text[160];
    std::snprintf(text, sizeof text, "{\"frames\":%d,\"frameMs\":%.4f,\"renderMs\":%.4f,\"simulationMs\":%.4f}",
                  page ? page->timedFrames : 0, page ? page->frameMs / n : 0.0, page ? page->renderMs / n : 0.0,
                  page ? (page->frameMs - page->renderMs) / n : 0.0);
    if (page) page->frameMs = page->renderMs = 0, page->timedFrames = 0;
    char* p = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(p, text);
    return p;
}
EMSCRIPTEN_KEEPALIVE int gloop_frames_drawn() { return gloop::page ? gloop::page->framesDrawn : 0; }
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
    if (options->scene.empty()) options->scene = "Sandbox";

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 1;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    // Screenshots of the canvas (tests, sharing) need the drawn frame to stay readable.
    attrs.preserveDrawingBuffer = EM_TRUE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        gloop_failed("this browser cannot draw WebGL");
        return 1;
    }
    emscripten_webgl_enable_extension(gl, "OES_element_index_uint");

    page = new Page();
    EngineConfig config;
    config.assetsRoot = "/assets";
    config.seed = options->seed;
    config.fixedFrameTime = 0;
    config.persistentDataPath = "/home/web_user";
    config.store = std::make_unique<LocalStorageBackend>();
    Resize();
    config.screenWidth = page->width;
    config.screenHeight = page->height;
    Engine::Init(std::move(config));
    Log::SetEcho(true);
    RegisterAllComponents();
    if (!page->renderer.Init()) {
        gloop_failed("the renderer could not start");
        return 1;
    }
    Engine::SetRenderHook(Draw);
    if (!SceneManager::LoadSceneNow(options->scene)) {
        std::string why = "scene '" + options->scene + "' not found";
        Log::Error(why);
        gloop_failed(why.c_str());
        return 2;
    }

    emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_beforeunload_callback(nullptr, OnUnload);

    page->lastTime = emscripten_get_now();
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
    return 0;
}
