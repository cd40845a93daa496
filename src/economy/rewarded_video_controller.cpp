/*
 * Keeps the player's coin balance, stores it on every change, and opens locks for coins or for a
 * watched advert. SetLockItem chooses the lock first; the dialog methods then act on that one. The
 * balance changes at once, while the label follows it in Update, so `currency` is the value to
 * decide with and showedCurrencyValue is for display. An advert's answer arrives later through a
 * callback, which is why the lock that asked is remembered separately. RewardManager just forwards
 * amounts to the current wallet.
 */
#include "economy/rewarded_video_controller.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "economy/lock_item.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

RewardedVideoController* RewardedVideoController::Instance = nullptr;
RewardManager* RewardManager::Instance = nullptr;

namespace {

constexpr float kNoticeFadeSeconds = 1.0f;

int ClampCurrency(double v) {
    if (!(v > 0)) return 0;  // negatives, and NaN
    // The limit is tested before the cast because converting a double outside int's range is
    // undefined.
    if (v >= RewardedVideoController::kMaxCurrency) return RewardedVideoController::kMaxCurrency;
    return static_cast<int>(v);  // truncates toward zero
}

// A whole decimal number, optionally signed and surrounded by spaces; nothing else.
bool ParseWhole(const std::string& text, double& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s) return false;
    while (*end == ' ') ++end;
    if (*end != '\0') return false;
    // A number too large for long long still counts as a number: -1 and 1e300 stand for too low
    // and too high, and ClampCurrency turns them into 0 and the maximum.
    out = errno == ERANGE ? (v < 0 ? -1.0 : 1e300) : static_cast<double>(v);
    return true;
}

}  // namespace

void RewardedVideoController::ReadFields(const Fields& f) {
    f.Get("itemsRewardMultiplier", itemsRewardMultiplier);
    f.Get("dontUseMultipliers", dontUseMultipliers);
    f.GetRef("currencyLabel", currencyLabel);
    f.GetRef("noMoneyLabel", noMoneyLabel);
    f.Get("currencyUpdateSpeed", currencyUpdateSpeed);
}

void RewardedVideoController::Awake() {
    Instance = this;
    LoadCurrency();
    // Starts level with the balance, so the label shows it at once and does not count up from
    // zero.
    showedCurrencyValue = currency;
    ShowLabelValue();
}

void RewardedVideoController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Accepts an int within 0 to kMaxCurrency and repairs anything else. An int of -5 becomes 0, a
// float of 12.7 becomes 12, the text "250 " becomes 250 and "abc" becomes 0. A missing key is an
// ordinary empty wallet: no warning and nothing written.
void RewardedVideoController::LoadCurrency() {
    if (!Store::HasKey(kCurrencyKey)) {
        currency = 0;
        return;
    }
    // The store answers the default for a value of another type, so INT_MIN marks "not an
    // int" (a stored INT_MIN is out of range anyway and lands in the same repair).
    const int asInt = Store::GetInt(kCurrencyKey, INT_MIN);
    if (asInt != INT_MIN && asInt >= 0 && asInt <= kMaxCurrency) {
        currency = asInt;
        return;
    }
    std::string original;
    double value = 0;
    if (asInt != INT_MIN) {
        original = std::to_string(asInt);
        value = asInt;
        Store::SetString(kDamagedCurrencyKey, original);
    } else {
        // NaN plays the part INT_MIN played above: it marks "not a float", and the value is then
        // read as text.
        const float asFloat = Store::GetFloat(kCurrencyKey, std::numeric_limits<float>::quiet_NaN());
        if (!std::isnan(asFloat)) {
            original = std::to_string(asFloat);
            value = std::isfinite(asFloat) ? std::trunc(static_cast<double>(asFloat)) : (asFloat > 0 ? 1e300 : 0.0);
            Store::SetFloat(kDamagedCurrencyKey, asFloat);
        } else {
            original = Store::GetString(kCurrencyKey);
            if (!ParseWhole(original, value)) value = 0;
            Store::SetString(kDamagedCurrencyKey, original);
        }
    }
    currency = ClampCurrency(value);
    Log::Warning("The stored coin balance was damaged (" + original + "); it is now " + std::to_string(currency) +
                 " and the old value is kept under " + kDamagedCurrencyKey);
    // Must follow the copy to the damaged key, as it overwrites the original. The key now holds an
    // int in range, so the next load takes the early return.
    SaveCurrency();
}

