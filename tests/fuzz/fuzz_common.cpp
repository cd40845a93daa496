/*
 * Gives a fuzz process its own writable copy of the assets and puts a new engine on it for an
 * input. The folder is made at the first WorkRoot call and reused after that. WriteInput and
 * FreshEngine both go through WorkRoot, so either may come first.
 */
#include "fuzz_common.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/runner.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace gloop::fuzz {

namespace fs = std::filesystem;

const std::string& WorkRoot() {
    // Never freed: the exit handler that removes the folder runs after static destructors.
    static const std::string* root = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path dir = base / ("gloop_fuzz_" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left under this name is cleared before the
        // copy.
        fs::remove_all(dir);
        fs::copy(GLOOP_ASSETS_DIR, dir, fs::copy_options::recursive);
        auto* path = new std::string(dir.string());
        std::atexit([] {
            // The error code keeps a failed removal from throwing out of the exit handler, which
            // would terminate.
            std::error_code ec;
            fs::remove_all(WorkRoot(), ec);
        });
        return path;
    }();
    return *root;
}

void WriteInput(const std::string& relative, const uint8_t* data, size_t size) {
    std::ofstream out(fs::path(WorkRoot()) / relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FreshEngine() {
    static bool registered = false;
    EngineConfig config;
    config.assetsRoot = WorkRoot();
    config.persistentDataPath = WorkRoot();
    Engine::Init(std::move(config));
    Log::SetEcho(false);
    Log::Clear();
    if (!registered) {
        RegisterAllComponents();
        registered = true;
    }
}

void Broken(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace gloop::fuzz
