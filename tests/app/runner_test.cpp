// The scripted-run contract: steps, held input, errors by step index, the dump.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/runner.h"
#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"

namespace gloop {
namespace {

// Reports each screenshot as taken without writing one, so scripts can be played with no renderer
// behind them.
struct NullHost : RunHost {
    bool Screenshot(const std::string&) override { return true; }
};

class RunnerTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The component types must be registered before the scene is loaded, since the scene's
        // objects are built from them.
        RegisterAllComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("Lab"));
    }
    // Plays the script; returns the inputs of every frame played.
    std::vector<InputFrame> Play(const std::string& script, std::string& error) {
        ScriptPlayer player;
        std::vector<InputFrame> frames;
        // A script that does not load gives an empty list, and the reason is left in error.
        if (!player.LoadText(script, error)) return frames;
        NullHost host;
        InputFrame in;
        while (!player.done()) {
            // A step that fails during play returns the frames played up to then, so a test can
            // look at both the frames and the error.
            if (!player.NextFrame(host, in, error)) return frames;
            // Steps such as a store write take no frame. When the script ends with them there is
            // no new input, and without this break the last one would be recorded and played
            // twice.
            if (!player.producedFrame()) break;
            frames.push_back(in);
            // The input also runs through the engine, so later steps act on a scene that has
            // really moved on.
            Engine::Frame(in);
        }
        return frames;
    }
};

TEST_F(RunnerTest, DragPutsDownMovesThenLiftsInNormalisedScreenSpace) {
    std::string error;
    auto frames = Play(R"({"steps": [{"drag": {"id": 2, "from": [0.25, 0.5], "to": [0.75, 0.5], "frames": 2,
                                               "release": true}}]})",
                       error);
    ASSERT_TRUE(error.empty()) << error;
    // One frame puts the finger down, two move it and one lifts it: "frames": 2 counts only the
    // moves.
    ASSERT_EQ(frames.size(), 4u);
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended};
    // 0.25 * 720 = 180 at the start, halfway 360, then 0.75 * 720 = 540. The lift stays at the
    // last position. The height works the same way: 0.5 * 1280 = 640.
    const float xs[] = {180, 360, 540, 540};  // 720 px wide screen
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(frames[i].fingers.size(), 1u);
        EXPECT_EQ(frames[i].fingers[0].id, 2);
        EXPECT_EQ(frames[i].fingers[0].phase, phases[i]);
        EXPECT_FLOAT_EQ(frames[i].fingers[0].position.x, xs[i]);
        EXPECT_FLOAT_EQ(frames[i].fingers[0].position.y, 640);
    }
}

TEST_F(RunnerTest, HeldTouchBecomesStationaryAndOtherFingersStayDuringADrag) {
    std::string error;
    auto frames = Play(R"({"steps": [{"touch": {"id": 0, "phase": "began", "x": 0.1, "y": 0.1}}, {"frames": 2},
                                     {"drag": {"id": 1, "from": [0.5, 0.5], "to": [0.6, 0.5], "frames": 1}}]})",
                       error);
    ASSERT_TRUE(error.empty()) << error;
    // The touch step takes no frame of its own. The two frames after it are 0 and 1, and the drag
    // adds a put-down in frame 2 and one move in frame 3.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].fingers[0].phase, TouchPhase::Began);
    EXPECT_EQ(frames[1].fingers[0].phase, TouchPhase::Stationary);
    // The drag has no "release", so both fingers are still down, with the one held longer first.
    ASSERT_EQ(frames[3].fingers.size(), 2u);
    EXPECT_EQ(frames[3].fingers[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(frames[3].fingers[1].phase, TouchPhase::Moved);
}

TEST_F(RunnerTest, PointerKeyStoreAndMessageSteps) {
    std::string error;
    auto frames = Play(R"({"steps": [{"store": {"mode": 4, "ratio": 0.5, "LastScene": "WaitingScene"}},
                                     {"pointer": {"phase": "down", "x": 0.5, "y": 0.25}}, {"key": "back"},
                                     {"frames": 2}, {"pointer": {"phase": "up", "x": 0.5, "y": 0.25}}, {"frames": 1}]})",
                       error);
    ASSERT_TRUE(error.empty()) << error;
    // Only the "frames" steps play frames, 2 + 1 = 3. The store, pointer and key steps change the
    // state that the next frame carries.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].pointer.down);
    // A key counts as pressed in one frame only and is gone from the next, while the pointer goes
    // from down to held.
    EXPECT_EQ(frames[0].keysDown.size(), 1u);
    EXPECT_FALSE(frames[1].pointer.down);
    EXPECT_TRUE(frames[1].pointer.held);
    EXPECT_TRUE(frames[1].keysDown.empty());
    EXPECT_TRUE(frames[2].pointer.up);
    // Each value keeps the type it had in the script: whole number, fraction or text.
    EXPECT_EQ(Store::GetInt("mode"), 4);
    EXPECT_FLOAT_EQ(Store::GetFloat("ratio"), 0.5f);
    EXPECT_EQ(Store::GetString("LastScene"), "WaitingScene");
}

