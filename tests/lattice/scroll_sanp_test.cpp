// The level picker on its scene: categories over the count table, video locks, playing a
// level, the back key.
#include "lattice/scroll_sanp.h"

#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "host/external_interface_handler.h"
#include "lattice/level_keys.h"
#include "lattice/register.h"
#include "platform/engine/device.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

// Runs the level picker in its own scene and checks which levels it lists, which are locked, and
// what it stores. The selected category and the videos watched per level live in the store, while
// the shown buttons are built from them whenever a category is selected. Video answers come back
// through the external interface handler, either at once from the stand-alone host or later from a
// host that a test supplies. A category must therefore be stored before the picker opens if a test
// wants to start on it.
class ScrollSanpTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        RegisterUiComponents();
        RegisterLatticeComponents();
    }
    ScrollSanp* Open() {
        EXPECT_TRUE(SceneManager::LoadSceneNow("LevelPickerLab"));
        Engine::Frames(1);
        return ScrollSanp::Instance;
    }
    // Buttons are found by the level number in their name, so a level outside the shown category
    // normally gives null.
    static GameObject* Shown(int level) {
        return GameObject::Find("/Canvas/Scroll/Content/Level" + std::to_string(level));
    }
    static Button* LockOf(int level) {
        GameObject* b = Shown(level);
        return b ? b->transform()->GetChild(0)->gameObject()->GetComponent<Button>() : nullptr;
    }
    static const std::vector<std::string>& Requests() { return ExternalInterfaceHandler::Instance()->requests(); }
};

