// Lock items: the two initialisations, buying, the advert unlock, the stored keys, and the
// lock a dialog acts on (the tapped one; a closed global lock when a record asks for one).
#include <gtest/gtest.h>

#include <memory>

#include "economy/economy_fixture.h"
#include "platform/engine/device.h"
#include "platform/engine/log.h"

namespace gloop {
namespace {

using test::ShopTest;
using json = nlohmann::json;

// A host that shows adverts and answers only when the test says how the advert ended.
struct QuietHost : HostServices {
    // Adds 1 only when the method is "showVideoAds", since the comparison converts to 1 or 0;
    // other host calls leave the count alone.
    int videos = 0;
    void Call(const HostCall& c) override { videos += c.method == "showVideoAds"; }
};

// Adds to the shop fixture a host whose adverts stay pending until the test answers them, and a
// list of event listeners to take off again. A test that needs a pending advert calls InstallHost
// before it opens a dialog, then HostAnswers to end the advert.
class LockTest : public ShopTest {
protected:
    // Device takes ownership of the host, so the plain pointer is taken before the move. It is for
    // reading the count only and must not be deleted by the test.
    QuietHost* InstallHost() {
        auto host = std::make_unique<QuietHost>();
        QuietHost* raw = host.get();
        Device::SetHost(std::move(host));
        return raw;
    }
    // Sends the status as a message to the handler object's "Receiver", the way a host reports
    // back, then runs one frame so that the checks after it see the answer handled.
    static void HostAnswers(const char* status) {
        Device::PostMessage(ExternalInterfaceHandler::kObjectName, "Receiver", status);
        Engine::Frames(1);
    }
    // The event is static and outlives each test, while the listeners capture the test's locals by
    // reference. Any left behind would write to dead variables when a later test unlocks an item.
    void TearDown() override {
        for (auto h : handles) LockItem::OnLockItemUnlock.Remove(h);
        ShopTest::TearDown();
    }
    // A test that adds a listener pushes its handle here, unless the listener removes itself.
    std::vector<LockItemEvent::Handle> handles;
};

TEST_F(LockTest, TheFirstInitialisationOnlyMarksTheItemAndTheSecondAppliesTheStoredState) {
    MakeWallet();
    LockItem* lock = MakeLock("Lock", TypeOfLock::Shop, 305, 50, json::object(), false);
    EXPECT_TRUE(lock->isInitialized);
    EXPECT_FALSE(Store::HasKey("lockitem_305")) << "the first initialisation writes nothing";
    EXPECT_TRUE(OverlayShown(lock)) << "nor touches the overlay";
    EXPECT_EQ(LabelAt("/Lock/Badge/Price")->text, "50") << "but draws the badge";

    lock->InitLockItem();
    // StoredLock returns -1 for a missing key, so 0 proves that the key was really written.
    EXPECT_EQ(StoredLock(305), 0) << "a fresh locked item is written as 0";
    EXPECT_FALSE(lock->available);
    EXPECT_TRUE(OverlayShown(lock));
}

TEST_F(LockTest, AnItemThatDoesNotLockOnStartOpensOnItsSecondInitialisationForFree) {
    auto* wallet = MakeWallet();
    int raised = 0;
    // The listener has to be in place before MakeLock, because the unlock happens inside it,
    // during the second initialisation.
    handles.push_back(LockItem::OnLockItemUnlock.Add([&] { ++raised; }));
    LockItem* lock = MakeLock("Free", TypeOfLock::Shop, 8, 100, {{"lockOnStart", false}});
    EXPECT_TRUE(lock->available);
    EXPECT_EQ(StoredLock(8), 1);
    EXPECT_FALSE(OverlayShown(lock));
    // Two initialisations but one raise: the first only marks the item and must not announce an
    // unlock.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(wallet->currency, 0);
}

TEST_F(LockTest, ABalanceEqualToThePriceBuysTheItem) {
    auto* wallet = MakeWallet();
    // Exactly the price, so the purchase passes only if the comparison includes equality: 100 -
    // 100 leaves 0.
    wallet->AddCurrency(100, -1);
    LockItem* lock = MakeLock("Lock", TypeOfLock::Shop, 3, 100);
    lock->ShowLockDialog();
    EXPECT_EQ(wallet->currency, 0);
    EXPECT_TRUE(lock->available);
    EXPECT_EQ(StoredLock(3), 1);
    EXPECT_FALSE(OverlayShown(lock));
    EXPECT_FALSE(Store::dirty()) << "a purchase is written at once";
}

TEST_F(LockTest, TheBadgeAndIconSayWhichKindOfLockItIs) {
    MakeWallet();
    auto simpleIcon = std::make_shared<Sprite>();
    auto shopIcon = std::make_shared<Sprite>();
    for (TypeOfLock type : {TypeOfLock::Shop, TypeOfLock::Simple}) {
        const bool shop = type == TypeOfLock::Shop;
        SCOPED_TRACE(shop ? "shop" : "simple");
        const std::string name = shop ? "ShopLock" : "SimpleLock";
        // Left unconfigured so that the icon fields can be filled in before the initialisation
        // that reads them. The two passes use different names and indexes, so the locks share
        // neither a path nor a stored key.
        LockItem* lock = MakeLock(name, type, shop ? 1 : 2, 70, json::object(), false);
        GameObject* icon = GameObject::Create("Icon");
        lock->iconTypeLock = icon->AddComponent<Image>();
        lock->iconType_Simple = simpleIcon;
        lock->iconType_Lock = shopIcon;
        lock->InitLockItem();
        EXPECT_EQ(FindByPath("/" + name + "/Badge")->activeSelf(), shop);
        EXPECT_EQ(lock->iconTypeLock->sprite, shop ? shopIcon : simpleIcon);
    }
    EXPECT_EQ(LabelAt("/ShopLock/Badge/Price")->text, "70");
}

TEST_F(LockTest, AnItemWithoutOverlayStillOpensAndIsStoredWithAWarning) {
    auto* wallet = MakeWallet();
    wallet->AddCurrency(50, -1);
    LockItem* lock = MakeLock("Bare", TypeOfLock::Shop, 9, 50, {{"localLockUI", ""}});
    // Drops what was logged while the lock was built, so the warning checked below comes from the
    // dialog.
    Log::Clear();
    lock->ShowLockDialog();
    EXPECT_TRUE(lock->available);
    EXPECT_EQ(StoredLock(9), 1);
    // An assertion, not an expectation, because calling back() on an empty list is undefined.
    ASSERT_FALSE(Log::Warnings().empty());
    EXPECT_EQ(Log::Warnings().back(), "Item's local LockUI not found!");
}

TEST_F(LockTest, ShowLockDialogWithoutAWalletDoesNothing) {
    // A simple lock, as this is the kind that would ask for an advert if the dialog went ahead.
    LockItem* lock = MakeLock("Lock", TypeOfLock::Simple, 2, 0);
    lock->ShowLockDialog();
    EXPECT_FALSE(lock->available);
    EXPECT_EQ(ExternalInterfaceHandler::mInstance, nullptr) << "no advert was asked for";
}

TEST_F(LockTest, ANegativePriceCostsNothingInsteadOfPayingThePlayer) {
    auto* wallet = MakeWallet();
    LockItem* lock = MakeLock("Odd", TypeOfLock::Shop, 6, -40);
    // The price is already 0 before any dialog opens. With -40 kept, subtracting it would raise
    // the balance from 0 to 40.
    EXPECT_EQ(lock->price, 0);
    lock->ShowLockDialog();
    EXPECT_TRUE(lock->available);
    EXPECT_EQ(wallet->currency, 0);
}

TEST_F(LockTest, TheStandAloneAdvertOpensASimpleLockAtOnce) {
    MakeWallet();
    LockItem* lock = MakeLock("Video", TypeOfLock::Simple, 21, 0);
    // No host is installed by this test and no frame is run, so the unlock has to happen within
    // this call.
    lock->ShowLockDialog();
    EXPECT_TRUE(lock->available);
    EXPECT_EQ(StoredLock(21), 1);
}

TEST_F(LockTest, AnAdvertClosedEarlyKeepsTheLockAndAFinishedOneOpensIt) {
    QuietHost* host = InstallHost();
    MakeWallet();
    LockItem* lock = MakeLock("Video", TypeOfLock::Simple, 21, 0);
    // Endings that must not unlock, among them the bare "VideoAds" with no result after it. The
    // same lock is used throughout, so each pass also shows that a failed advert can be asked for
    // again.
    const char* endings[] = {"VideoAds_false", "Cancelled", "VideoAds"};
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        lock->ShowLockDialog();
        HostAnswers(ending);
        EXPECT_FALSE(lock->available);
        EXPECT_EQ(StoredLock(21), 0);
    }
    lock->ShowLockDialog();
    HostAnswers("Reward_true");
    EXPECT_TRUE(lock->available);
    EXPECT_EQ(StoredLock(21), 1);
    // Three failed endings and the finished one make 4 requests.
    EXPECT_EQ(host->videos, 4);
    lock->ShowLockDialog();
    EXPECT_EQ(host->videos, 4) << "an open item asks for no more adverts";
}

TEST_F(LockTest, TheAdvertAnswerOpensTheLockItWasAskedFor) {
    InstallHost();
    auto* wallet = MakeWallet();
    LockItem* first = MakeLock("First", TypeOfLock::Simple, 30, 0);
    LockItem* other = MakeLock("Other", TypeOfLock::Shop, 31, 100);
    first->ShowLockDialog();
    other->ShowLockDialog();  // refused for want of coins, but now the current lock
    // If the current lock had not moved on to the second one, the checks below could not tell the
    // lock that asked from the lock that is current.
    ASSERT_EQ(wallet->currentLockItem.get(), other);
    HostAnswers("VideoAds_true");
    EXPECT_TRUE(first->available);
    EXPECT_FALSE(other->available);
}

// The fault mended: with every lock initialising and registering at once, the first lock
// used to stay current, so tapping another charged for the first one, open or not.
TEST_F(LockTest, TappingALockBuysThatLockAndAnOpenItemIsNeverChargedAgain) {
    auto* wallet = MakeWallet();
    wallet->AddCurrency(300, -1);
    LockItem* cheap = MakeLock("Cheap", TypeOfLock::Shop, 40, 50);
    LockItem* dear = MakeLock("Dear", TypeOfLock::Shop, 41, 100);
    LockItem* video = MakeLock("Video", TypeOfLock::Simple, 42, 0);
    cheap->InitLockItem();  // catalogue refills initialise everything again
    dear->InitLockItem();

    // The dearer lock is bought first, so the balance tells which one was charged: 300 - 100 is
    // 200, while charging the cheap one would leave 250.
    dear->ShowLockDialog();
    EXPECT_TRUE(dear->available);
    EXPECT_FALSE(cheap->available);
    EXPECT_EQ(wallet->currency, 200);

    cheap->ShowLockDialog();
    EXPECT_TRUE(cheap->available);
    EXPECT_EQ(wallet->currency, 150);

    // Tries three ways to pay for an open item: the dialog, a direct Buy and the wallet's own
    // confirmation. Each must leave the 150 alone.
    for (LockItem* open : {cheap, dear}) {
        open->ShowLockDialog();
        open->Buy();
        wallet->ShopLockDialogYes();
    }
    EXPECT_EQ(wallet->currency, 150) << "open items cost nothing more";

    video->ShowLockDialog();
    EXPECT_TRUE(video->available);
    EXPECT_EQ(wallet->currency, 150);
}

// What a global lock still means for a catalogue record that asks for one: while it is
// closed, it takes the dialogs of the other locks (the tapped lock offers the global one);
// once it is open, each lock is its own again.
TEST_F(LockTest, AClosedGlobalLockTakesTheDialogsUntilItIsOpen) {
    auto* wallet = MakeWallet();
    wallet->AddCurrency(250, -1);
    LockItem* pack = MakeLock("Pack", TypeOfLock::Shop, 50, 100, {{"useGlobalLock", true}});
    LockItem* single = MakeLock("Single", TypeOfLock::Shop, 51, 60);
    // Checked after the second lock has initialised too, so an ordinary lock must not displace the
    // global one.
    ASSERT_EQ(wallet->currentLockItem.get(), pack) << "a global lock registers as it initialises";

    single->ShowLockDialog();
    EXPECT_TRUE(pack->available) << "the global lock is what the dialog sold";
    EXPECT_FALSE(single->available);
    EXPECT_EQ(wallet->currency, 150);

    // The same tap now sells the tapped lock: 250 - 100 left 150, and 150 - 60 leaves 90.
    single->ShowLockDialog();
    EXPECT_TRUE(single->available);
    EXPECT_EQ(wallet->currency, 90) << "the open global lock is not charged again";
}

TEST_F(LockTest, AClosedGlobalSimpleLockIsOfferedByAdvertWhicheverLockIsTapped) {
    auto* wallet = MakeWallet();
    // More than enough for the tapped lock's price of 60, so an unchanged balance shows that
    // nothing was sold for coins.
    wallet->AddCurrency(500, -1);
    LockItem* pack = MakeLock("Pack", TypeOfLock::Simple, 60, 0, {{"useGlobalLock", true}});
    LockItem* single = MakeLock("Single", TypeOfLock::Shop, 61, 60);
    single->ShowLockDialog();
    EXPECT_TRUE(pack->available);
    EXPECT_FALSE(single->available);
    EXPECT_EQ(wallet->currency, 500) << "the global lock opens its own way, not for the tapped lock's price";
}

TEST_F(LockTest, CustomCurrencyItemsInitialiseWhenTheyStartAndShowTheCoinIcon) {
    MakeWallet();
    // Stored before the lock exists, as if it had been opened in an earlier run.
    Store::SetInt("lockitem_70", 1);
    LockItem* lock = MakeLock("Cell", TypeOfLock::Shop, 70, 100, json::object(), false, "CustomCurrencyLI");
    auto* custom = dynamic_cast<CustomCurrencyLI*>(lock);
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(OverlayShown(lock)) << "the enabling only marked it";
    // Start does the second initialisation here, which is why MakeLock was told not to.
    Engine::Frames(1);  // Start
    EXPECT_TRUE(lock->available);
    EXPECT_FALSE(OverlayShown(lock));

    GameObject* coin = GameObject::Create("Coin");
    custom->currencyIcon = coin->AddComponent<Image>();
    // False comes first, so the true case has to switch the object back on and not merely find it
    // untouched.
    custom->useCurrecnyIcon = false;
    custom->InitLockItem();
    EXPECT_FALSE(coin->activeSelf());
    custom->useCurrecnyIcon = true;
    custom->InitLockItem();
    EXPECT_TRUE(coin->activeSelf());
}

TEST_F(LockTest, EveryUnlockRaisesTheEventAndAListenerMayLeaveWhileItRuns) {
    MakeWallet();
    int a = 0, b = 0;
    LockItemEvent::Handle ha = 0;
    // Add returns the handle only after the lambda is built, so the lambda captures the variable
    // by reference and reads it when the event is raised.
    ha = LockItem::OnLockItemUnlock.Add([&] {
        ++a;
        LockItem::OnLockItemUnlock.Remove(ha);
    });
    handles.push_back(LockItem::OnLockItemUnlock.Add([&] { ++b; }));
    LockItem* lock = MakeLock("Lock", TypeOfLock::Shop, 80, 0, {{"lockOnStart", false}});
    // The first raise came inside MakeLock and this is the second. The listener that left counts
    // 1; the other counts 2, so the removal during the raise did not make the event skip it.
    lock->InitLockItem();  // open items unlock again on every initialisation
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST_F(LockTest, ATypeGivenByNameIsReadAndAnUnknownOneFallsBackToSimple) {
    MakeWallet();
    // The argument says Simple and the extra field replaces it, so Shop can only come from reading
    // the name.
    EXPECT_EQ(MakeLock("A", TypeOfLock::Simple, 90, 10, {{"typeLock", "Shop"}})->typeLock, TypeOfLock::Shop);
    EXPECT_EQ(MakeLock("B", TypeOfLock::Simple, 91, 10, {{"typeLock", 7}})->typeLock, TypeOfLock::Simple);
    EXPECT_FALSE(Log::Warnings().empty());
}

}  // namespace
}  // namespace gloop