TEST_F(RunnerTest, BrokenStepsNameTheirIndex) {
    // The rows cover an unknown step, an unknown phase, a message to a missing object, a drag
    // without its "to", and a negative frame count. The number is the step's position from 0.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"steps": [{"frames": 1}, {"wiggle": 3}]})", "step 1"},
        {R"({"steps": [{"touch": {"id": 0, "phase": "pressed", "x": 0, "y": 0}}]})", "step 0"},
        {R"({"steps": [{"frames": 1}, {"frames": 1}, {"message": {"object": "/Nobody", "name": "X"}}]})", "step 2"},
        {R"({"steps": [{"drag": {"id": 0, "from": [0, 0], "frames": 3}}]})", "step 0"},
        {R"({"steps": [{"frames": -2}]})", "step 0"},
    };
    for (auto& [script, where] : rows) {
        SCOPED_TRACE(script);
        std::string error;
        // The frames are not needed here. The message may come from loading or, for the missing
        // object, from play, and both must name the step.
        Play(script, error);
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
    std::string error;
    ScriptPlayer p;
    EXPECT_FALSE(p.LoadText("[1, 2]", error));
    // A step holds a single action, so "frames" and "dump" together are refused even though each
    // is valid alone.
    EXPECT_FALSE(p.LoadText(R"({"steps": [{"frames": 1, "dump": "x"}]})", error));
}

