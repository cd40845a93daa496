// A small shop built from scene data: the wallet with its two labels, and lock items with an
// overlay and a price badge each.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "economy/lock_item.h"
#include "economy/register.h"
#include "economy/rewarded_video_controller.h"
#include "host/register.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop::test {

class ShopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterUiComponents();
        RegisterHostComponents();
        RegisterEconomyComponents();
    }

    /// The wallet object "/Wallet" with "/Wallet/Coins" and the hidden "/Wallet/NoMoney".
    RewardedVideoController* MakeWallet() {
        BuildObject(nlohmann::json::parse(R"({"name": "Wallet",
            "components": [{"type": "RewardedVideoController", "currencyLabel": "/Wallet/Coins",
                            "noMoneyLabel": "/Wallet/NoMoney"}],
            "children": [{"name": "Coins", "components": [{"type": "Label"}]},
                         {"name": "NoMoney", "active": false,
                          "components": [{"type": "Label", "text": "Not enough coins"}]}]})"),
                    nullptr);
        return RewardedVideoController::Instance;
    }

    /// A lock "/<name>" with "Overlay" and "Badge/Price"; `extra` adds or overrides fields.
    /// Enabled once (the first initialisation) and, when `configure`, initialised again as a
    /// catalogue loader does, which applies the stored state.
    LockItem* MakeLock(const std::string& name, TypeOfLock type, int index, int price,
                       const nlohmann::json& extra = nlohmann::json::object(), bool configure = true,
                       const char* typeName = "LockItem") {
        nlohmann::json c = {
            {"type", typeName}, {"typeLock", static_cast<int>(type)},     {"itemIndex", index},
            {"price", price},   {"localLockUI", "/" + name + "/Overlay"}, {"priceLabel", "/" + name + "/Badge/Price"}};
        for (auto& [k, v] : extra.items()) c[k] = v;
        nlohmann::json o = {
            {"name", name},
            {"components", {c}},
            {"children",
             {{{"name", "Overlay"}},
              {{"name", "Badge"}, {"children", {{{"name", "Price"}, {"components", {{{"type", "Label"}}}}}}}}}}};
        GameObject* go = BuildObject(o, nullptr);
        auto* lock = go->GetComponent<LockItem>();
        if (configure) lock->InitLockItem();
        return lock;
    }

    static bool OverlayShown(const LockItem* lock) {
        return lock->gameObject()->transform()->Find("Overlay")->gameObject()->activeSelf();
    }
    static int StoredLock(int index) { return Store::GetInt(LockItem::StoredKey(index), -1); }
    static Label* LabelAt(const std::string& path) { return FindByPath(path)->GetComponent<Label>(); }
};

}  // namespace gloop::test
