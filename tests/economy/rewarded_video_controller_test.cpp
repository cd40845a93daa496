// The wallet: adding coins with multipliers, the counting label, the refused-purchase
// notice, the stored balance across a restart, and what a damaged stored balance becomes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>

#include "economy/economy_fixture.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

using test::ShopTest;

TEST_F(ShopTest, AFreshStoreStartsAtZeroAndShowsIt) {
    auto* wallet = MakeWallet();
    EXPECT_EQ(wallet->currency, 0);
    EXPECT_EQ(LabelAt("/Wallet/Coins")->text, "0");
    EXPECT_FALSE(Store::HasKey(RewardedVideoController::kCurrencyKey)) << "nothing is written before a change";
}

TEST_F(ShopTest, AddCurrencyAppliesTheItemMultiplierTruncatedAndSavesEveryChange) {
    struct Row {
        // `returned` is the amount after the multiplier and `added` the change in the balance.
        // They agree in every row because starting from 100 keeps all results away from the
        // limits.
        int value, item;
        bool dontUseMultipliers;
        int returned, added;
    };
    // Item 1 and item 2 multiply by 1.25 and item 3 by 2. An index outside the table on either
    // side leaves the value as it is.
    const Row rows[] = {
        {10, -1, false, 10, 10}, {10, 1, false, 12, 12},  // 12.5 truncated
        {10, 7, false, 10, 10},                           // past the table
        {10, 3, false, 20, 20},  {10, 1, true, 10, 10},   // multipliers off
        {-7, 2, false, -8, -8},                           // -8.75 toward zero
        {10, -4, false, 10, 10},                          // no index below the table
        {0, 6, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " for item " << r.item);
        // A new engine for each row, so the wallet and the store of the row before are gone.
        Engine::Init(EngineConfig{});
        auto* wallet = MakeWallet();
        wallet->dontUseMultipliers = r.dontUseMultipliers;
        // Set directly, without AddCurrency(), so nothing is saved yet. It also leaves room for
        // the negative row: 100 - 8 = 92, where a balance of 0 would have been held at 0.
        wallet->currency = 100;
        EXPECT_EQ(wallet->AddCurrency(r.value, r.item), r.returned);
        EXPECT_EQ(wallet->currency, 100 + r.added);
        EXPECT_EQ(Store::GetInt(RewardedVideoController::kCurrencyKey), 100 + r.added);
    }
}

TEST_F(ShopTest, TheBalanceStaysWithinZeroAndTheLargestBalance) {
    auto* wallet = MakeWallet();
    wallet->AddCurrency(-50, -1);
    EXPECT_EQ(wallet->currency, 0);
    // The sum still fits an int here, as the balance is 0, but it is over the largest balance and
    // must be cut to it.
    wallet->AddCurrency(INT_MAX, -1);
    EXPECT_EQ(wallet->currency, RewardedVideoController::kMaxCurrency);
    wallet->AddCurrency(INT_MAX, 6);  // × 5 would overflow an int
    EXPECT_EQ(wallet->currency, RewardedVideoController::kMaxCurrency);
    // INT_MIN has no positive counterpart in an int, so the limit cannot be found by negating the
    // value; the balance simply ends at 0.
    wallet->AddCurrency(INT_MIN, -1);
    EXPECT_EQ(wallet->currency, 0);
}

// Item 1 answers 1 because 1.25 is truncated, without a warning; items 7 and -1 answer 1 because
// they are not in the table, each with a warning. AddCurrency() uses the untruncated multiplier,
// so 10 coins for item 1 become 12 and not 10.
TEST_F(ShopTest, GetItemRewardMultiplierTruncatesAndAnswersOneOutsideTheTable) {
    auto* wallet = MakeWallet();
    EXPECT_EQ(wallet->GetItemRewardMultiplierByIndex(1), 1);
    EXPECT_EQ(wallet->GetItemRewardMultiplierByIndex(3), 2);
    EXPECT_TRUE(Log::Warnings().empty());
    EXPECT_EQ(wallet->GetItemRewardMultiplierByIndex(7), 1);
    EXPECT_EQ(wallet->GetItemRewardMultiplierByIndex(-1), 1);
    EXPECT_EQ(Log::Warnings().size(), 2u);
}