// An itemIndex of -1 asks for no multiplier, and an index outside the table also falls back to 1.
// The balance stops at 0 and at the maximum, but the return value is the amount before that stop:
// adding -20 to a balance of 5 with -1 leaves 0 and returns -20.
int RewardedVideoController::AddCurrency(int value, int itemIndex) {
    double multiplier = 1;
    if (itemIndex != -1 && !dontUseMultipliers && itemIndex >= 0 &&
        itemIndex < static_cast<int>(itemsRewardMultiplier.size()))
        multiplier = itemsRewardMultiplier[static_cast<size_t>(itemIndex)];
    // Sets the label's pace in coins per second: a change of 500 counts through in about one
    // second, a change of 30 at the minimum of 100 in about 0.3. This replaces the speed read from
    // the fields.
    currencyUpdateSpeed = std::max(100.0f, std::fabs(static_cast<float>(value)));
    // The same float product the multiplier table was written for (1.25 × 10 = 12.5 → 12),
    // taken in double so a large value cannot overflow before the clamp.
    const double product = std::trunc(static_cast<double>(static_cast<float>(multiplier)) * value);
    const int added = static_cast<int>(std::max<double>(INT_MIN, std::min<double>(INT_MAX, product)));
    // Added as doubles, since two large ints could overflow before the clamp.
    currency = ClampCurrency(static_cast<double>(currency) + added);
    SaveCurrency();
    return itemIndex == -1 ? value : added;
}

void RewardedVideoController::SaveCurrency() { Store::SetInt(kCurrencyKey, currency); }

int RewardedVideoController::GetItemRewardMultiplierByIndex(int itemIndex) const {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(itemsRewardMultiplier.size())) {
        Log::Warning("No reward multiplier for item " + std::to_string(itemIndex));
        return 1;
    }
    // Drops the fraction, so 1.25 is reported as 1, while AddCurrency multiplies by the full 1.25.
    return static_cast<int>(itemsRewardMultiplier[static_cast<size_t>(itemIndex)]);
}

void RewardedVideoController::SetLockItem(LockItem* item) {
    // A closed global lock holds the dialogs; once it is open it has nothing left to sell,
    // and the lock the player taps is the one the dialog acts on.
    LockItem* current = currentLockItem.get();
    if (current && current != item && current->useGlobalLock && !current->available) return;
    currentLockItem = item;
}

// Buys straight away when the coins suffice, and a balance equal to the price is enough; otherwise
// the notice flashes.
void RewardedVideoController::ShowShopLockDialog() {
    LockItem* item = currentLockItem.get();
    if (!item) {
        Log::Warning("No lock item for the shop dialog");
        return;
    }
    if (item->available) return;  // already bought: nothing to pay, nothing to refuse
    if (currency < item->price) FlashNoMoney();
    else item->Buy();
}

void RewardedVideoController::ShowSimpleLockDialog() {
    LockItem* item = currentLockItem.get();
    if (!item) {
        Log::Warning("No lock item for the advert dialog");
        return;
    }
    if (item->available) return;
    // The player may select another lock while the advert runs, so the answer must go to this one
    // and not to currentLockItem.
    videoLockItem_ = item;
    Ref<RewardedVideoController> self = this;
    ExternalInterfaceHandler::Instance()->SendRequest(
        eEXTERNAL_REQ_TYPE::Show_Video_Ads, "",
        [self](eEXTERNAL_REQ_TYPE kind, const std::string& data, const std::string& result) {
            // The wallet may be gone by the time the host answers (a scene change).
            if (RewardedVideoController* wallet = self.get()) wallet->VideoAdsCallBack(kind, data, result);
        });
}

void RewardedVideoController::VideoAdsCallBack(eEXTERNAL_REQ_TYPE, const std::string&,
                                               const std::string& receivedStatus) {
    LockItem* item = videoLockItem_.get();
    // Cleared before the status is looked at, so a refused request leaves nothing behind and a
    // repeated answer finds no lock to open.
    videoLockItem_ = nullptr;
    if (receivedStatus != "true" || !item) return;
    item->Unlock();
}

