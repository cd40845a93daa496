// The host bridge: answers and their results, the stored callback, both variants, the
// calls a real host receives, and the calm rule for full-screen adverts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "host/external_interface_handler.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

using Kind = eEXTERNAL_REQ_TYPE;

// One callback invocation as the bridge made it. Kind and data should be those of the request that
// stored the callback, and result is the text taken from the answer.
struct Answer {
    Kind kind;
    std::string data, result;
};

// Records what the host was asked, as "method", "method(true)" or "method(text)".
struct FakeHost : HostServices {
    // Points at the fixture's list and does not own it. The tests read that list directly, because
    // Device takes the host itself over in SetHost.
    std::vector<std::string>* calls;
    explicit FakeHost(std::vector<std::string>* out) : calls(out) {}
    void Call(const HostCall& c) override {
        std::string s = c.method;
        if (c.arg == HostCall::Arg::Flag) s += c.flag ? "(true)" : "(false)";
        if (c.arg == HostCall::Arg::Text) s += "(" + c.text + ")";
        calls->push_back(s);
    }
};

// Keeps two records: answers holds what came back to callbacks, calls holds what the fake host was
// asked to do. A test picks the variant by its first step: HostBridge gives the host variant,
// while a direct Instance call without a host gives the stand-alone one, which leaves calls empty.
class BridgeTest : public test::EngineTest {
protected:
    // Appends to answers and captures only the fixture, so several requests in a test can each be
    // given a recorder and the count of answers shows how many callbacks ran.
    ReceivedCallBack Recorder() {
        return [this](Kind k, const std::string& d, const std::string& r) { answers.push_back({k, d, r}); };
    }
    // The host variant: made when the device has a host at the bridge's first use.
    ExternalInterfaceHandler* HostBridge() {
        // The host has to be set before Instance, since the variant is chosen when the bridge is
        // made. Setting it afterwards would leave a stand-alone bridge in place.
        Device::SetHost(std::make_unique<FakeHost>(&calls));
        return ExternalInterfaceHandler::Instance();
    }
    // Runs exactly one frame with one finger at a fixed spot. The id stays 3, so successive calls
    // read as the same finger going through its phases; a frame run through Engine::Frames instead
    // has no finger at all.
    static void FrameWithFinger(TouchPhase phase) {
        InputFrame in;
        Finger t;
        t.id = 3;
        t.position = {100, 100};
        t.phase = phase;
        in.fingers.push_back(t);
        Engine::Frame(in);
    }
    std::vector<Answer> answers;
    std::vector<std::string> calls;
};

// The status is split at underscores and the second part is the result when the first is VideoAds,
// Reward or FullScreenAds. So "VideoAds_true_x" gives "true", and "VideoAds" without a second part
// gives an empty result. The match is case-sensitive: "videoads_true" is not a known answer and
// comes through whole.
TEST_F(BridgeTest, ReceiverTakesTheSecondPartOfKnownAnswersAndPassesOthersWhole) {
    const std::pair<const char*, const char*> rows[] = {
        {"VideoAds_true", "true"},
        {"Reward_true", "true"},
        {"FullScreenAds_false", "false"},
        {"VideoAds_closed", "closed"},
        {"true", "true"},
        {"Other_true", "Other_true"},
        {"VideoAds_true_x", "true"},
        {"VideoAds", ""},
        {"Reward_", ""},
        {"", ""},
        {"videoads_true", "videoads_true"},
    };
    auto* bridge = HostBridge();
    for (auto& [status, result] : rows) {
        SCOPED_TRACE(status);
        answers.clear();
        // An answer clears the stored callback, so each row has to store a new one before its
        // status is delivered.
        bridge->SendRequest(Kind::Show_Video_Ads, "42", Recorder());
        bridge->Receiver(status);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].result, result);
        EXPECT_EQ(answers[0].kind, Kind::Show_Video_Ads);
        EXPECT_EQ(answers[0].data, "42");
    }
}