TEST_F(ShopTest, TheLabelCountsLargeChangesInASecondAndSmallOnesAtAHundredPerSecond) {
    auto* wallet = MakeWallet();
    Label* label = LabelAt("/Wallet/Coins");
    wallet->AddCurrency(1000, -1);
    // Frames last 1/60 second, so 30 of them are half of the second that a large change takes: 500
    // of 1000. The tolerance of 1 allows for rounding in the steps.
    Engine::Frames(30);
    EXPECT_NEAR(wallet->showedCurrencyValue, 500, 1);
    Engine::Frames(30);
    EXPECT_EQ(label->text, "1000");
    EXPECT_EQ(wallet->showedCurrencyValue, 1000);

    wallet->AddCurrency(10, -1);
    // Three frames are 0.05 seconds, which at 100 per second is 5 coins: 1005. Three more finish
    // at 1010, long before a full second is over.
    Engine::Frames(3);
    EXPECT_NEAR(wallet->showedCurrencyValue, 1005, 0.01);
    EXPECT_EQ(label->text, "1005");
    Engine::Frames(3);
    EXPECT_EQ(label->text, "1010");

    // The count runs on real time: a stopped game clock does not stop it.
    Time::SetTimeScale(0);
    wallet->AddCurrency(-200, -1);
    // 200 counts as a large change: at 100 per second it would need 120 frames, but it must arrive
    // within these 60, at 1010 - 200 = 810.
    Engine::Frames(60);
    EXPECT_EQ(label->text, "810");
}

// The notice, frame by frame at 60 frames per second:
//   refused purchase -> shown, alpha 1 (less one frame's step: the fade starts at once)
//   +30 frames       -> alpha about 0.5
//   refused again    -> alpha back to 1, one fade running
//   +60 frames       -> hidden
TEST_F(ShopTest, ARefusedPurchaseFlashesTheNoticeAndARepeatRestartsTheFade) {
    auto* wallet = MakeWallet();
    // One coin short of the price of 100, so the smallest possible gap is still refused.
    wallet->AddCurrency(99, -1);
    LockItem* lock = MakeLock("Lock", TypeOfLock::Shop, 4, 100);
    Label* notice = LabelAt("/Wallet/NoMoney");

    lock->ShowLockDialog();
    EXPECT_TRUE(wallet->noMoneyShown());
    EXPECT_NEAR(notice->alpha(), 1.0f, 1.0f / 60 + 1e-4);
    Engine::Frames(30);
    EXPECT_NEAR(notice->alpha(), 0.5f, 0.02f);

    lock->ShowLockDialog();
    EXPECT_NEAR(notice->alpha(), 1.0f, 1.0f / 60 + 1e-4) << "the fade restarts at full opacity";
    Engine::Frames(30);
    // Two fades running together would take the alpha down twice as fast and reach 0 by now.
    EXPECT_NEAR(notice->alpha(), 0.5f, 0.02f) << "only one fade runs";
    // One frame more than the missing half second, so rounding in the summed frame times cannot
    // leave the notice up.
    Engine::Frames(31);
    EXPECT_FALSE(wallet->noMoneyShown());
    EXPECT_EQ(wallet->currency, 99);
    EXPECT_FALSE(lock->available);
}

// Unlike the counting label, the fade follows the game clock. After ten frames the alpha is about
// 0.83 and has to stay there for two seconds of real frames, twice the length of a fade.
TEST_F(ShopTest, TheNoticeFadeStandsStillWhileTheGameClockIsStopped) {
    auto* wallet = MakeWallet();
    MakeLock("Lock", TypeOfLock::Shop, 4, 100)->ShowLockDialog();
    Engine::Frames(10);
    const float alpha = LabelAt("/Wallet/NoMoney")->alpha();
    Time::SetTimeScale(0);
    Engine::Frames(120);
    EXPECT_FLOAT_EQ(LabelAt("/Wallet/NoMoney")->alpha(), alpha);
    EXPECT_TRUE(wallet->noMoneyShown());
}

TEST_F(ShopTest, TheBalanceAndAnOpenedLockSurviveARestartThroughTheStoreFile) {
    const std::string file = testing::TempDir() + "gloop_wallet_restart.json";
    // A file left by an earlier run would give the first wallet a balance to start from.
    std::remove(file.c_str());
    // Each call makes a new engine over the same file, which is then the only thing the two runs
    // share.
    auto start = [&] {
        EngineConfig config;
        config.assetsRoot = test::AssetsRoot();
        config.store = MakeFileStoreBackend(file);
        Engine::Init(std::move(config));
    };
    start();
    auto* wallet = MakeWallet();
    wallet->AddCurrency(130, -1);
    MakeLock("Lock", TypeOfLock::Shop, 12, 100)->ShowLockDialog();
    // Ends the first run; objects made before it must not be used afterwards, which is why
    // `wallet` is assigned again below.
    Engine::Shutdown();

    start();
    wallet = MakeWallet();
    // 130 coins less the lock's price of 100.
    EXPECT_EQ(wallet->currency, 30);
    EXPECT_EQ(LabelAt("/Wallet/Coins")->text, "30");
    // The same index as in the first run, since the stored key is formed from the index and not
    // from the object.
    LockItem* lock = MakeLock("Lock", TypeOfLock::Shop, 12, 100);
    EXPECT_TRUE(lock->available);
    EXPECT_FALSE(OverlayShown(lock));
    std::remove(file.c_str());
}