void RewardedVideoController::ShopLockDialogYes() {
    LockItem* item = currentLockItem.get();
    if (item && currency >= item->price) item->Buy();
}

void RewardedVideoController::SimpleLockDialogYes() {
    if (LockItem* item = currentLockItem.get()) item->Unlock();
}

void RewardedVideoController::FlashNoMoney() {
    Label* label = noMoneyLabel.get();
    if (!label) return;
    label->gameObject()->SetActive(true);
    label->SetAlpha(1);
    // A fade still running would lower the same alpha alongside the new one and end the notice
    // early.
    StopRoutine(fade_);
    Ref<Label> target = label;
    fade_ = StartRoutine(this, [target]() {
        Label* l = target.get();
        if (!l) return Wait::Done();
        if (l->alpha() > 0) {
            // The game clock, not real time: the notice stands still while the game is stopped.
            l->SetAlpha(l->alpha() - Time::deltaTime() / kNoticeFadeSeconds);
            return Wait::NextFrame();
        }
        // Hiding the object, not just its alpha, is what makes noMoneyShown report false again.
        l->gameObject()->SetActive(false);
        return Wait::Done();
    });
}

bool RewardedVideoController::noMoneyShown() const {
    const Label* label = noMoneyLabel.get();
    return label && label->gameObject()->activeInHierarchy();
}

void RewardedVideoController::ShowLabelValue() {
    // The cast drops the fraction of a value in mid-count: 12.9 shows as 12.
    if (Label* label = currencyLabel.get()) label->SetText(std::to_string(static_cast<long long>(showedCurrencyValue)));
}

void RewardedVideoController::Update() {
    if (showedCurrencyValue == currency) return;
    // Real time, so the count runs on while the game clock is stopped.
    const double step = static_cast<double>(Time::unscaledDeltaTime()) * currencyUpdateSpeed;
    const double gap = currency - showedCurrencyValue;
    // The last step lands exactly on the balance, which the equality test above relies on to stop.
    // With a gap of 3 and a step of 2 the value moves by 2, then snaps over the remaining 1
    // without overshooting.
    showedCurrencyValue = std::fabs(gap) <= step ? currency : showedCurrencyValue + (gap > 0 ? step : -step);
    ShowLabelValue();
}

bool RewardedVideoController::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "ShowShopLockDialog") ShowShopLockDialog();
    else if (name == "ShowSimpleLockDialog") ShowSimpleLockDialog();
    else if (name == "ShopLockDialogYes") ShopLockDialogYes();
    else if (name == "SimpleLockDialogYes") SimpleLockDialogYes();
    else if (name == "SaveCurrency") SaveCurrency();
    else return false;
    return true;
}

bool RewardedVideoController::DumpState(DumpWriter& out) const {
    out.Set("currency", currency);
    out.Set("showedCurrencyValue", showedCurrencyValue);
    out.Set("noMoneyShown", noMoneyShown());
    const LockItem* item = currentLockItem.get();
    // -1 means that no lock is selected.
    out.Set("currentLockItem", item ? item->itemIndex : -1);
    return true;
}

void RewardedVideoController::DumpFields(DumpWriter& out) const {
    out.Set("currency", currency);
    out.Set("dontUseMultipliers", dontUseMultipliers);
    out.Set("currencyUpdateSpeed", currencyUpdateSpeed);
    out.json()["itemsRewardMultiplier"] = itemsRewardMultiplier;
}

// --- RewardManager --------------------------------------------------------------------------

void RewardManager::Awake() { Instance = this; }

void RewardManager::OnDestroy() {
    // Leaves Instance alone when a newer manager has already replaced this one.
    if (Instance == this) Instance = nullptr;
}

void RewardManager::AddCurrency(int val) {
    // The -1 means the amount is added without a multiplier. With no wallet present the amount is
    // dropped.
    if (RewardedVideoController* wallet = RewardedVideoController::Instance) wallet->AddCurrency(val, -1);
}

bool RewardManager::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name != "AddCurrency") return false;
    AddCurrency(arg.AsInt());
    return true;
}

}  // namespace gloop
