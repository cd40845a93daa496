/*
 * Keeps each item's open or closed state in the Store and shows it through the overlay, badge and
 * icon. InitLockItem loads the state and hands it to Lock or Unlock, which write it back and
 * update the overlay; Unlock also raises the static event. Dialogs and payment go through
 * RewardedVideoController, which holds the lock that a dialog is about. Initialisation has to run
 * twice before a stored state is applied.
 */
#include "economy/lock_item.h"

#include <nlohmann/json.hpp>

#include "economy/rewarded_video_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop {

LockItemEvent LockItem::OnLockItemUnlock;

// --- LockItemEvent --------------------------------------------------------------------------

LockItemEvent::Handle LockItemEvent::Add(std::function<void()> listener) {
    // Handles count up from 1 and are not reused, so removing an old handle twice cannot hit a
    // newer listener.
    const Handle h = next_++;
    listeners_.emplace_back(h, std::move(listener));
    return h;
}

void LockItemEvent::Remove(Handle handle) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->first == handle) {
            // Erasing invalidates the iterator, so the function returns at once; handles are
            // unique, so there is nothing further to find. An unknown handle changes nothing.
            listeners_.erase(it);
            return;
        }
}

void LockItemEvent::Raise() {
    // A copy: a listener that removes itself (or another) must not pull the list from under
    // the loop.
    const auto listeners = listeners_;
    for (const auto& [handle, listener] : listeners)
        if (listener) listener();
}

// --- LockItem -------------------------------------------------------------------------------

std::string LockItem::StoredKey(int itemIndex) { return "lockitem_" + std::to_string(itemIndex); }

void LockItem::ReadFields(const Fields& f) {
    if (f.Has("typeLock") && f.json()["typeLock"].is_string()) {
        std::string name;
        f.Get("typeLock", name);
        if (name == "Shop") typeLock = TypeOfLock::Shop;
        else if (name == "Simple") typeLock = TypeOfLock::Simple;
        else Log::Warning("Unknown typeLock " + name + " on " + gameObject()->path());
    } else {
        f.GetEnum("typeLock", typeLock);
    }
    // Catches a number that names neither kind. An unknown name does not end up here: it is
    // reported above and the earlier kind stays.
    if (typeLock != TypeOfLock::Simple && typeLock != TypeOfLock::Shop) {
        Log::Warning("typeLock out of range on " + gameObject()->path() + "; a simple lock is used");
        typeLock = TypeOfLock::Simple;
    }
    f.Get("lockOnStart", lockOnStart);
    f.Get("useGlobalLock", useGlobalLock);
    f.Get("itemIndex", itemIndex);
    f.GetRef("localLockUI", localLockUI);
    f.GetRef("priceLabel", priceLabel);
    f.Get("price", price);
    if (price < 0) {
        // A negative price would pay the player for buying.
        Log::Warning("Negative price on " + gameObject()->path() + "; the item costs 0");
        price = 0;
    }
    f.GetRef("iconTypeLock", iconTypeLock);
    f.GetAsset("iconType_Simple", iconType_Simple);
    f.GetAsset("iconType_Lock", iconType_Lock);
}

void LockItem::OnEnable() { InitLockItem(); }

// Example for item 7 on a later run: "lockitem_7" stored as 1 leads to Unlock; 0 or no entry leads
// to Lock, unless lockOnStart is false, in which case the item opens and is stored open.
void LockItem::InitLockItem() {
    RVC = RewardedVideoController::Instance;
    available = Store::GetInt(StoredKey(itemIndex), 0) == 1;
    if (!isInitialized) {
        // The first run stops short of Lock and Unlock, so it neither writes to the Store nor
        // raises the event, and the overlay keeps its state. Only available, the badge and the
        // icon are updated.
        isInitialized = true;
    } else {
        if (useGlobalLock && RVC) RVC->SetLockItem(this);
        if (!lockOnStart || available) Unlock();
        else Lock();
    }
    DrawBadgeAndIcon();
}

void LockItem::DrawBadgeAndIcon() {
    if (Label* label = priceLabel.get()) {
        Transform* parent = label->transform()->parent();
        // The badge is switched as a whole through the label's parent; a label without a parent
        // stands in for its own badge. A simple lock hides it and leaves the price text untouched.
        GameObject* badge = parent ? parent->gameObject() : label->gameObject();
        const bool shop = typeLock == TypeOfLock::Shop;
        badge->SetActive(shop);
        if (shop) label->SetText(std::to_string(price));
    }
    if (Image* icon = iconTypeLock.get())
        icon->sprite = typeLock == TypeOfLock::Simple ? iconType_Simple : iconType_Lock;
}

