// The gloop binary: `--headless` plays a scene without a window; otherwise a window opens.
#include <cstdio>

#include "app/runner.h"
#include "platform/engine/log.h"

#if __has_include("app/window.h")
#include "app/window.h"
#define GLOOP_HAS_WINDOW 1
#endif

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
#ifdef GLOOP_HAS_WINDOW
    return gloop::RunWindow(*options);
#else
    std::fprintf(stderr, "gloop: this build has no window backend; use --headless\n");
    return 2;
#endif
}
