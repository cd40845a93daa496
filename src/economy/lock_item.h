// Lock items on catalogue entries: opened for coins (shop lock) or by a rewarded advert
// (simple lock), and stored open for good under "lockitem_" + their item index.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class Image;
class Label;
class RewardedVideoController;

enum class TypeOfLock : int32_t { Simple = 0, Shop = 1 };

/// A static event without arguments: listeners added by handle, raised in the order added.
class LockItemEvent {
public:
    using Handle = uint64_t;
    Handle Add(std::function<void()> listener);
    void Remove(Handle handle);
    bool HasListeners() const { return !listeners_.empty(); }
    /// A listener may add or remove listeners; changes count from the next raise.
    void Raise();

private:
    std::vector<std::pair<Handle, std::function<void()>>> listeners_;
    Handle next_ = 1;
};

class LockItem : public Behaviour {
public:
    /// Raised by every Unlock().
    static LockItemEvent OnLockItemUnlock;
    /// The stored key of an item: "lockitem_" + the index in decimal.
    static std::string StoredKey(int itemIndex);

    TypeOfLock typeLock = TypeOfLock::Simple;
    /// True: locked until opened; false: opened (and stored open) as soon as it initialises.
    bool lockOnStart = true;
    bool available = false;  ///< open
    /// A global lock, once current and while still closed, takes every lock dialog for
    /// itself (a catalogue record asks for it; ordinary items leave it off).
    bool useGlobalLock = false;
    int itemIndex = 0;
    Ref<GameObject> localLockUI;  ///< overlay shown while locked
    Ref<RewardedVideoController> RVC;
    bool isInitialized = false;
    Ref<Label> priceLabel;  ///< its parent object is the price badge
    int price = 100;        ///< coins, for a shop lock
    Ref<Image> iconTypeLock;
    std::shared_ptr<Sprite> iconType_Simple;
    std::shared_ptr<Sprite> iconType_Lock;

    /// Runs on every enabling and after a catalogue loader configured the item. The first
    /// run only marks the item and draws its badge and icon; later runs apply the stored
    /// state (and write it back).
    virtual void InitLockItem();
    void Lock();
    void Unlock();
    void UpdateLockUI(bool flag);
    /// Bound to the locked entry's button: the dialog for this lock (or for a global lock
    /// that holds the dialogs).
    virtual void ShowLockDialog();
    /// Pays the price and opens the item; an item already open is never charged.
    virtual void Buy();
    /// Opening or selecting a lock item sends no analytics event.
    void CreateAnalitycsEvent() {}

    void ReadFields(const Fields& f) override;
    void OnEnable() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;

protected:
    void DrawBadgeAndIcon();
};

/// The catalogue entries' lock: also initialises when it starts, and shows a coin icon
/// beside the price.
class CustomCurrencyLI : public LockItem {
public:
    bool useCurrecnyIcon = true;
    Ref<Image> currencyIcon;

    void InitLockItem() override;
    void ShowLockDialog() override;

    void ReadFields(const Fields& f) override;
    void Start() override;
    void DumpFields(DumpWriter& out) const override;
};

}  // namespace gloop
