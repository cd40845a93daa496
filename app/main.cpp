// The gloop binary: `--headless` plays a scene without a window; otherwise a window opens.
#include <cstdio>

#include "app/runner.h"
#include "app/window.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = gloop::ParseRunOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr,
                     "gloop: %s\nusage: gloop [--headless] --scene NAME [--script FILE] [--dump FILE] "
                     "[--frames N] [--seed N] [--store FILE] [--screen WxH] [--screenshot FILE]\n",
                     error.c_str());
        return 2;
    }
    if (options->headless) return gloop::RunHeadless(*options);
    return gloop::RunWindow(*options);
}