TEST_F(ScrollSanpTest, WithoutAStoredCategoryTheFirstIsStoredAndShown) {
    ScrollSanp* picker = Open();
    ASSERT_TRUE(picker);
    // The fallback of -1 separates a category that was really stored from a key that is missing.
    EXPECT_EQ(Store::GetInt(LevelKeys::kTypeIndex, -1), 1);
    EXPECT_EQ(picker->shownLevels(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    GameObject* bar = GameObject::Find("/Canvas/TypeBar");
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(bar->transform()->GetChild(t)->GetChild(0)->gameObject()->activeSelf(), t == 0) << "tab " << t;
    EXPECT_TRUE(Log::Warnings().empty());
}

// A category starts one past the sum of the counts before it. With counts 2, 5, 3, 4, category 3
// starts at 2 + 5 + 1 = 8 and ends at 10. An empty category or an index outside 1 to 4 shows
// nothing, written here as a last level below the first.
TEST_F(ScrollSanpTest, ACategoryShowsItsRangeOfLevelsNumberedOverAllCategories) {
    ScrollSanp* picker = Open();
    struct Row {
        std::vector<int> counts;
        int index;
        int first, last;  // shown levels; last < first for none
    };
    const Row rows[] = {
        {{6, 6, 6, 6}, 3, 13, 18}, {{2, 5, 3, 4}, 3, 8, 10}, {{2, 5, 3, 4}, 1, 1, 2},   {{2, 5, 3, 4}, 4, 11, 14},
        {{2, 0, 3, 4}, 2, 3, 2},   {{2, 5, 3, 4}, 0, 1, 0},  {{2, 5, 3, 4}, 5, 15, 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("category " + std::to_string(r.index) + " of " + testing::PrintToString(r.counts));
        // The counts are replaced before the selection, because selecting is what rebuilds the
        // list from them.
        picker->_countArray = r.counts;
        picker->OnTypeSelectionClicked(r.index);
        std::vector<int> want;
        for (int n = r.first; n <= r.last; ++n) want.push_back(n);
        EXPECT_EQ(picker->shownLevels(), want);
        // The index is stored even when it names no category, as the rows with 0 and 5 show.
        EXPECT_EQ(Store::GetInt(LevelKeys::kTypeIndex), r.index);
        Engine::Frames(1);  // the replaced buttons go at the frame's end
        if (!want.empty()) {
            EXPECT_TRUE(Shown(r.first));
            // The level just before the range belongs to an earlier category, so its button must
            // not be alive any more. A range starting at 1 has no such neighbour, hence the
            // exception for 0.
            EXPECT_FALSE(Shown(r.first - 1) && r.first - 1 != 0 && Shown(r.first - 1)->alive());
        }
    }
}

// The stored count and the lock on screen follow different rules. One video opens the button for
// the present list, but a rebuilt list compares the count with the need: 1 of 2 locks level 18
// again, 2 of 2 leaves it open.
TEST_F(ScrollSanpTest, ALevelNeedingTwoVideosOpensAfterTheFirstAndIsLockedAgainOnTheNextVisit) {
    Store::SetInt(LevelKeys::kTypeIndex, 3);
    ScrollSanp* picker = Open();
    ASSERT_EQ(picker->shownLevels().front(), 13);
    EXPECT_FALSE(picker->IsLocked(13)) << "a level needing no video is never locked";
    ASSERT_TRUE(picker->IsLocked(18));
    Button* level18 = Shown(18)->GetComponent<Button>();
    EXPECT_FALSE(level18->interactable);
    ASSERT_TRUE(LockOf(18)->gameObject()->activeSelf());
    LockOf(18)->Click();  // the stand-alone host answers at once
    EXPECT_EQ(Requests().back(), "Show_Video_Ads");
    EXPECT_EQ(Store::GetInt(LevelKeys::Item(18)), 1);
    EXPECT_FALSE(picker->IsLocked(18)) << "playable right after one video";
    EXPECT_FALSE(LockOf(18)->gameObject()->activeSelf());
    level18->Click();
    EXPECT_EQ(Store::GetInt(LevelKeys::kSlimeIndex), 18);
    EXPECT_EQ(Store::GetString(LevelKeys::kLastScene), "DefaultSlimeScene");

    picker->OnTypeSelectionClicked(3);  // the list is built again: one of two videos counted
    EXPECT_TRUE(picker->IsLocked(18));
    // The lock is looked up again because selecting the category replaced the buttons, so a
    // pointer taken earlier would be stale.
    LockOf(18)->Click();
    picker->OnTypeSelectionClicked(3);
    EXPECT_FALSE(picker->IsLocked(18)) << "both videos watched";
    EXPECT_EQ(Store::GetInt(LevelKeys::Item(18)), 2);
}

TEST_F(ScrollSanpTest, OnlyATrueAnswerForAShownLevelUnlocks) {
    Store::SetInt(LevelKeys::kTypeIndex, 4);
    ScrollSanp* picker = Open();
    // The answer must be exactly "true" in lower case; "True" counts as a refusal.
    for (const char* answer : {"false", "", "True", "cancelled"})
        picker->VideoAdsCallBack(eEXTERNAL_REQ_TYPE::Show_Video_Ads, "23", answer);
    EXPECT_TRUE(picker->IsLocked(23));
    // A refused answer leaves no key behind, not even one holding zero.
    EXPECT_FALSE(Store::HasKey(LevelKeys::Item(23)));
    // The whole text must be a number that fits an int: "23x" is refused although it starts with a
    // shown level, and the last entry is too large.
    for (const char* data : {"", "x", "23x", "99999999999"})
        picker->VideoAdsCallBack(eEXTERNAL_REQ_TYPE::Show_Video_Ads, data, "true");
    EXPECT_TRUE(picker->IsLocked(23));
    // An answer for a level of another category is counted but touches no shown button.
    picker->VideoAdsCallBack(eEXTERNAL_REQ_TYPE::Show_Video_Ads, "5", "true");
    EXPECT_EQ(Store::GetInt(LevelKeys::Item(5)), 1);
    EXPECT_TRUE(picker->IsLocked(23));
    EXPECT_TRUE(picker->IsLocked(24));
}

// A host that answers later, as a phone's does.
struct LaterHost : HostServices {
    // The list belongs to the test, which can go on reading it after the host itself has been
    // handed to the device.
    std::vector<std::string>* calls;
    explicit LaterHost(std::vector<std::string>* c) : calls(c) {}
    // Notes the method name and sends no answer, so the request stays open until a test delivers
    // one by hand.
    void Call(const HostCall& call) override { calls->push_back(call.method); }
};

TEST_F(ScrollSanpTest, AnAnswerAfterThePickerIsGoneIsDropped) {
    std::vector<std::string> calls;
    Device::SetHost(std::make_unique<LaterHost>(&calls));
    Store::SetInt(LevelKeys::kTypeIndex, 4);
    ScrollSanp* picker = Open();
    LockOf(23)->Click();
    ASSERT_EQ(calls, std::vector<std::string>{"showVideoAds"});
    EXPECT_TRUE(picker->IsLocked(23)) << "nothing opens before the answer";
    Destroy(picker->gameObject());
    // The frame completes the removal, so the late answer below meets no picker and must neither
    // count a video nor touch a destroyed button.
    Engine::Frames(1);
    ExternalInterfaceHandler::Instance()->Receiver("VideoAds_true");
    EXPECT_FALSE(Store::HasKey(LevelKeys::Item(23)));
    EXPECT_EQ(ScrollSanp::Instance, nullptr);
}

TEST_F(ScrollSanpTest, TheBackKeyAsksTheHostForItsExitPopUp) {
    Open();
    InputFrame back;
    back.keysDown.push_back(KeyCode::Escape);
    Engine::Frame(back);
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests().back(), "ApplicationQuit");
}

TEST_F(ScrollSanpTest, MessagesReachTheSameOperations) {
    Open();
    GameObject::Find("/Canvas/Scroll")->SendMessage("OnTypeSelectionClicked", MessageArg(2));
    // Category 2 starts after the six levels of category 1, so its first level is 7.
    EXPECT_EQ(ScrollSanp::Instance->shownLevels().front(), 7);
    GameObject::Find("/Canvas/Scroll")->SendMessage("OnClick", MessageArg(9));
    EXPECT_EQ(Store::GetInt(LevelKeys::kSlimeIndex), 9);
    // Playing a level also asks for a scene change, so a last warning that names WaitingScene is
    // accepted. The empty check comes first and keeps back() from being called on an empty list.
    EXPECT_TRUE(Log::Warnings().empty() || Log::Warnings().back().find("WaitingScene") != std::string::npos);
}

}  // namespace
}  // namespace gloop