TEST_F(BridgeTest, AnAnswerWithoutAStoredCallbackIsDroppedAndAnAnswerClearsIt) {
    auto* bridge = HostBridge();
    bridge->Receiver("VideoAds_true");
    EXPECT_TRUE(answers.empty());
    bridge->SendRequest(Kind::Show_Video_Ads, "", Recorder());
    bridge->Receiver("VideoAds_true");
    bridge->Receiver("VideoAds_true");
    EXPECT_EQ(answers.size(), 1u) << "the second answer finds no callback";
}

// A request with a null callback leaves the stored one alone. The advert answer therefore reaches
// the video request's callback, with that request's kind and data "7", and only the result comes
// from the new answer.
TEST_F(BridgeTest, AnAnswerToARequestWithoutCallbackGoesToTheLastStoredOne) {
    auto* bridge = HostBridge();
    bridge->SendRequest(Kind::Show_Video_Ads, "7", Recorder());
    bridge->SendRequest(Kind::Show_FullScreen_Ads, "", nullptr);
    bridge->Receiver("FullScreenAds_true");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, Kind::Show_Video_Ads);
    EXPECT_EQ(answers[0].data, "7");
    EXPECT_EQ(answers[0].result, "true");
}

// There is one callback slot, not a queue: the second request overwrites the first, whose callback
// is then not called even though its kind matches the answer.
TEST_F(BridgeTest, ASecondVideoRequestReplacesTheFirstCallback) {
    auto* bridge = HostBridge();
    int first = 0;
    bridge->SendRequest(Kind::Show_Video_Ads, "1", [&](Kind, const std::string&, const std::string&) { ++first; });
    bridge->SendRequest(Kind::Show_Video_Ads, "2", Recorder());
    bridge->Receiver("VideoAds_true");
    EXPECT_EQ(first, 0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].data, "2");
}

// The stored callback may be replaced while it is running. The inner request is answered inside
// the outer callback, and outer staying at 1 shows that this answer went to the new callback and
// not back to the old one. The check on outer also stops an endless recursion should that ever
// change.
TEST_F(BridgeTest, ACallbackMaySendANewRequestOfItsOwn) {
    auto* bridge = ExternalInterfaceHandler::Instance();  // stand-alone: answers at once
    int outer = 0;
    bridge->SendRequest(Kind::Show_Video_Ads, "", [&](Kind, const std::string&, const std::string& r) {
        ++outer;
        if (outer == 1) bridge->SendRequest(Kind::Show_Video_Ads, "again", Recorder());
    });
    EXPECT_EQ(outer, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].data, "again");
}

// Without a host, adverts, banners and analytics events answer "true" before SendRequest returns,
// while RateApplication and Initialize store their callback and leave it waiting. The kinds 13 and
// -1 lie outside the enum's range and must be accepted quietly, with no answer.
TEST_F(BridgeTest, StandAloneAnswersAtOnceByKind) {
    struct Row {
        Kind kind;
        bool withCallback;
        std::vector<std::string> results;  // answers before SendRequest returned
    };
    const Row rows[] = {
        {Kind::Show_Video_Ads, true, {"true"}},
        {Kind::Show_FullScreen_Ads, true, {"true"}},
        {Kind::RateApplication, true, {}},
        {Kind::Initialize, true, {}},
        {Kind::Show_Banner_Top_Ads, true, {"true"}},
        {Kind::Show_Banner_Top_Ads, false, {}},
        {Kind::FirebaseAnalyticsEvent, true, {"true"}},
        {static_cast<Kind>(13), true, {}},
        {static_cast<Kind>(-1), true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(RequestKindName(r.kind));
        // Each row gets a new bridge, so a callback stored but left unanswered, as by
        // RateApplication, cannot be answered during a later row.
        Engine::Init(EngineConfig{});
        auto* bridge = ExternalInterfaceHandler::Instance();
        answers.clear();
        // The stand-alone variant returns true even for a kind it does not know; the host variant
        // returns false for the kinds it passes on.
        EXPECT_TRUE(bridge->SendRequest(r.kind, "d", r.withCallback ? Recorder() : nullptr));
        std::vector<std::string> got;
        for (auto& a : answers) got.push_back(a.result);
        EXPECT_EQ(got, r.results);
    }
}

TEST_F(BridgeTest, StandAloneBannerAnswersAStoredCallbackAndLogsTheRequest) {
    auto* bridge = ExternalInterfaceHandler::Instance();
    bridge->SendRequest(Kind::RateApplication, "", Recorder());  // stored, never answered
    EXPECT_TRUE(answers.empty());
    bridge->SendRequest(Kind::Show_Banner_Top_Ads, "", nullptr);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, Kind::RateApplication) << "the stored callback keeps its own kind";
    EXPECT_EQ(answers[0].result, "true");
    bool logged = false;
    // The comparison is exact, so the space after the kind name is part of the expected text.
    for (auto& line : Log::Lines()) logged |= line.text == ".....Editor Mode....Show_Banner_Top_Ads ";
    EXPECT_TRUE(logged);
}

