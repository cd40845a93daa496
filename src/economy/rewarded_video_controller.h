// The coin wallet: the balance in the store, its counting label, the refused-purchase
// notice, and the dialogs that open lock items for coins or for a rewarded advert.
#pragma once

#include <string>
#include <vector>

#include "host/external_interface_handler.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace gloop {

class Label;
class LockItem;

/// The balance is a whole number of coins in 0..kMaxCurrency: it never goes negative and
/// never overflows. A damaged stored balance (text, a fraction, a number out of range) is
/// read as far as it makes sense (digits of a text, the whole part of a fraction, clamped
/// into range, 0 otherwise), the original is kept under "shopcurrency_damaged", the
/// repaired balance is written back, and a warning says so.
class RewardedVideoController : public Behaviour {
public:
    static RewardedVideoController* Instance;
    static constexpr const char* kCurrencyKey = "shopcurrency";
    static constexpr const char* kDamagedCurrencyKey = "shopcurrency_damaged";
    static constexpr int kMaxCurrency = 999999999;

    Ref<LockItem> currentLockItem;  ///< the lock the next dialog answer applies to
    std::vector<float> itemsRewardMultiplier{1.0f, 1.25f, 1.25f, 2.0f, 3.0f, 4.0f, 5.0f};
    int currency = 0;
    bool dontUseMultipliers = false;
    Ref<Label> currencyLabel;  ///< its parent object is the wallet panel
    Ref<Label> noMoneyLabel;
    /// What the label shows while it counts toward currency (double: a float cannot count
    /// every coin of a large balance).
    double showedCurrencyValue = 0;
    float currencyUpdateSpeed = 100;  ///< coins per second

    /// Adds value × the item's multiplier (1 for item -1, or past the table, or when
    /// multipliers are off), truncated toward zero. Returns value for item -1, else what
    /// was added.
    int AddCurrency(int value, int itemIndex);
    void SaveCurrency();
    bool CanBuy(int price) const { return currency >= price; }
    /// The multiplier truncated toward zero; 1 (with a warning) for an index outside the table.
    int GetItemRewardMultiplierByIndex(int itemIndex) const;
    /// The lock the dialogs act on. A closed global lock that is current keeps its place.
    void SetLockItem(LockItem* item);
    /// Buys the current lock, or flashes the notice when the balance is too small.
    void ShowShopLockDialog();
    /// Asks the host for a rewarded advert for the current lock.
    void ShowSimpleLockDialog();
    /// "true" opens the lock the advert was asked for; anything else changes nothing.
    void VideoAdsCallBack(eEXTERNAL_REQ_TYPE reqType, const std::string& requestedId,
                          const std::string& receivedStatus);
    void ShopLockDialogYes();
    void SimpleLockDialogYes();
    /// Shows the notice at full opacity and fades it out over a second of game time.
    void FlashNoMoney();
    bool noMoneyShown() const;

    void ReadFields(const Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    bool DumpState(DumpWriter& out) const override;
    void DumpFields(DumpWriter& out) const override;

private:
    void LoadCurrency();
    void ShowLabelValue();

    RoutineId fade_ = 0;
    Ref<LockItem> videoLockItem_;  // the lock the pending advert was asked for
};

/// A thin entry point for adding coins (buttons, other subsystems).
class RewardManager : public Behaviour {
public:
    static RewardManager* Instance;
    void AddCurrency(int val);

    void Awake() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