// Every step is checked before anything is played: a value of the wrong type or out of
// range is a broken step with its index, never an exception or an undefined conversion.
TEST_F(RunnerTest, StepsOfTheWrongTypeAreBrokenStepsBeforeAnyIsPlayed) {
    // The large numbers sit just past a type's range or far beyond it: 3000000000 does not fit an
    // int, whose largest value is 2147483647, and 1e39 does not fit a float, which ends near
    // 3.4e38. A frame count of 1.5 is not whole.
    const char* steps[] = {
        R"({"touch": 5})",
        R"({"touch": {"id": "a", "phase": "began", "x": 0, "y": 0}})",
        R"({"touch": {"id": 1e20, "phase": "began", "x": 0, "y": 0}})",
        R"({"touch": {"id": 1, "phase": 2, "x": 0, "y": 0}})",
        R"({"touch": {"id": 1, "phase": "began", "x": "left", "y": 0}})",
        R"({"pointer": {"phase": 1, "x": 0, "y": 0}})",
        R"({"drag": {"id": 0, "from": [0, 0], "to": [1, 1], "frames": 2, "release": "yes"}})",
        R"({"drag": {"id": 0, "from": [0, "0"], "to": [1, 1], "frames": 2}})",
        R"({"drag": []})",
        R"({"message": {"object": 5, "name": "X"}})",
        R"({"message": {"object": "/Counter", "name": 7}})",
        R"({"message": {"object": "/Counter", "name": "X", "arg": 1e39}})",
        R"({"message": {"object": "/Counter", "name": "X", "arg": 3000000000}})",
        R"({"message": {"object": "/Counter", "name": "X", "arg": ["r", "g", "b"]}})",
        R"({"message": {"object": "/Counter", "name": "X", "arg": {"r": 1}}})",
        R"({"saveTexture": {"object": "/Counter", "file": 5}})",
        R"({"store": {"shopcurrency": 3000000000}})",
        R"({"store": {"ratio": 1e39}})",
        R"({"store": {"flag": true}})",
        R"({"scene": ""})",
        R"({"scene": 3})",
        R"({"dump": 1})",
        R"({"frames": 1.5})",
        R"({"frames": 1, "dump": "x"})",
        R"(5)",
        R"({})",
    };
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // Two good steps come first, so the broken one has index 2. The store step is a tell-tale:
        // it would leave "played" behind if anything ran before the check was complete.
        const std::string script = std::string(R"({"steps": [{"frames": 1}, {"store": {"played": 1}}, )") + step + "]}";
        ScriptPlayer p;
        std::string error;
        EXPECT_FALSE(p.LoadText(script, error));
        EXPECT_TRUE(p.brokenStep());
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to begin with the step.
        EXPECT_EQ(error.rfind("step 2: ", 0), 0u) << error;
        EXPECT_TRUE(p.done()) << "nothing is left to play";
    }
    // Checked once after all the scripts, because a single early write from one of them would
    // leave the key.
    EXPECT_FALSE(Store::HasKey("played"));
}

TEST_F(RunnerTest, ScriptThatIsNotJsonSaysWhereItBreaks) {
    ScriptPlayer p;
    std::string error;
    EXPECT_FALSE(p.LoadText("{\"steps\": [{\"frames\": 1},\n  {\"frames\"", error));
    // Text that cannot be parsed has no steps to blame, so it is told apart from a broken step.
    EXPECT_FALSE(p.brokenStep());
    EXPECT_NE(error.find("line 2, column"), std::string::npos) << error;
}

