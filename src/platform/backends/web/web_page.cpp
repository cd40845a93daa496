/*
 * Connects the browser's event callbacks to a TouchTracker and gives the engine its store and
 * device services. Open passes the WebPage to the callbacks as their user pointer, and each
 * callback casts it back and calls Touch, Mouse, Key or Visibility. Input gathers in the tracker
 * between frames until PollEvents collects it, while visibility changes and gestures go straight
 * to their handlers. Positions are converted with the scale and height left by the last Resize, so
 * Open runs it once and PollEvents repeats it every frame.
 */
#include "platform/backends/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backends/web/web_assets.h"
#include "platform/backends/web/web_host.h"
#include "platform/backends/web/web_pictures.h"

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
// Browsers throw from setItem when the quota is full or storage is blocked; both come back as 0,
// which Write and KeepAside turn into a failure.
EM_JS(int, gloop_storage_set, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
// CSS pixels each edge of the page loses to notches and system bars (env(safe-area-inset-*),
// which needs viewport-fit=cover, as the page asks), read from a hidden probe element.
EM_JS(double, gloop_safe_inset, (int edge), {
    var probe = document.getElementById('gloop-safe-probe');
    if (!probe) {
        // Script cannot read env() directly, so the insets are set as padding and read back in
        // computed pixels. The element is found by its id on later calls, so one probe serves them
        // all.
        probe = document.createElement('div');
        probe.id = 'gloop-safe-probe';
        probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    var v = [s.paddingLeft, s.paddingBottom, s.paddingRight, s.paddingTop][edge];
    return parseFloat(v) || 0;
});

// AL exists only when Emscripten's OpenAL library is linked in, hence the typeof test.
EM_JS(void, gloop_resume_audio, (), {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    }
});
// clang-format on

namespace gloop::web {

namespace {

constexpr const char* kStoreKey = "gloop.store";
// The mouse is one more finger, with an id no touch identifier uses.
constexpr int64_t kMouseFinger = -1;

class LocalStorageBackend : public StoreBackend {
public:
    StoreRead Read() override {
        StoreRead r;
        char* p = gloop_storage_get(kStoreKey);
        if (!p) return r;
        r.status = StoreRead::Status::Found;
        r.text = p;
        // The page function allocated this buffer with malloc, so each caller of gloop_storage_get
        // must free what it returns, and here not before r.text has been filled from it.
        std::free(p);
        return r;
    }
    bool Write(const std::string& text) override { return gloop_storage_set(kStoreKey, text.c_str()) != 0; }
    // A full quota refuses the copy; then the caller must not replace the original.
    std::string KeepAside(const std::string& text) override {
        // The number is whole milliseconds since the page started, not a date, so two visits can
        // produce the same key. The loop then tries suffixes: "gloop.store.damaged.1532", next
        // "gloop.store.damaged.1532-1", up to "-99".
        const std::string base =
            std::string(kStoreKey) + ".damaged." + std::to_string(static_cast<long long>(emscripten_get_now()));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string key = attempt == 0 ? base : base + "-" + std::to_string(attempt);
            // A key that already holds something is an earlier copy and must not be overwritten.
            if (char* taken = gloop_storage_get(key.c_str())) {
                std::free(taken);
                continue;
            }
            if (!gloop_storage_set(key.c_str(), text.c_str())) return "";
            // A successful set does not prove the copy is exact: c_str() ends at the first zero
            // byte, and invalid UTF-8 is replaced on the way into a JavaScript string. Damaged
            // text may contain either, so the copy is read back and compared before its place is
            // reported.
            char* back = gloop_storage_get(key.c_str());
            const bool whole = back && text == back;
            std::free(back);
            return whole ? "localStorage:" + key : "";
        }
        return "";
    }
};

// Matches the DOM's KeyboardEvent.key names exactly; `out` is left untouched when nothing matches.
// A match also makes OnKey consume the event, which keeps Tab from moving the focus and the arrows
// from scrolling the page.
bool KeyOf(const char* key, KeyCode& out) {
    struct Name {
        const char* name;
        KeyCode key;
    };
    static const Name kKeys[] = {
        {"Escape", KeyCode::Escape},  {"Backspace", KeyCode::Escape}, {" ", KeyCode::Space},
        {"ArrowLeft", KeyCode::Left}, {"ArrowRight", KeyCode::Right}, {"ArrowUp", KeyCode::Up},
        {"ArrowDown", KeyCode::Down}, {"Tab", KeyCode::Tab},          {"Enter", KeyCode::Return}};
    for (const Name& n : kKeys)
        if (std::strcmp(key, n.name) == 0) {
            out = n.key;
            return true;
        }
    return false;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* page) {
    // The list also holds fingers that did not cause this event; isChanged keeps them from being
    // reported again.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) static_cast<WebPage*>(page)->Touch(type, t.identifier, t.targetX, t.targetY);
    }
    return EM_TRUE;  // no scrolling, zooming or synthetic mouse events over the canvas
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* page) {
    static_cast<WebPage*>(page)->Mouse(type, e->button, e->targetX, e->targetY);
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* page) {
    KeyCode k;
    if (!KeyOf(e->key, k)) return EM_FALSE;  // other keys keep their browser meaning
    static_cast<WebPage*>(page)->Key(type == EMSCRIPTEN_EVENT_KEYDOWN, k);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* page) {
    static_cast<WebPage*>(page)->Visibility(e->hidden != 0);
    return EM_FALSE;
}

// Leaving the page counts as being hidden, so onVisibility gets a last call. Returning null lets
// the page close without a confirmation prompt.
const char* OnUnload(int, const void*, void* page) {
    static_cast<WebPage*>(page)->Visibility(true);
    return nullptr;
}

// CSS pixels from the canvas's top-left into device pixels from its bottom-left.
Vector2 DevicePixels(double cssX, double cssY, double dpr, int height) {
    // With dpr 2 and a height of 1200, the CSS point (10, 20) becomes (20, 1160).
    return {static_cast<float>(cssX * dpr), static_cast<float>(height - cssY * dpr)};
}

}  // namespace