TEST_F(ShopTest, ADamagedStoredBalanceIsRepairedWithoutCrashingOrGoingNegative) {
    struct Row {
        const char* what;
        std::string store;  // the store file's text
        int balance;
    };
    // These three openings put the balance in the store as an int, a float or a string. Each row
    // adds the value and the two closing braces.
    const std::string ints = R"({"version": 1, "ints": {"shopcurrency": )";
    const std::string floats = R"({"version": 1, "floats": {"shopcurrency": )";
    const std::string strings = R"({"version": 1, "strings": {"shopcurrency": )";
    // Usable digits are saved where possible: " 250 " gives 250 and 12.7 gives 12. Even these
    // count as damaged, because the balance was not stored as a plain int within the limits.
    const Row rows[] = {
        {"a word", strings + R"("lots"}})", 0},
        {"digits as text", strings + R"(" 250 "}})", 250},
        {"a negative text", strings + R"("-40"}})", 0},
        {"a huge text", strings + R"("123456789012345678901234567890"}})", RewardedVideoController::kMaxCurrency},
        {"a fraction", floats + "12.7}}", 12},
        {"a huge float", floats + "1e30}}", RewardedVideoController::kMaxCurrency},
        {"a negative float", floats + "-3.5}}", 0},
        {"a negative int", ints + "-5}}", 0},
        {"an int past the largest balance", ints + "2000000000}}", RewardedVideoController::kMaxCurrency},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EngineConfig config;
        config.store = MakeMemoryStoreBackend(r.store);
        Engine::Init(std::move(config));
        // After Init() and before MakeWallet(), so the one warning expected below is the wallet's
        // own.
        Log::Clear();
        auto* wallet = MakeWallet();
        EXPECT_EQ(wallet->currency, r.balance);
        EXPECT_EQ(LabelAt("/Wallet/Coins")->text, std::to_string(r.balance));
        // The fallback of -1 tells a stored 0 from a key that is absent, which matters in the rows
        // repaired to 0.
        EXPECT_EQ(Store::GetInt(RewardedVideoController::kCurrencyKey, -1), r.balance) << "repaired in the store";
        EXPECT_TRUE(Store::HasKey(RewardedVideoController::kDamagedCurrencyKey)) << "the old value is kept";
        ASSERT_EQ(Log::Warnings().size(), 1u);
        EXPECT_NE(Log::Warnings()[0].find("damaged"), std::string::npos);
        // Spends a coin from the repaired balance: the rows at 0 must stay there.
        wallet->AddCurrency(-1, -1);
        EXPECT_GE(wallet->currency, 0);
    }
}

TEST_F(ShopTest, ABalancePast32BitsIsRefusedByTheStoreAndStartsTheWalletAtZero) {
    // The store will not turn 99999999999 into some other int: it drops that one entry with
    // a warning (the file goes aside whole first), and the wallet starts from nothing.
    EngineConfig config;
    config.store = MakeMemoryStoreBackend(R"({"version": 1, "ints": {"shopcurrency": 99999999999, "mode": 4}})");
    Engine::Init(std::move(config));
    // The log is not cleared before this, because the store's warning about the entry is given
    // while the engine starts.
    auto* wallet = MakeWallet();
    EXPECT_EQ(wallet->currency, 0);
    EXPECT_EQ(Store::GetInt("mode", 0), 4) << "the other entries stay";
    bool named = false;
    // Searches all warnings instead of expecting a certain number, as only the mention of the key
    // matters here.
    for (const auto& w : Log::Warnings()) named |= w.find("shopcurrency") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(ShopTest, RewardManagerAddsThroughTheWalletAndDoesNothingWithoutOne) {
    GameObject* go = GameObject::Create("Rewards");
    go->AddComponent<RewardManager>();
    // Coins sent without a wallet are dropped, not saved up: the wallet made next starts at 0.
    // After that the message and the direct call add 30 each.
    go->SendMessage("AddCurrency", 30);  // no wallet yet
    auto* wallet = MakeWallet();
    EXPECT_EQ(wallet->currency, 0);
    go->SendMessage("AddCurrency", 30);
    RewardManager::Instance->AddCurrency(30);
    EXPECT_EQ(wallet->currency, 60);
}

}  // namespace
}  // namespace gloop
