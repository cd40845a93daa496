// The web page starts with a small pack of files (app/web/boot_files.txt) and fetches the rest
// in the background. These tests keep that list honest: it is exactly what the first scenes
// name, and those scenes play with nothing else present.
//
// After changing those scenes, rewrite the list with
//   GLOOP_WRITE_BOOT_FILES=1 build/tests/app/web_boot_tests
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "audio/sound_player.h"
#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;

// The scenes a first visit can open before the background download ends: the splash, the
// menu, and the two screens that show a download's progress.
const std::vector<std::string> kBootScenes = {"SplashScene", "MainMenuScene", "WaitingScene", "LoadingScene"};
// Files code reads by name rather than through a scene: the font, the buttons' click.
const std::vector<std::string> kCodeReads = {"Fonts/DejaVuSans.ttf", "Sounds/button.wav"};

fs::path ListPath() { return fs::path(GLOOP_SOURCE_DIR) / "app" / "web" / "boot_files.txt"; }

std::string ComputeList() {
    std::set<std::string> files(kCodeReads.begin(), kCodeReads.end());
    for (const std::string& name : Resources::ListFiles("Scenes")) files.insert("Scenes/" + name);
    for (const std::string& scene : kBootScenes) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(Resources::ReadBytes("Scenes/" + scene + ".json", bytes)) << scene;
        for (const auto& f : detail::SceneAssetFiles(nlohmann::json::parse(bytes.begin(), bytes.end())))
            files.insert(f.path);
    }
    std::ostringstream out;
    out << "# Written by tests/app/web_boot_test.cpp; the files the page packs for its first scenes.\n";
    out << "# scenes:";
    for (const std::string& s : kBootScenes) out << ' ' << s;
    out << '\n';
    for (const std::string& f : files) out << f << '\n';
    return out.str();
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WebBootTest : public test::EngineTest {};

TEST_F(WebBootTest, TheListIsWhatTheFirstScenesName) {
    const std::string computed = ComputeList();
    if (std::getenv("GLOOP_WRITE_BOOT_FILES")) std::ofstream(ListPath(), std::ios::binary) << computed;
    EXPECT_EQ(ReadText(ListPath()), computed)
        << "app/web/boot_files.txt is out of date; rewrite it with GLOOP_WRITE_BOOT_FILES=1 "
           "build/tests/app/web_boot_tests";
}

// A copy of the assets holding only the listed files: a first visit before any download.
class BootFilesOnlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("gloop_boot_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        std::istringstream list(ReadText(ListPath()));
        for (std::string line; std::getline(list, line);) {
            if (line.empty() || line[0] == '#') continue;
            fs::create_directories((root_ / line).parent_path());
            fs::copy_file(fs::path(test::AssetsRoot()) / line, root_ / line);
            ++files_;
        }
        Log::SetEcho(false);
        EngineConfig config;
        config.assetsRoot = root_.string();
        Engine::Init(std::move(config));
        RegisterAllComponents();
        Log::Clear();
    }
    void TearDown() override {
        Engine::Shutdown();
        fs::remove_all(root_);
    }
    fs::path root_;
    int files_ = 0;
};

TEST_F(BootFilesOnlyTest, TheSplashMenuAndWaitingScreensPlayWithNothingElse) {
    ASSERT_GT(files_, 10);
    ASSERT_TRUE(SceneManager::LoadSceneNow("SplashScene"));
    Engine::Frames(70);
    ASSERT_EQ(SceneManager::activeSceneName(), "MainMenuScene");
    // Knead the idle slime: it squelches.
    InputFrame touch;
    Finger finger;
    finger.position = Vector2(360, 640);
    touch.fingers.push_back(finger);
    Engine::Frame(touch);
    touch.fingers[0].phase = TouchPhase::Moved;
    for (int i = 0; i < 20; ++i) {
        touch.fingers[0].position.x += 4;
        Engine::Frame(touch);
    }
    ASSERT_NE(SoundPlayer::Instance, nullptr);
    EXPECT_TRUE(SoundPlayer::Instance->loopPlaying());
    GameObject::Find("/Canvas/Settings")->SendMessage("Open");
    Engine::Frames(2);
    // The waiting and loading screens draw while the rest downloads.
    Store::SetString("LastScene", "MainMenuScene");
    ASSERT_TRUE(SceneManager::LoadSceneNow("WaitingScene"));
    Engine::Frames(2);
    ASSERT_TRUE(SceneManager::LoadSceneNow("LoadingScene"));
    Engine::Frames(60);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenuScene");
    EXPECT_TRUE(Log::Warnings().empty()) << (Log::Warnings().empty() ? "" : Log::Warnings().front());
    EXPECT_TRUE(Log::Errors().empty());
}

}  // namespace
}  // namespace gloop
