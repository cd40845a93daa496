// The ShopLab scene played through the runner's script steps and read back from its dump:
// coins, a refused and a granted purchase, an advert unlock, the squelch while the slime is
// held, the sound toggle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

using json = nlohmann::json;

// The player needs a host to run, but no script here takes a picture, so refusing every screenshot
// is enough.
struct NoScreen : RunHost {
    bool Screenshot(const std::string&) override { return false; }
};

// Each test may call Play() several times on the same loaded scene. Coins, locks and sounds carry
// over from one call to the next, so the order of the calls is part of what is tested.
class ShopLabTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes before the scene is loaded, as its objects are built from component types known by
        // name.
        RegisterAllComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("ShopLab"));
    }
    // Plays the steps and returns the dump after them.
    json Play(const std::vector<json>& steps) {
        // A new player for each call; only the script position starts over, while the engine goes
        // on from where the last call stopped.
        ScriptPlayer player;
        std::string error;
        json script = json::object();
        script["steps"] = json::array();
        for (const json& step : steps) script["steps"].push_back(step);
        EXPECT_TRUE(player.LoadText(script.dump(), error)) << error;
        NoScreen host;
        InputFrame input;
        while (!player.done()) {
            // Works through the script up to the next frame and fills `input` for it. Steps at the
            // end may leave no frame to run, and then the loop stops without advancing the engine.
            EXPECT_TRUE(player.NextFrame(host, input, error)) << error;
            if (!player.producedFrame()) break;
            Engine::Frame(input);
        }
        return BuildDump();
    }
    // Finds an object by its full path and returns a reference into `dump`, so the dump must
    // outlive the result; a temporary must not be passed. The component has to be on the object,
    // as only the path is checked.
    static const json& Component(const json& dump, const std::string& path, const char* type) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return o["components"][type];
        // Static, so the reference stays valid after the return when no object matches.
        static const json none;
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    // The double braces matter: one pair inside a list becomes the object {"tap": path}, while
    // single braces would make an array of two strings.
    static json Tap(const char* path) { return {{"tap", path}}; }
};

TEST_F(ShopLabTest, CoinsBuyTheCheapLockTheDearOneIsRefusedAndTheAdvertOpensTheSimpleOne) {
    // Each tap brings 30 coins. The label counts to 60 at 100 per second, which takes 36 frames,
    // so 60 frames leave it settled.
    json d = Play({Tap("/Canvas/AddCoins"), Tap("/Canvas/AddCoins"), {{"frames", 60}}});
    EXPECT_EQ(d["state"]["RewardedVideoController"]["currency"], 60);
    EXPECT_EQ(d["state"]["RewardedVideoController"]["showedCurrencyValue"], 60.0);
    EXPECT_EQ(d["store"]["shopcurrency"], 60);

    d = Play({Tap("/Canvas/Shop/Cell100/Overlay")});
    EXPECT_EQ(d["state"]["RewardedVideoController"]["noMoneyShown"], true);
    EXPECT_EQ(d["state"]["RewardedVideoController"]["currency"], 60);
    EXPECT_EQ(Component(d, "/Canvas/Shop/Cell100", "CustomCurrencyLI")["available"], false);

    // 60 - 50 = 10. The extra 70 frames outlast the one-second fade of the notice from the refused
    // tap.
    d = Play({Tap("/Canvas/Shop/Cell50/Overlay"), {{"frames", 70}}});
    EXPECT_EQ(d["state"]["RewardedVideoController"]["currency"], 10);
    EXPECT_EQ(d["state"]["RewardedVideoController"]["noMoneyShown"], false) << "the notice has faded";
    // Refers into `d`, so all checks on it have to come before the next Play() overwrites `d`.
    const json& cheap = Component(d, "/Canvas/Shop/Cell50", "CustomCurrencyLI");
    EXPECT_EQ(cheap["available"], true);
    EXPECT_EQ(cheap["price"], 50);
    EXPECT_EQ(cheap["typeLock"], "Shop");
    EXPECT_EQ(cheap["itemIndex"], 1);
    EXPECT_EQ(d["store"]["lockitem_1"], 1);
    // A lock that is still closed has its key too, with 0.
    EXPECT_EQ(d["store"]["lockitem_2"], 0);

    d = Play({Tap("/Canvas/Shop/CellVideo/Overlay")});
    EXPECT_EQ(Component(d, "/Canvas/Shop/CellVideo", "CustomCurrencyLI")["available"], true);
    EXPECT_EQ(d["store"]["lockitem_3"], 1);
    EXPECT_EQ(d["state"]["ExternalInterfaceHandler"]["requests"], json::array({"Show_Video_Ads"}));
    // The advert has been asked for and answered within this one call, so no request is left
    // waiting.
    EXPECT_EQ(d["state"]["ExternalInterfaceHandler"]["pending"], false);
    EXPECT_EQ(d["state"]["RewardedVideoController"]["currency"], 10) << "an advert costs no coins";

    const json sound = d["state"]["SoundPlayer"];
    // One sound for each of the five taps, in order: two for the coins and three for the overlays.
    // The refused purchase clicks like the others.
    EXPECT_EQ(sound["oneShots"], json::array({"coin", "coin", "button", "button", "button"}));
    EXPECT_TRUE(d["log"]["warnings"].empty()) << d["log"]["warnings"].dump();
    EXPECT_TRUE(d["log"]["errors"].empty());
}