// The second Initialize stops at the bridge, so the host sees one call. The guard is a static flag
// that outlives a bridge object, which is why a new run has to reset it.
TEST_F(BridgeTest, InitializeReachesTheHostOncePerRun) {
    auto* bridge = HostBridge();
    bridge->SendRequest(Kind::Initialize, "", nullptr);
    bridge->SendRequest(Kind::Initialize, "", nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"initialize"});
    EXPECT_TRUE(ExternalInterfaceHandler::mIsInitialized);
    EXPECT_TRUE(Screen::neverSleeps()) << "the screen is kept awake";
    EXPECT_EQ(bridge->mstrScreenshotPath, Application::persistentDataPath() + "/ScreenShot.png");

    // A new run (a fresh engine) has a new bridge that initialises its host again.
    Engine::Init(EngineConfig{});
    // Read before the new run's bridge is asked for, so it is Engine::Init that must have cleared
    // the flag.
    EXPECT_FALSE(ExternalInterfaceHandler::mIsInitialized);
    calls.clear();
    HostBridge()->SendRequest(Kind::Initialize, "", nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"initialize"});
}

// Both banner kinds share one host method, with true for the top and false for the bottom, and
// both exit kinds share showExitPopUp. Every row sends "Shop" as data, but only the analytics
// kinds hand it on as text. No finger is down, so the full-screen advert goes out at once.
TEST_F(BridgeTest, HostVariantCallsTheHostMethodOfEachKind) {
    const std::pair<Kind, const char*> rows[] = {
        {Kind::Show_Banner_Top_Ads, "showBanner(true)"},
        {Kind::Show_Banner_Bottom_Ads, "showBanner(false)"},
        {Kind::Hide_Banner_Ads, "hideBanner"},
        {Kind::Show_FullScreen_Ads, "showIntrestitial"},
        {Kind::Show_Video_Ads, "showVideoAds"},
        {Kind::RateApplication, "rateApp"},
        {Kind::ShowPopup, "showExitPopUp"},
        {Kind::ApplicationQuit, "showExitPopUp"},
        {Kind::FirebaseAnalyticsScreen, "analyticsScreen(Shop)"},
        {Kind::FirebaseAnalyticsEvent, "analyticsEvent(Shop)"},
    };
    auto* bridge = HostBridge();
    for (auto& [kind, call] : rows) {
        SCOPED_TRACE(call);
        calls.clear();
        EXPECT_FALSE(bridge->SendRequest(kind, "Shop", nullptr));
        EXPECT_EQ(calls, std::vector<std::string>{call});
    }
    calls.clear();
    bridge->SendRequest(static_cast<Kind>(13), "", Recorder());
    EXPECT_TRUE(calls.empty()) << "a kind above 12 does nothing";
    EXPECT_TRUE(answers.empty());
    // The newest entry is still the last row of the table above, because the list is not cleared
    // between rows.
    EXPECT_EQ(bridge->requests().back(), "FirebaseAnalyticsEvent") << "and is not listed as sent";
}

