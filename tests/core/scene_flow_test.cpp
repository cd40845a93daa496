// The game's scene flow played through the runner's script steps: the splash, the choice
// buttons, the waiting scene, advert pacing, the loading screen and the menu's idle slime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "common/engine_fixture.h"
#include "core/idle_frame_rate.h"
#include "core/scene_flow.h"
#include "deform/mesh_deformer.h"
#include "host/external_interface_handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

using json = nlohmann::json;

// Plays scene changes as scripted input and checks what they leave behind: the active scene, the
// stored values, the requests sent to the host, the log and the dumped component state. Play turns
// JSON steps into engine frames and returns a dump, while tests that need no input run frames
// directly. The engine keeps running between calls, so frame counts add up within a test, with 60
// frames to the second.
struct NoScreen : RunHost {
    bool Screenshot(const std::string&) override { return false; }
};

class SceneFlowTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterAllComponents();
    }
    // Plays the steps and returns the dump after them.
    json Play(const std::vector<json>& steps) {
        // The player is new for each call but the world is not: two calls with one frame each are
        // two successive frames of the same scene.
        ScriptPlayer player;
        std::string error;
        json script = {{"steps", steps}};
        // The steps are written out as text and parsed again by LoadText, so a malformed step
        // shows up here as a load error.
        EXPECT_TRUE(player.LoadText(script.dump(), error)) << error;
        NoScreen host;
        InputFrame input;
        while (!player.done()) {
            EXPECT_TRUE(player.NextFrame(host, input, error)) << error;
            // The last steps may need no frame of their own. Leaving here avoids running an extra
            // one, which would upset tests that count frames exactly.
            if (!player.producedFrame()) break;
            Engine::Frame(input);
        }
        return BuildDump();
    }
    static json Frames(int n) { return {{"frames", n}}; }
    static json Tap(const char* path) { return {{"tap", path}}; }
    static std::vector<std::string> Requests() {
        // Before the handler exists the list is simply empty, so callers can compare or count at
        // any time; back() still needs at least one request.
        return ExternalInterfaceHandler::mInstance ? ExternalInterfaceHandler::mInstance->requests()
                                                   : std::vector<std::string>{};
    }
    static int Count(const std::vector<std::string>& list, const std::string& what) {
        return static_cast<int>(std::count(list.begin(), list.end(), what));
    }
};

TEST_F(SceneFlowTest, TheGameStartsAtTheSplashWhichOpensTheMenuAfterOneSecond) {
    ASSERT_FALSE(SceneManager::buildScenes().empty());
    // The first scene is taken from the build list, not named here, so the test also covers which
    // scene the list starts with.
    const std::string first = SceneManager::buildScenes().front();
    ASSERT_TRUE(SceneManager::LoadSceneNow(first));
    json d = Play({Frames(1)});
    EXPECT_EQ(Requests(), std::vector<std::string>{"Initialize"});
    // Frame 59 in total, one short of a second. The three frames after it reach 62 and leave room
    // for the scene change, and one more lets the menu's components run before their state is
    // read.
    d = Play({Frames(58)});
    EXPECT_EQ(d["scene"], first) << "still the splash just before one second";
    d = Play({Frames(3)});
    EXPECT_EQ(d["scene"], SceneNames::kMainMenu);
    d = Play({Frames(1)});
    EXPECT_TRUE(d["log"]["warnings"].empty()) << d["log"]["warnings"].dump();
    EXPECT_EQ(d["state"]["SlimeSettings"]["current"], 0) << "the menu's table applied its start preset";
}

TEST_F(SceneFlowTest, ChoiceButtonsStoreTheScreenAndTheTargetThenWait) {
    struct Row {
        const char* button;
        int select;
    };
    for (const Row& row : {Row{"/Canvas/Buttons/MySlimes", 1}, Row{"/Canvas/Buttons/Draw", 3}}) {
        SCOPED_TRACE(row.button);
        ASSERT_TRUE(SceneManager::LoadSceneNow(SceneNames::kMainMenu));
        // The dump must follow the tap directly, because the waiting scene opens its stored target
        // at the end of its first frame and would then no longer be the active scene.
        json d = Play({Frames(5), Tap(row.button)});
        EXPECT_EQ(d["scene"], SceneNames::kWaiting);
        EXPECT_EQ(d["store"]["LastSelect"], row.select);
        EXPECT_EQ(d["store"]["LastScene"], SceneNames::kCreateGame);
        EXPECT_FALSE(Store::dirty()) << "saved before leaving";
        EXPECT_EQ(Requests().back(), "Show_Banner_Bottom_Ads");
    }
}