// Overwrites a stored opening if called on an open item. InitLockItem avoids that by calling it
// only when the stored value is not 1. No event is raised and no immediate save is made.
void LockItem::Lock() {
    available = false;
    Store::SetInt(StoredKey(itemIndex), 0);
    UpdateLockUI(false);
}

void LockItem::Unlock() {
    // Must be read before the write below, otherwise it would always be true and a new opening
    // would never be saved at once.
    const bool wasOpen = Store::GetInt(StoredKey(itemIndex), 0) == 1;
    available = true;
    Store::SetInt(StoredKey(itemIndex), 1);
    UpdateLockUI(true);
    // Something was just bought or earned: written now, so a crash or a killed page a
    // moment later cannot take it back.
    if (!wasOpen) Store::Save();
    // Raised even if the item was already open, for instance each time an open item is enabled
    // again, so listeners must not take it as proof of a new purchase.
    if (OnLockItemUnlock.HasListeners()) OnLockItemUnlock.Raise();
}

// The flag means open: true hides the overlay, false shows it.
void LockItem::UpdateLockUI(bool flag) {
    if (GameObject* overlay = localLockUI.get()) overlay->SetActive(!flag);
    else Log::Warning("Item's local LockUI not found!");
}

void LockItem::ShowLockDialog() {
    // The wallet may have woken after this item's first initialisation.
    if (!RVC) RVC = RewardedVideoController::Instance;
    RewardedVideoController* wallet = RVC.get();
    if (!wallet) return;
    // The wallet may keep a closed global lock instead of this item, so the kind is read back
    // afterwards. If this is a simple lock but the wallet holds a global shop lock, the shop
    // dialog appears.
    wallet->SetLockItem(this);
    // The dialog is for the lock the wallet now holds: this one, or a closed global lock,
    // which opens its own way.
    const LockItem* target = wallet->currentLockItem.get();
    const TypeOfLock kind = target ? target->typeLock : typeLock;
    if (kind == TypeOfLock::Shop) wallet->ShowShopLockDialog();
    else wallet->ShowSimpleLockDialog();
}

// Does nothing if the item is open, there is no wallet, or CanBuy refuses the price. The charge
// comes before Unlock, so listeners to the unlock event run after payment.
void LockItem::Buy() {
    if (available) return;
    if (!RVC) RVC = RewardedVideoController::Instance;
    RewardedVideoController* wallet = RVC.get();
    if (!wallet || !wallet->CanBuy(price)) return;
    wallet->AddCurrency(-price, -1);
    Unlock();
}

bool LockItem::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "ShowLockDialog") ShowLockDialog();
    else if (name == "InitLockItem") InitLockItem();
    else return false;
    return true;
}

void LockItem::DumpFields(DumpWriter& out) const {
    out.Set("itemIndex", itemIndex);
    out.Set("available", available);
    out.Set("typeLock", typeLock == TypeOfLock::Shop ? "Shop" : "Simple");
    out.Set("price", price);
    out.Set("useGlobalLock", useGlobalLock);
    out.Set("lockOnStart", lockOnStart);
}

// --- CustomCurrencyLI -----------------------------------------------------------------------

void CustomCurrencyLI::ReadFields(const Fields& f) {
    LockItem::ReadFields(f);
    f.Get("useCurrecnyIcon", useCurrecnyIcon);
    f.GetRef("currencyIcon", currencyIcon);
}

// Adds a run to the one from OnEnable, so the second of the two applies the stored state without
// waiting for the item to be enabled again.
void CustomCurrencyLI::Start() { InitLockItem(); }

void CustomCurrencyLI::InitLockItem() {
    LockItem::InitLockItem();
    // Set on every run, including the first, and independent of the lock kind.
    if (Image* icon = currencyIcon.get()) icon->gameObject()->SetActive(useCurrecnyIcon);
}

void CustomCurrencyLI::ShowLockDialog() { LockItem::ShowLockDialog(); }

void CustomCurrencyLI::DumpFields(DumpWriter& out) const {
    LockItem::DumpFields(out);
    out.Set("useCurrecnyIcon", useCurrecnyIcon);
}

}  // namespace gloop