// The callback is stored before the scene change and answered after it, so this fails if loading a
// scene replaces the bridge or empties its callback slot.
TEST_F(BridgeTest, PostedAnswersArriveAtTheNextFrameAndSurviveASceneChange) {
    auto* bridge = HostBridge();
    bridge->SendRequest(Kind::Show_Video_Ads, "", Recorder());
    ASSERT_TRUE(SceneManager::LoadSceneNow("Lab"));
    ASSERT_EQ(ExternalInterfaceHandler::Instance(), bridge) << "the bridge survives scene changes";
    // A posted message names its target object and method as text and waits in a queue; the next
    // frame delivers it.
    Device::PostMessage(ExternalInterfaceHandler::kObjectName, "Receiver", "VideoAds_true");
    EXPECT_TRUE(answers.empty()) << "nothing is delivered outside the frame loop";
    Engine::Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, "true");
}

TEST_F(BridgeTest, HostMessagesOtherThanAnswersAreTaken) {
    auto* bridge = HostBridge();
    Device::PostMessage(ExternalInterfaceHandler::kObjectName, "SetMainActivityClassName", "com.example.Main");
    Device::PostMessage(ExternalInterfaceHandler::kObjectName, "ScreenShotPath", "/x");
    Device::PostMessage(ExternalInterfaceHandler::kObjectName, "SetExternalPreferences", "{}");
    Engine::Frames(1);
    EXPECT_EQ(ExternalInterfaceHandler::mstrMainActivityClassName, "com.example.Main");
    // The stored class name proves only the first message. For the other two the empty warning
    // list is the check that they were accepted.
    EXPECT_TRUE(Log::Warnings().empty());
    (void)bridge;
}

// The calm rule, frame by frame (finger 3 on the screen):
//   frame 1  finger down, full-screen advert asked twice  -> nothing sent, one held
//   frame 2  finger held                                  -> still held
//   frame 3  finger lifts (ended)                         -> sent once, answered
//   frame 4  no finger, advert asked                      -> sent at once
TEST_F(BridgeTest, AFullScreenAdvertAskedMidTouchWaitsUntilEveryFingerHasLifted) {
    // Stand-alone, so the requests list rather than a host's calls shows what was sent and when.
    auto* bridge = ExternalInterfaceHandler::Instance();
    FrameWithFinger(TouchPhase::Began);
    bridge->SendRequest(Kind::Show_FullScreen_Ads, "", Recorder());
    bridge->SendRequest(Kind::Show_FullScreen_Ads, "", nullptr);
    bridge->SendRequest(Kind::Show_Video_Ads, "", nullptr);  // only full-screen adverts wait
    EXPECT_TRUE(bridge->holdingFullScreenAds());
    EXPECT_EQ(bridge->requests(), std::vector<std::string>{"Show_Video_Ads"});

    FrameWithFinger(TouchPhase::Stationary);
    EXPECT_EQ(bridge->requests(), std::vector<std::string>{"Show_Video_Ads"});

    // The frame that reports the finger as ended already counts as lifted, and the held advert
    // goes out within it. It is listed once although it was asked for twice, and after the video
    // request that did not wait.
    FrameWithFinger(TouchPhase::Ended);
    EXPECT_FALSE(bridge->holdingFullScreenAds());
    EXPECT_EQ(bridge->requests(), (std::vector<std::string>{"Show_Video_Ads", "Show_FullScreen_Ads"}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, Kind::Show_FullScreen_Ads);

    Engine::Frames(1);
    bridge->SendRequest(Kind::Show_FullScreen_Ads, "", nullptr);
    // No frame runs between the request and this check, so a third entry means the advert was sent
    // directly and not held.
    EXPECT_EQ(bridge->requests().size(), 3u);
}

// Here the check is on the calls that reach the host. The finger goes from moved to absent without
// an ended phase, so the hold must end when no touch is left and not wait for a particular phase;
// otherwise a lost touch would hold the advert for good.
TEST_F(BridgeTest, TheCalmRuleHoldsAdvertsForTheRealHostToo) {
    auto* bridge = HostBridge();
    FrameWithFinger(TouchPhase::Began);
    bridge->SendRequest(Kind::Show_FullScreen_Ads, "", nullptr);
    FrameWithFinger(TouchPhase::Moved);
    EXPECT_TRUE(calls.empty());
    Engine::Frames(1);  // the finger is simply gone from the touch list
    EXPECT_EQ(calls, std::vector<std::string>{"showIntrestitial"});
}

}  // namespace
}  // namespace gloop