TEST_F(ShopLabTest, HoldingTheSlimeSquelchesAndTheLoopFollowsTheFinger) {
    json d = Play({{{"touch", {{"id", 0}, {"phase", "began"}, {"x", 0.5}, {"y", 0.55}}}}, {{"frames", 30}}});
    // A copy, as `d` is replaced by the following plays.
    json sound = d["state"]["SoundPlayer"];
    EXPECT_EQ(sound["loopPlaying"], true);
    EXPECT_EQ(sound["loopClip"], "squelchWet");
    const float still = sound["loopVolume"].get<float>();
    EXPECT_LT(still, 0.5f) << "a still finger is quiet";

    // The second drag begins where the first one ended, so the finger moves without a jump. The
    // dump is taken straight after the last moving frame, before the loop can quieten.
    d = Play({{{"drag", {{"id", 0}, {"from", {0.5, 0.55}}, {"to", {0.75, 0.6}}, {"frames", 12}}}},
              {{"drag", {{"id", 0}, {"from", {0.75, 0.6}}, {"to", {0.3, 0.5}}, {"frames", 12}}}}});
    sound = d["state"]["SoundPlayer"];
    EXPECT_GT(sound["loopVolume"].get<float>(), still);
    EXPECT_GT(sound["loopPitch"].get<float>(), 1.0f);

    d = Play({{{"touch", {{"id", 0}, {"phase", "ended"}, {"x", 0.3}, {"y", 0.5}}}}, {{"frames", 2}}});
    EXPECT_EQ(d["state"]["SoundPlayer"]["loopPlaying"], false);
}

TEST_F(ShopLabTest, TheSoundToggleMutesTheGameAndIsStored) {
    json d = Play({Tap("/Canvas/SoundToggle/Icon")});
    EXPECT_EQ(d["state"]["SoundPlayer"]["isOn"], false);
    EXPECT_EQ(d["store"]["SoundVolumeController_isOn"], 0);
    EXPECT_EQ(Component(d, "/Canvas/HapticsToggle/Icon", "Button")["interactable"], false)
        << "vibration has no say while sound is off";
    // Sound has to come back first: while it is off the vibration button takes no taps. The second
    // tap then turns vibration off, stored as 0.
    d = Play({Tap("/Canvas/SoundToggle/Icon"), Tap("/Canvas/HapticsToggle/Icon")});
    EXPECT_EQ(d["state"]["SoundPlayer"]["isOn"], true);
    EXPECT_EQ(d["store"]["haptics"], 0);
}

}  // namespace
}  // namespace gloop
