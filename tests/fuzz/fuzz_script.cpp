// The runner's script reader and player on the Lab scene, at most 300 frames an input; every
// file a step names is written inside the work folder.
#include <cstdint>
#include <string>

#include "app/runner.h"
#include "fuzz_common.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace {
struct NoScreen : gloop::RunHost {
    bool Screenshot(const std::string&) override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    fuzz::FreshEngine();
    if (!SceneManager::LoadSceneNow("Lab")) fuzz::Broken("the Lab scene did not load");
    ScriptPlayer player;
    player.outputPath = [](const std::string&) { return fuzz::WorkRoot() + "/fuzz-output"; };
    std::string error;
    if (!player.LoadText(std::string(reinterpret_cast<const char*>(data), size), error)) return 0;
    NoScreen host;
    InputFrame in;
    for (int frame = 0; frame < 300 && !player.done(); ++frame) {
        if (!player.NextFrame(host, in, error) || !player.producedFrame()) break;
        Engine::Frame(in);
    }
    return 0;
}