TEST_F(SceneFlowTest, TheWaitingSceneOpensWhatLastSceneNamesOrTheMenu) {
    struct Row {
        const char* stored;  // nullptr: nothing stored
        const char* opens;
        bool warns;
    };
    // Only the plain name of a known scene is opened. The last row wraps a real scene's name in
    // path parts and still ends in the menu with a warning, so the stored text is matched as a
    // name and not followed as a path.
    for (const Row& row : {Row{"LoadingScene", "LoadingScene", false}, Row{nullptr, SceneNames::kMainMenu, true},
                           Row{"", SceneNames::kMainMenu, true}, Row{"NoSuchScene", SceneNames::kMainMenu, true},
                           Row{"../Scenes/LoadingScene", SceneNames::kMainMenu, true}}) {
        SCOPED_TRACE(row.stored ? row.stored : "(none)");
        // Clears what the previous row stored; otherwise the row that stores nothing would still
        // find the old name.
        Store::DeleteAll();
        if (row.stored) Store::SetString("LastScene", row.stored);
        ASSERT_TRUE(SceneManager::LoadSceneNow(SceneNames::kWaiting));
        // Clearing after the load leaves only the warnings of the one frame that picks the next
        // scene.
        Log::Clear();
        json d = Play({Frames(1)});
        EXPECT_EQ(d["scene"], row.opens) << "at the end of the waiting scene's first frame";
        EXPECT_EQ(!Log::Warnings().empty(), row.warns);
    }
}

TEST_F(SceneFlowTest, EverySecondPacedChangeShowsAFullScreenAdvertAcrossRestarts) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneNames::kMainMenu));
    auto* go = GameObject::Create("Back");
    auto* button = go->AddComponent<LoadLevelOnClick>();  // empty levelName: counts, loads nothing
    std::vector<int> counts;
    std::vector<int> adverts;
    for (int i = 0; i < 5; ++i) {
        // With no level to load the scene stays, so the same button can be clicked five times.
        button->OnClick();
        Engine::Frames(1);
        // The fallback of -1 tells a counter that was never written from one that was reset to 0.
        counts.push_back(Store::GetInt("FullScreenAdsCount", -1));
        adverts.push_back(Count(Requests(), "Show_FullScreen_Ads"));
        EXPECT_FALSE(Store::dirty());
    }
    // The counter goes to 1 on an odd click; on an even click it returns to 0 and an advert is
    // requested. The adverts are running totals, so 0, 1, 1, 2, 2 means one at the second click
    // and one at the fourth.
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(adverts, (std::vector<int>{0, 1, 1, 2, 2})) << "the first change after installation shows none";
    EXPECT_EQ(SceneManager::activeSceneName(), SceneNames::kMainMenu);
    EXPECT_EQ(Count(Requests(), "Show_Banner_Top_Ads"), 0);

    // The counter lives in the store, so a new run goes on where the last one stopped.
    const std::string saved = Store::ToJson();
    EngineConfig config;
    config.assetsRoot = test::AssetsRoot();
    config.store = MakeMemoryStoreBackend(saved);
    Engine::Init(std::move(config));
    RegisterAllComponents();
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneNames::kWaiting));
    auto* back = GameObject::Create("Back")->AddComponent<LoadLevelOnClick>();
    back->levelName = SceneNames::kMainMenu;
    back->OnClick();
    Engine::Frames(1);
    // The saved counter was 1, so the first change of the new run completes the pair: it goes back
    // to 0 and shows an advert. The request list began anew with the run, hence a total of 1 and
    // not 3.
    EXPECT_EQ(Store::GetInt("FullScreenAdsCount", -1), 0);
    EXPECT_EQ(Count(Requests(), "Show_FullScreen_Ads"), 1);
    EXPECT_EQ(Count(Requests(), "Show_Banner_Top_Ads"), 1) << "the way back to the menu asks for the top banner";
    EXPECT_EQ(SceneManager::activeSceneName(), SceneNames::kMainMenu);
}

TEST_F(SceneFlowTest, TheIdleSlimeIgnoresTouchesForItsFirstThreeFrames) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneNames::kMainMenu));
    // A finger on the slime's middle from the first frame on.
    json d = Play({{{"touch", {{"id", 0}, {"phase", "began"}, {"x", 0.5}, {"y", 0.5}}}}, Frames(1)});
    std::vector<int> captured{d["state"]["MeshDeformer"]["captured"].get<int>()};
    for (int frame = 2; frame <= 5; ++frame) {
        // The finger is reported as stationary from the second frame on, so the response in frame
        // 4 comes from a touch that was already there and not from a new one.
        d = Play({{{"touch", {{"id", 0}, {"phase", "stationary"}, {"x", 0.5}, {"y", 0.5}}}}, Frames(1)});
        captured.push_back(d["state"]["MeshDeformer"]["captured"].get<int>());
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(captured[i], 0) << "frame " << i + 1;
    // The list starts with frame 1 at index 0, so index 3 is the fourth frame, the first one that
    // may react.
    EXPECT_GT(captured[3], 0) << "frame 4 responds";
    for (const json& o : d["objects"]) {
        if (o["path"] != "/Slime") continue;
        EXPECT_EQ(o["components"]["Menu_ActiveSlimeOnStart"]["activated"], true);
    }
}

