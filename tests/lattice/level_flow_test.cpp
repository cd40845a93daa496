// The levels played through the runner's script (tests/lattice/level_flow_script.json):
// the picker shows category 3, a locked level opens after a rewarded video, the level
// scene loads that level, a decoration kind is scattered and follows a pressed finger,
// clear removes it, and back returns to the menu with the advert pacing stepped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "common/engine_fixture.h"
#include "lattice/level_records.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

using json = nlohmann::json;

// Every screenshot request gets false, whatever the path, so a run leaves only its JSON dumps to
// check.
struct NoScreen : RunHost {
    bool Screenshot(const std::string&) override { return false; }
};

class LevelFlowTest : public test::EngineTest {
protected:
    // The component types are registered before Play loads a scene, and dir_ is set before Play
    // and Dump build paths from it.
    void SetUp() override {
        test::EngineTest::SetUp();
        RegisterAllComponents();
        dir_ = ::testing::TempDir();
    }
    // Plays the script with its dumps written to a scratch folder.
    void Play() {
        std::ifstream in(std::string(GLOOP_SOURCE_DIR) + "/tests/lattice/level_flow_script.json");
        json script = json::parse(in);
        // A dump named level_flow_picker.json becomes dir_/level_flow_picker.json, the path
        // Dump("picker") opens. The script's names must therefore keep the level_flow_ prefix.
        for (json& step : script["steps"])
            if (step.contains("dump")) step["dump"] = dir_ + "/" + step["dump"].get<std::string>();
        ASSERT_TRUE(SceneManager::LoadSceneNow("LevelPickerLab"));
        ScriptPlayer player;
        std::string error;
        ASSERT_TRUE(player.LoadText(script.dump(), error)) << error;
        NoScreen host;
        InputFrame input;
        // NextFrame fills input and the engine then runs one frame with it. A script can end
        // without producing a frame; breaking there keeps an extra frame from changing the final
        // state the test reads.
        while (!player.done()) {
            ASSERT_TRUE(player.NextFrame(host, input, error)) << error;
            if (!player.producedFrame()) break;
            Engine::Frame(input);
        }
    }
    // A dump that was not written reads as empty text, on which json::parse throws, so the test
    // fails instead of comparing nothing.
    json Dump(const char* name) const {
        std::ifstream in(dir_ + "/level_flow_" + name + ".json");
        return json::parse(in);
    }
    std::string dir_;
};

TEST_F(LevelFlowTest, PickUnlockPlayDecorateClearAndGoBack) {
    // The whole script runs first. Each dump is a snapshot taken along the way, so the checks
    // below can go through them in order of play.
    Play();
    json d = Dump("picker");
    EXPECT_EQ(d["state"]["ScrollSanp"]["typeIndex"], 3);
    EXPECT_EQ(d["state"]["ScrollSanp"]["buttons"], json::array({13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(d["state"]["ScrollSanp"]["locked"], json::array({17, 18}));

    d = Dump("unlocked");
    // Only 17 leaves the locked list. Level 18 staying there shows that one video opens one level,
    // not the category.
    EXPECT_EQ(d["state"]["ScrollSanp"]["locked"], json::array({18}));
    EXPECT_EQ(d["store"]["Item17"], 1);
    EXPECT_EQ(d["state"]["ExternalInterfaceHandler"]["requests"], json::array({"Show_Video_Ads"}));

    d = Dump("level");
    EXPECT_EQ(d["scene"], "DefaultSlimeScene");
    EXPECT_EQ(d["store"]["SlimeIndex"], 17);
    EXPECT_EQ(d["store"]["LastScene"], "DefaultSlimeScene");
    // This reference points into d, so it must not be used once d is assigned the next dump.
    const json& gm = d["state"]["GameManager"];
    EXPECT_EQ(gm["level"], 17);
    // The expected values come from the level's own record, so retuning level 17 does not break
    // the test.
    const SlimeScriptableData want = SlimeScriptableData::Load("DefaultLevelData/17");
    EXPECT_FLOAT_EQ(gm["materialStickiness"].get<float>(), want.materialStickiness);
    EXPECT_FLOAT_EQ(gm["velocityDecay"].get<float>(), want.velocityDecay);
    EXPECT_FLOAT_EQ(gm["fingerRadius"].get<float>(), want.fingerRadius);
    EXPECT_EQ(gm["flipProtectionLevel"], static_cast<int>(want.flipProtectionLevel));
    EXPECT_EQ(gm["decorations"], 0);

    d = Dump("decorated");
    EXPECT_EQ(d["store"]["ChildItem2"], 1) << "the decoration button's video";
    EXPECT_EQ(d["state"]["GameManager"]["decoKind"], 1);
    // The exact count holds only while the scattering gives the same result on each run.
    EXPECT_EQ(d["state"]["GameManager"]["decorations"], 993);
    // Kept for the comparison with the pressed dump: a resting depth of -0.1 would require more
    // than 0.2 there.
    const float resting = d["state"]["GameManager"]["decorationMaxDepth"].get<float>();
    EXPECT_LT(resting, 0.0f) << "copies sit in front of the sheet";

    d = Dump("pressed");
    EXPECT_GT(d["state"]["GameManager"]["decorationMaxDepth"].get<float>(), resting + 0.3f)
        << "copies under the finger are pressed in with the sheet";
    // Pressing moves copies but neither adds nor drops one.
    EXPECT_EQ(d["state"]["GameManager"]["decorations"], 993);

    d = Dump("cleared");
    EXPECT_EQ(d["state"]["GameManager"]["decorations"], 0);
    // Clearing removes the copies and leaves the chosen kind selected.
    EXPECT_EQ(d["state"]["GameManager"]["decoKind"], 1);

    d = Dump("back1");
    // The first return only raises the counter. After the back key it is 0 again and a full screen
    // advert has joined the requests.
    EXPECT_EQ(d["store"]["FullScreenAdsCount"], 1);
    EXPECT_EQ(d["state"]["ExternalInterfaceHandler"]["requests"], json::array({"Show_Video_Ads", "Show_Video_Ads"}));

    d = BuildDump();  // after the back key
    EXPECT_EQ(d["store"]["FullScreenAdsCount"], 0);
    EXPECT_EQ(d["state"]["ExternalInterfaceHandler"]["requests"],
              json::array({"Show_Video_Ads", "Show_Video_Ads", "Show_FullScreen_Ads"}));
    // The only warnings are the scenes this build does not have yet.
    for (const json& w : d["log"]["warnings"]) {
        const std::string line = w.get<std::string>();
        EXPECT_TRUE(line.find("'WaitingScene'") != std::string::npos ||
                    line.find("'MainMenuScene'") != std::string::npos)
            << line;
    }
    EXPECT_TRUE(d["log"]["errors"].empty());
}

}  // namespace
}  // namespace gloop