// Out-of-range numbers reaching a message as floats convert to ints without undefined
// behaviour: the int side saturates.
TEST(MessageArgTest, FloatArgumentsSaturateTheirIntSide) {
    // Values past either end stop at the int limits, fractions are cut towards zero (-2.7 gives
    // -2, not -3), and NaN gives 0.
    const std::pair<float, int> rows[] = {
        {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {2.7f, 2}, {-2.7f, -2}, {std::nanf(""), 0}};
    for (auto [f, i] : rows) {
        SCOPED_TRACE(f);
        EXPECT_EQ(MessageArg(f).AsInt(), i);
        // The stored field must agree with AsInt, since a handler can read either.
        EXPECT_EQ(MessageArg(f).i, i);
    }
}

// A store given with --store that cannot be written at the end fails the run, and says so in
// the dump's log, not after it.
TEST_F(RunnerTest, StoreThatCannotBeWrittenFailsTheRunAndShowsInTheDump) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("gloop_runner_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RunOptions options;
    // This folder is not created, so the store cannot be written, while the dump beside it can.
    options.store = (dir / "missing-folder" / "store.json").string();
    options.dump = (dir / "dump.json").string();
    EngineConfig config;
    config.store = MakeFileStoreBackend(options.store);
    Engine::Init(std::move(config));
    Store::SetInt("shopcurrency", 5);
    NullHost host;
    // The expected 5 is the run's result for a store that was not written, not the value stored
    // above.
    EXPECT_EQ(FinishRun(options, host, 0), 5);
    std::ifstream in(options.dump);
    const auto dump = nlohmann::json::parse(in);
    bool logged = false;
    // One matching line is enough, since other errors may be logged as well.
    for (auto& line : dump["log"]["errors"]) logged |= line.get<std::string>().find("not written") != std::string::npos;
    EXPECT_TRUE(logged) << dump["log"].dump();
    // The file store is replaced by one in memory before the folder goes, so nothing later in the
    // test run writes to that path.
    Store::Open(MakeMemoryStoreBackend());
    std::filesystem::remove_all(dir);
}

TEST_F(RunnerTest, DumpHasTheContractSections) {
    Store::SetInt("shopcurrency", 42);
    Engine::Frames(3);
    Log::Warning("something odd");
    auto dump = BuildDump();
    EXPECT_EQ(dump["scene"], "Lab");
    EXPECT_EQ(dump["frame"], 3);
    // Three frames of 1/60 second make 0.05. The comparison allows for rounding in the sum.
    EXPECT_NEAR(dump["time"].get<double>(), 0.05, 1e-6);
    EXPECT_EQ(dump["store"]["shopcurrency"], 42);
    // Without this flag the test would pass when /Counter is missing from the dump, because the
    // checks inside the loop would not run.
    bool counter = false;
    for (auto& o : dump["objects"])
        if (o["path"] == "/Counter") {
            counter = true;
            EXPECT_EQ(o["components"]["FrameCounter"]["frameSteps"], 3);
            EXPECT_EQ(o["components"]["FrameCounter"]["lateSteps"], 3);
        }
    EXPECT_TRUE(counter);
    EXPECT_TRUE(dump["state"].is_object());
    // Only the last warning is compared, so earlier ones from loading the scene do no harm.
    EXPECT_EQ(dump["log"]["warnings"].back(), "something odd");
}

TEST_F(RunnerTest, WithoutASceneARunStartsAtTheGamesFirstScene) {
    RunOptions options;
    // The literal name pins the scene players start in, and the next line ties it to the front of
    // the build list.
    EXPECT_EQ(StartScene(options), "SplashScene");
    EXPECT_EQ(StartScene(options), SceneManager::buildScenes().front());
    options.scene = "Lab";
    EXPECT_EQ(StartScene(options), "Lab");
}

TEST(RunOptions, ParsesTheContractAndRejectsBadValues) {
    const char* good[] = {"gloop", "--headless", "--scene", "Lab",    "--frames", "10",           "--seed",
                          "7",     "--screen",   "360x640", "--dump", "d.json",   "--frame-time", "0.25"};
    std::string error;
    // The count must match the array: the program name, the lone --headless and six options with a
    // value make 1 + 1 + 12 = 14.
    auto o = ParseRunOptions(14, const_cast<char**>(good), error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 10);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->screenWidth, 360);
    EXPECT_EQ(o->screenHeight, 640);
    // 0.25 is exact in binary, so plain equality works here.
    EXPECT_EQ(o->frameTime, 0.25);
    // Without --scene a run starts where the game does: the scene list's first scene.
    const char* bare[] = {"gloop", "--headless"};
    auto start = ParseRunOptions(2, const_cast<char**>(bare), error);
    ASSERT_TRUE(start) << error;
    EXPECT_EQ(start->scene, "");
    EXPECT_EQ(start->frameTime, 1.0 / 60.0);
    // The rows are a count that is not a number, a zero width, an unknown option, frame times of 0
    // and 2 that lie outside the range, a number with text after it, and an option without its
    // value.
    const std::vector<std::vector<const char*>> bad = {
        {"gloop", "--scene", "Lab", "--frames", "ten"},
        {"gloop", "--scene", "Lab", "--screen", "0x5"},
        {"gloop", "--scene", "Lab", "--bogus"},
        {"gloop", "--frame-time", "0"},
        {"gloop", "--frame-time", "2"},
        {"gloop", "--frame-time", "0.1s"},
        {"gloop", "--scene"},
    };
    for (auto& args : bad) {
        // A new string for each row, so a message left by the row before cannot satisfy the check
        // that one was given.
        std::string e;
        EXPECT_FALSE(ParseRunOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), e)) << args.back();
        EXPECT_FALSE(e.empty());
    }
}

}  // namespace
}  // namespace gloop