// Files on their way, as a web page fetching in the background reports them.
struct TestArrivals : Resources::AssetArrivals {
    // Bytes that have arrived and bytes in total. With 1000 expected, setting present to 500 means
    // half.
    uint64_t present = 0, expected = 1000;
    bool released = false;
    void Bytes(uint64_t& p, uint64_t& e) const override {
        p = present;
        e = expected;
    }
    // The loading screen itself is always ready, so it can open while other scenes are held back
    // until the test sets released.
    bool SceneReady(const std::string& scene) const override { return released || scene == "LoadingScene"; }
};

TEST_F(SceneFlowTest, TheLoadingScreenAsksForTheBannerAndShowsTheLoadersRealProgress) {
    auto owned = std::make_unique<TestArrivals>();
    // Ownership moves to Resources in the next line; this plain pointer lets the test go on
    // changing the numbers while Resources holds the object.
    TestArrivals* arrivals = owned.get();
    Resources::SetArrivals(std::move(owned));
    ASSERT_TRUE(SceneManager::LoadSceneNow("LoadingScene"));
    auto* handler = GameObject::Find("/Loading")->GetComponent<LoadingHandler>();
    Image* bar = handler->progressBar.get();
    ASSERT_NE(bar, nullptr);
    Engine::Frames(1);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"Initialize", "Show_Banner_Top_Ads"}));
    EXPECT_TRUE(handler->loadScene);
    // This makes 29 frames, one short of half a second, so progress is still 0 although bytes have
    // been reported. Five more frames pass the delay.
    Engine::Frames(28);
    arrivals->present = 500;
    EXPECT_EQ(handler->progress, 0.0f) << "nothing loads in the first half second";
    Engine::Frames(5);
    // Half of the bytes fill half of the arrival share, not half of the bar; the share is the part
    // of the progress that stands for files arriving.
    EXPECT_FLOAT_EQ(handler->progress, SceneLoad::kArrivalShare * 0.5f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), handler->progress);
    arrivals->present = 750;
    Engine::Frames(2);  // the loader sees it at a frame's end, the bar in the next frame
    EXPECT_FLOAT_EQ(handler->progress, SceneLoad::kArrivalShare * 0.75f);
    EXPECT_EQ(SceneManager::activeSceneName(), "LoadingScene");
    // The byte count stays at 750 on purpose of the check: what lets the menu open is SceneReady,
    // not the numbers behind the bar. The loop allows up to ten frames and stops at the change of
    // scene.
    arrivals->released = true;
    for (int i = 0; i < 10 && SceneManager::activeSceneName() == "LoadingScene"; ++i) Engine::Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), SceneNames::kMainMenu);
}

TEST_F(SceneFlowTest, TheLoadingLabelPulsesItsAlphaUpAndDownEachSecond) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("LoadingScene"));
    // A build index with no scene: nothing loads, so the screen stays and keeps pulsing.
    auto* handler = GameObject::Find("/Loading")->GetComponent<LoadingHandler>();
    // Set before the first frame, so the handler has the missing index by the time its half-second
    // delay ends.
    handler->scene = 999;
    Label* label = handler->loadingText.get();
    ASSERT_NE(label, nullptr);
    const Color tint = label->color;
    struct Row {
        int frame;
        float alpha;
    };
    int frame = 0;
    // The frames are totals since the load and the alpha is time folded over one second. Frame 75
    // is 1.25 s, on the way down at 2 - 1.25 = 0.75; frame 210 is 3.5 s, which is 1.5 s into the
    // second cycle, so 0.5.
    for (const Row& row : {Row{15, 0.25f}, Row{30, 0.5f}, Row{60, 1.0f}, Row{75, 0.75f}, Row{120, 0.0f}, Row{150, 0.5f},
                           Row{210, 0.5f}}) {
        SCOPED_TRACE(row.frame);
        Engine::Frames(row.frame - frame);
        frame = row.frame;
        EXPECT_NEAR(label->alpha(), row.alpha, 1e-3f);
        EXPECT_EQ(label->color.r, tint.r);
        EXPECT_EQ(label->text, "Loading...");
    }
    EXPECT_EQ(SceneManager::activeSceneName(), "LoadingScene");
    // After 210 frames there is still a single warning, so the failed load is reported once and
    // not repeated every frame.
    EXPECT_EQ(Log::Warnings().size(), 1u) << "the missing build index";
}

