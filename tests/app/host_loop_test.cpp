// The host loop on a real GL context (SDL's offscreen driver) with the window's events
// replaced by the test's: boot, frames, pause and resume, shutdown.
#include "app/host_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

// A native window whose events come from the test.
class ScriptedWindow : public sdl::SdlWindow {
public:
    // Returned by each poll until the test changes it, so a finger put here shows up in every
    // frame with the same phase.
    InputFrame next;  // the input of the next frame
    WindowEvents events;
    int presented = 0;
    InputFrame PollEvents(WindowEvents& out) override {
        out = events;
        return next;
    }
    void Present() override {
        // Counts the call and still does the real present, so the GL path runs as in the program.
        ++presented;
        sdl::SdlWindow::Present();
    }
};

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HostLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a video driver already chosen in the environment, while the 1 on the
        // next lines overrides what is set.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 1);  // no sound card needed; the audio path still runs
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        std::string error;
        // A machine that cannot open the offscreen window skips these tests instead of failing
        // them.
        if (!window_.Open("test", 90, 160, error)) GTEST_SKIP() << error;
        // The test's name is part of the folder, so tests of this fixture do not read each other's
        // store, script or dump.
        folder_ = std::filesystem::temp_directory_path() /
                  ("gloop_host_loop_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        options_.scene = "Sandbox";
        options_.assets = test::AssetsRoot();
        options_.store = (folder_ / "store.json").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    ScriptedWindow window_;
    RunOptions options_;
    std::filesystem::path folder_;
};

TEST_F(HostLoopTest, RunsItsFramesThenWritesTheDumpAtShutdown) {
    options_.frames = 3;
    options_.dump = (folder_ / "end.json").string();
    HostLoop loop(window_, options_);
    ASSERT_EQ(loop.Boot(), 0) << loop.error();
    // Counts the calls that return true. With a limit of 3 the fourth call ends the loop, and the
    // present count checks that it drew nothing more.
    int frames = 0;
    while (loop.Frame()) ++frames;
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(window_.presented, 3);
    EXPECT_EQ(loop.Shutdown(), 0);
    // With exceptions turned off, a missing or broken dump gives a discarded value, which fails
    // the assertion below instead of throwing.
    const nlohmann::json dump = nlohmann::json::parse(ReadText(options_.dump), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["scene"], "Sandbox");
    EXPECT_EQ(dump["frame"], 3);
}

TEST_F(HostLoopTest, HidingWritesTheStoreAndStopsGameTimeUntilShown) {
    HostLoop loop(window_, options_);
    ASSERT_EQ(loop.Boot(), 0) << loop.error();
    ASSERT_TRUE(loop.Frame());
    // Set before hiding and looked up in the file before Shutdown, so only the hide can have
    // written it.
    Store::SetInt("shopcurrency", 7);
    window_.onVisibility(true);  // as the backend calls it, between frames
    EXPECT_TRUE(loop.paused());
    EXPECT_NE(ReadText(folder_ / "store.json").find("\"shopcurrency\": 7"), std::string::npos)
        << ReadText(folder_ / "store.json");
    // Read after the hide. The three frames that follow still return true, as a paused loop keeps
    // running, but the clock must be exactly equal afterwards.
    const auto hiddenAt = Time::time();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.Frame());
    EXPECT_EQ(Time::time(), hiddenAt);
    window_.onVisibility(false);
    EXPECT_FALSE(loop.paused());
    ASSERT_TRUE(loop.Frame());
    EXPECT_LE(Time::deltaTime(), 1.0f) << "the hidden time is not one long frame";
    EXPECT_EQ(loop.Shutdown(), 0);
}

TEST_F(HostLoopTest, AScriptOwnsTheFingersAndABrokenStepEndsTheRunWithCode3) {
    const std::filesystem::path script = folder_ / "script.json";
    // Steps count from 0: the touch is step 0, the two frames are step 1, and the message to an
    // object that does not exist is step 2.
    std::ofstream(script) << R"({"steps": [{"touch": {"id": 4, "phase": "began", "x": 0.5, "y": 0.5}},
                                           {"frames": 2}, {"message": {"object": "/Nobody", "name": "Wiggle"}}]})";
    options_.script = script.string();
    // The window reports finger 0 in every poll. The script's finger 4 must be the only one the
    // engine sees.
    window_.next.fingers.push_back({0, TouchPhase::Began, {10, 10}, {10, 10}, false});
    HostLoop loop(window_, options_);
    ASSERT_EQ(loop.Boot(), 0) << loop.error();
    ASSERT_TRUE(loop.Frame());
    ASSERT_EQ(Input::fingers().size(), 1u);
    EXPECT_EQ(Input::fingers()[0].id, 4) << "the person at the window only watches";
    ASSERT_TRUE(loop.Frame());
    // The first two calls used up the two frames of step 1, so this third one reaches the message
    // and fails.
    EXPECT_FALSE(loop.Frame());
    EXPECT_NE(loop.error().find("step 2"), std::string::npos) << loop.error();
    // The failure in the middle of the run is kept by the loop and comes out as the exit code
    // here.
    EXPECT_EQ(loop.Shutdown(), 3);
}

TEST_F(HostLoopTest, AStepOfTheWrongShapeFailsTheBootWithCode3) {
    const std::filesystem::path script = folder_ / "script.json";
    std::ofstream(script) << R"({"steps": [{"frames": 2}, {"wiggle": 1}]})";
    options_.script = script.string();
    HostLoop loop(window_, options_);
    // The unknown step is refused at boot, although a valid step that plays two frames stands
    // before it.
    EXPECT_EQ(loop.Boot(), 3);
    EXPECT_NE(loop.error().find("step 1"), std::string::npos) << loop.error();
}

TEST_F(HostLoopTest, AMissingSceneFailsTheBootAndClosesWhatItStarted) {
    options_.scene = "NoSuchScene";
    HostLoop loop(window_, options_);
    // A scene that cannot be loaded gives 2, which keeps it apart from the 3 of a broken script.
    EXPECT_EQ(loop.Boot(), 2);
    EXPECT_NE(loop.error().find("NoSuchScene"), std::string::npos);
    // Shutdown is not called here, so the failed Boot itself has to take its callback off the
    // window, which outlives the loop.
    EXPECT_FALSE(window_.onVisibility) << "no callback left pointing at a closed loop";
}

}  // namespace
}  // namespace gloop
