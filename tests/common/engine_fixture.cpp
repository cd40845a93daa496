/*
 * Each test starts the engine on the source tree's assets and shuts it down at the end.
 */
#include "common/engine_fixture.h"

#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace gloop::test {

const std::string& AssetsRoot() {
    static const std::string root = std::string(GLOOP_SOURCE_DIR) + "/assets";
    return root;
}

void EngineTest::SetUp() {
    Log::SetEcho(false);
    Log::SetLevel(LogLevel::Info);
    EngineConfig config;
    config.assetsRoot = AssetsRoot();
    Engine::Init(std::move(config));
    // Drops whatever Init logged, so tests see only later messages.
    Log::Clear();
}

void EngineTest::TearDown() { Engine::Shutdown(); }

}  // namespace gloop::test