TEST_F(SceneFlowTest, ThirtyStillSecondsWithoutATouchDropTheFrameRateUntilTheNextTouch) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("SplashScene"));
    // Screen points are fractions of the screen. The 80 frames played before the drag cover the
    // one-second splash and the first menu frames, in which the slime ignores touches.
    const json tapSlime = {
        {"drag", {{"id", 0}, {"from", {0.5, 0.5}}, {"to", {0.6, 0.55}}, {"frames", 20}, {"release", true}}}};
    // Into the menu, then a knead that sets the slime wobbling.
    json d = Play({Frames(80), tapSlime});
    ASSERT_EQ(d["scene"], SceneNames::kMainMenu);
    EXPECT_EQ(d["state"]["IdleFrameRate"]["idle"], false);
    // Remembered so that the end of the test can check for a return to this very rate without
    // fixing its number here.
    const int before = Application::targetFrameRate();
    // Just short of 30 s after the finger lifted: still the full rate.
    d = Play({Frames(30 * 60 - 2)});
    EXPECT_EQ(d["state"]["IdleFrameRate"]["idle"], false);
    // The slime has been still for a while, so at this point only the time since the last touch
    // keeps the full rate.
    EXPECT_GE(d["state"]["IdleFrameRate"]["secondsSinceMotion"].get<float>(), 1.0f) << "the slime settled long ago";
    // 1798 frames and these 3 make 1801, just past the 1800 frames of 30 seconds.
    d = Play({Frames(3)});
    EXPECT_EQ(d["state"]["IdleFrameRate"]["idle"], true);
    EXPECT_EQ(Application::targetFrameRate(), IdleFrameRate::kIdleFrameRate);
    // The next touch brings the rate back at once.
    d = Play({{{"touch", {{"id", 0}, {"phase", "began"}, {"x", 0.5}, {"y", 0.5}}}}, Frames(1)});
    EXPECT_EQ(d["state"]["IdleFrameRate"]["idle"], false);
    EXPECT_EQ(Application::targetFrameRate(), before);
}

TEST_F(SceneFlowTest, AWobblingSlimeKeepsTheFullRate) {
    // The pointer is taken before the menu loads and used after it, so the object has to outlive
    // the change of scene.
    auto* idle = IdleFrameRate::Ensure();
    Engine::Frames(1);
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneNames::kMainMenu));
    Engine::Frames(31 * 60);
    // Going idle once under these conditions gives the later checks their meaning: the rate stays
    // up because of the touch or the motion, not because idling never happens.
    ASSERT_TRUE(idle->idle) << "no touch, a still slime";
    Play({{{"touch", {{"id", 0}, {"phase", "began"}, {"x", 0.5}, {"y", 0.5}}}},
          Frames(1),
          {{"touch", {{"id", 0}, {"phase", "ended"}, {"x", 0.5}, {"y", 0.5}}}},
          Frames(1)});
    EXPECT_FALSE(idle->idle);
    // Motion alone (no finger on the screen) also holds the rate: a slime kept moving.
    MeshDeformer* slime = MeshDeformer::Instance;
    ASSERT_NE(slime, nullptr);
    // Again 31 seconds, longer than the idle limit, so the touch above cannot be what keeps the
    // rate up at the end.
    for (int i = 0; i < 31 * 60; ++i) {
        // The integer division changes sides in blocks: frames 0 to 9 pull at -1.2, frames 10 to
        // 19 at 1.2. A steady pull in one place could let the slime come to rest.
        const float x = (i / 10) % 2 ? 1.2f : -1.2f;  // pulled from side to side every 10 frames
        slime->AddDeformingForce(slime->transform()->TransformPoint(Vector3(x, 0, 0.5f)), 0);
        Engine::Frames(1);
    }
    EXPECT_FALSE(idle->idle);
    EXPECT_LT(idle->secondsSinceMotion, 1.0f);
}

TEST(PingPong, FoldsTimeIntoRisingAndFallingRuns) {
    struct Row {
        float t, length, expected;
    };
    // The value climbs to length and falls back to 0, repeating every two lengths. 3.75 over 1
    // leaves 1.75 and gives 2 - 1.75 = 0.25; 5 over 2 leaves 1 and gives 1. Negative time mirrors,
    // and a length of 0 has to give 0 without a division by zero.
    for (const Row& r : {Row{0, 1, 0}, Row{0.25f, 1, 0.25f}, Row{1, 1, 1}, Row{1.5f, 1, 0.5f}, Row{2, 1, 0},
                         Row{3.75f, 1, 0.25f}, Row{-0.25f, 1, 0.25f}, Row{5, 2, 1}, Row{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << r.t << " over " << r.length);
        EXPECT_NEAR(PingPong(r.t, r.length), r.expected, 1e-5f);
    }
}

}  // namespace
}  // namespace gloop
