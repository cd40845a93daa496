#include "platform/backends/web/web_host.h"

#include <emscripten.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/engine/log.h"

// clang-format off
// 0: called; 1: the page has no host object; 2: the host has no such method; 3: it threw.
EM_JS(int, gloop_page_host_call, (const char* method, int kind, int flag, const char* text), {
    var host = window.gloopHost;
    if (!host) return 1;
    var name = UTF8ToString(method);
    if (typeof host[name] !== 'function') return 2;
    try {
        if (kind === 0) host[name]();
        else if (kind === 1) host[name](!!flag);
        else host[name](UTF8ToString(text));
    } catch (e) {
        console.warn('gloopHost.' + name + ' failed: ' + e);
        return 3;
    }
    return 0;
});
EM_JS(int, gloop_page_can_vibrate, (), {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});
EM_JS(void, gloop_page_vibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) {}
});
// clang-format on

namespace gloop::web {
namespace {

class PageHost : public HostServices {
public:
    void Call(const HostCall& call) override {
        const int kind = call.arg == HostCall::Arg::None ? 0 : call.arg == HostCall::Arg::Flag ? 1 : 2;
        const int result = gloop_page_host_call(call.method.c_str(), kind, call.flag ? 1 : 0, call.text.c_str());
        if (result == 0) return;
        // Once per method: a page without a host would otherwise repeat itself every screen.
        if (!warned_.insert(call.method).second) return;
        if (result == 1) Log::Warning("The page has no host object (window.gloopHost); " + call.method + " is dropped");
        else if (result == 2) Log::Warning("The page's host has no method " + call.method);
        else Log::Warning("The page's host failed in " + call.method);
    }

private:
    std::set<std::string> warned_;
};

class PageVibrator : public Vibrator {
public:
    bool available() const override { return gloop_page_can_vibrate() != 0; }
    void Pulse(int milliseconds) override { gloop_page_vibrate(milliseconds); }
};

}  // namespace

std::unique_ptr<HostServices> MakePageHost() { return std::make_unique<PageHost>(); }
std::unique_ptr<Vibrator> MakePageVibrator() { return std::make_unique<PageVibrator>(); }

}  // namespace gloop::web

extern "C" {
/// The page's way back in: `message` for the bridge object, one of the host's messages
/// ("Receiver" with the answer, "SetMainActivityClassName", "ScreenShotPath",
/// "SetExternalPreferences"). Anything else is refused, so the page cannot reach other
/// objects or messages through here. Delivered at the start of the next frame.
EMSCRIPTEN_KEEPALIVE int gloop_host_message(const char* message, const char* text) {
    static const char* const kAllowed[] = {"Receiver", "SetMainActivityClassName", "ScreenShotPath",
                                           "SetExternalPreferences"};
    if (!message || !text) return 0;
    for (const char* allowed : kAllowed)
        if (std::strcmp(message, allowed) == 0) {
            gloop::Device::PostMessage("ExternalInterfaceHandler", message, text);
            return 1;
        }
    gloop::Log::Warning(std::string("The page sent an unknown host message: ") + message);
    return 0;
}
}