bool WebPage::Open(std::string& error) {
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
        error = "this browser cannot draw WebGL";
        return false;
    }
    // Plain WebGL 1 takes element indices of at most 16 bits; this extension admits 32-bit ones.
    emscripten_webgl_enable_extension(gl, "OES_element_index_uint");

    // The callbacks keep `this` as a raw pointer, so the object must stay at the same address for
    // as long as the page can send events.
    emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback("#canvas", this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback("#canvas", this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback("#canvas", this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback("#canvas", this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback("#canvas", this, EM_TRUE, OnMouse);
    // Listening on the document catches a button released outside the canvas, which would
    // otherwise leave the mouse finger down.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_beforeunload_callback(this, OnUnload);
    Resize();
    return true;
}

InputFrame WebPage::PollEvents(WindowEvents&) {
    Resize();
    return touches_.NextFrame();
}

void WebPage::Resize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // Past two device pixels per CSS pixel the slime looks no better and costs fill rate.
    dpr_ = std::min(2.0, std::max(1.0, emscripten_get_device_pixel_ratio()));
    // Rounds to the nearest pixel: 411.4 CSS pixels at dpr 2 give 822.8, so 823. A canvas with no
    // layout size still gets 1 by 1.
    int w = std::max(1, static_cast<int>(cssW * dpr_ + 0.5));
    int h = std::max(1, static_cast<int>(cssH * dpr_ + 0.5));
    // Updated before the early return below, because the insets can change while the canvas size
    // stays the same.
    for (int e = 0; e < 4; ++e) insets_[e] = static_cast<float>(gloop_safe_inset(e) * dpr_);
    // Setting a canvas's size clears it even when the values are equal, so it is done only on a
    // real change.
    if (w == width_ && h == height_) return;
    emscripten_set_canvas_element_size("#canvas", w, h);
    width_ = w;
    height_ = h;
}

// Browsers let audio start only from within a user's action, so this is called directly from the
// event handlers and not put off until PollEvents.
void WebPage::Gesture() {
    if (onGesture) onGesture();
    // Emscripten's OpenAL contexts start suspended like every page's audio; resume them here.
    gloop_resume_audio();
}

void WebPage::Touch(int type, int64_t id, double cssX, double cssY) {
    const Vector2 p = DevicePixels(cssX, cssY, dpr_, height_);
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            touches_.FingerDown(id, p);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            touches_.FingerMove(id, p);
            break;
        // Both touchend and touchcancel land here, so a touch the browser takes away does not stay
        // down.
        default:
            touches_.FingerUp(id, p);
            break;
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHEND) Gesture();
}

void WebPage::Mouse(int type, int button, double cssX, double cssY) {
    const Vector2 p = DevicePixels(cssX, cssY, dpr_, height_);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && button == 0) touches_.FingerDown(kMouseFinger, p);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) touches_.FingerMove(kMouseFinger, p);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP && button == 0) {
        touches_.FingerUp(kMouseFinger, p);
        Gesture();
    }
}

void WebPage::Key(bool down, KeyCode key) {
    if (down) touches_.KeyDown(key);
    else touches_.KeyUp(key);
}

void WebPage::Visibility(bool hidden) {
    // A finger lifted while the page is hidden may never be reported, so touches are cancelled
    // before the game hears of the change.
    if (hidden) touches_.CancelAll();
    if (onVisibility) onVisibility(hidden);
}

std::unique_ptr<StoreBackend> WebPage::OpenStore() { return std::make_unique<LocalStorageBackend>(); }

void WebPage::InstallDeviceServices() {
    Device::SetHost(MakePageHost());
    Device::SetVibrator(MakePageVibrator());
    Pictures::SetSaver(MakePagePictureSaver());
    Device::SetPlayerFiles(MakePagePlayerFiles());
    // MakePageArrivals looks for window.gloopAssets at this moment and may return null, so the
    // page has to define the object before this call.
    Resources::SetArrivals(MakePageArrivals());
}

}  // namespace gloop::web
