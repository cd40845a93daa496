// The collection in the play scene: stored records and their index rules, the cups of the
// grid, the limit, selling, and stores holding values the collection cannot show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "audio/sound_player.h"
#include "common/play_fixture.h"
#include "core/slime_select.h"
#include "economy/rewarded_video_controller.h"
#include "maker/child_objects_controller.h"
#include "maker/slime_maker.h"
#include "maker/user_slime.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop::test {
namespace {

using Field = UserSlimeField;

// Saves, shows, sells and wipes the player's slimes, checking both the stored keys and the cups in
// the grid. A record is found by its index; the stored count is the next index to use, and a sale
// only marks a record as gone. Saving or selling does not by itself rebuild the grid, so tests
// call Reload before they look up a cup. Grid lists the names on show, which carry the record
// index and so reveal any gap.
class CollectionTest : public PlayTest {
protected:
    // Names of the grid's children in order, after the frame that sweeps destroyed ones.
    std::vector<std::string> Grid() {
        // Destroyed cups stay among the children until a frame has run, so one is spent here
        // before reading.
        Frames(1);
        std::vector<std::string> names;
        for (Transform* t : maker->userSlimesParent->transform()->children())
            if (t->gameObject()->alive()) names.push_back(t->gameObject()->name);
        return names;
    }
    UserSlime* Cup(int n) {
        GameObject* go =
            GameObject::Find("/Canvas/SelectContainer/Select_4/Scroll/Content/UserSlime_" + std::to_string(n));
        // Null when no cup has that index, as for a sold or skipped record.
        return go ? go->GetComponent<UserSlime>() : nullptr;
    }
    void Reload() {
        maker->LoadUserSlimes();
        // The frame lets the old cups be swept and the new ones settle before a test looks them up
        // by name.
        Frames(1);
    }
    // The default of -99 tells a key that was never written from a stored -1 or 0.
    static int Key(int n, Field f, int def = -99) { return Store::GetInt(SlimeMaker::UserSlimeKey(n, f), def); }
};

TEST_F(CollectionTest, KeysAreSpelledAsStored) {
    // Written out as literals because existing stores use these names: a changed spelling would
    // make saved slimes unreadable.
    EXPECT_EQ(SlimeMaker::UserSlimeKey(0, Field::Texture), "UserSlime_0_Texture");
    EXPECT_EQ(SlimeMaker::UserSlimeKey(12, Field::Item), "UserSlime_12_Item");
    EXPECT_EQ(SlimeMaker::UserSlimeKey(3, Field::Color), "UserSlime_3_Color");
    EXPECT_EQ(SlimeMaker::UserSlimeKey(3, Field::Settings), "UserSlime_3_Settings");
    EXPECT_EQ(SlimeMaker::UserSlimeKey(3, Field::IsExist), "UserSlime_3_IsExist");
    EXPECT_EQ(SlimeMaker::kCountUserSlimesKey, "CountUserSlimes");
}

TEST_F(CollectionTest, FreshStoreShowsOnlyTheNewSlimeEntry) {
    EXPECT_EQ(Store::GetInt(SlimeMaker::kCountUserSlimesKey), 0);
    EXPECT_EQ(maker->GetCountUserSlimes(), 0);
    EXPECT_EQ(Grid(), std::vector<std::string>{"NewSlime"});
}

TEST_F(CollectionTest, SavingThreeAndSellingTheSecondKeepsIndicesAndTheNextIsThree) {
    maker->SaveNewSlime(1, 2, 3, 4);
    // Arguments are texture, colour, item and settings; each record uses different values, so a
    // swapped field shows.
    maker->SaveNewSlime(5, 6, -10, 7);
    maker->SaveNewSlime(8, 0, -1, 9);
    EXPECT_EQ(Key(1, Field::Texture), 5);
    EXPECT_EQ(Key(1, Field::Color), 6);
    EXPECT_EQ(Key(1, Field::Item), -10);
    EXPECT_EQ(Key(1, Field::Settings), 7);
    // An absent key therefore means the slime exists; only a sale writes the key, as 0.
    EXPECT_FALSE(Store::HasKey(SlimeMaker::UserSlimeKey(1, Field::IsExist))) << "never written at save";
    maker->SellSlime(1);
    EXPECT_EQ(Key(1, Field::IsExist), 0);
    EXPECT_EQ(Key(1, Field::Texture), 5) << "a sold record keeps its values";
    // The stored count does not drop with a sale, since it is the next index and not the number of
    // slimes. GetCountUserSlimes gives that number.
    EXPECT_EQ(Store::GetInt(SlimeMaker::kCountUserSlimesKey), 3);
    EXPECT_EQ(maker->GetCountUserSlimes(), 2);
    Reload();
    EXPECT_EQ(Grid(), (std::vector<std::string>{"NewSlime", "UserSlime_0", "UserSlime_2"}));
    maker->SaveNewSlime(2, 2, 2, 2);
    // The new record takes index 3; the place of the sold one, index 1, is not used again.
    EXPECT_EQ(Key(3, Field::Texture), 2);
    EXPECT_EQ(Store::GetInt(SlimeMaker::kCountUserSlimesKey), 4);
}

TEST_F(CollectionTest, LimitCountsExistingSlimesAndASaleFreesAPlace) {
    // Lowered so that two saves reach the limit; sold records do not count towards it.
    maker->maxUserSlimes = 2;
    maker->SaveNewSlime(0, 0, -1, 0);
    EXPECT_TRUE(maker->IsCanMakeNewSlimes());
    maker->SaveNewSlime(0, 0, -1, 0);
    EXPECT_FALSE(maker->IsCanMakeNewSlimes());
    maker->SellSlime(0);
    EXPECT_TRUE(maker->IsCanMakeNewSlimes());
}

TEST_F(CollectionTest, SellingPaysExactlyOneHundredAndWritesTheWalletAtOnce) {
    maker->SaveNewSlime(0, 1, -1, 0);
    // The cup has to exist before its button can be clicked, and it is created by loading the
    // collection.
    Reload();
    UserSlime* cup = Cup(0);
    ASSERT_NE(cup, nullptr);
    cup->btnSell->Click();
    EXPECT_TRUE(maker->sellWindow->activeSelf());
    EXPECT_EQ(maker->sellCostLabelUI->text, "100");
    EXPECT_EQ(maker->sellingNowSlime.get(), cup);
    // Taken with the window open, so opening it is not part of the difference measured.
    const int before = wallet->currency;
    maker->BtnSell_Yes();
    EXPECT_EQ(wallet->currency - before, 100);
    // Read without a frame in between: the sale itself writes the balance and does not leave it
    // for later.
    EXPECT_EQ(Store::GetInt(RewardedVideoController::kCurrencyKey), before + 100);
    EXPECT_FALSE(maker->sellWindow->activeSelf());
    EXPECT_FALSE(maker->sellingNowSlime);
    EXPECT_EQ(Key(0, Field::IsExist), 0);
    const auto& played = SoundPlayer::Instance->oneShotsPlayed();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "sell");
}

TEST_F(CollectionTest, CancelledSaleChangesNothingAndAConfirmWithoutACupPaysNothing) {
    maker->SaveNewSlime(0, 1, -1, 0);
    Reload();
    Cup(0)->BtnSell();
    // The snapshot is taken while the window is open, so it covers the cancel and the confirm that
    // follow.
    const std::string store = Store::ToJson();
    maker->BtnSell_No();
    EXPECT_FALSE(maker->sellWindow->activeSelf());
    EXPECT_EQ(Store::ToJson(), store);
    const int before = wallet->currency;
    // Cancelling has let go of the cup, so this confirm finds nothing to sell and must neither pay
    // nor write.
    maker->BtnSell_Yes();
    EXPECT_EQ(wallet->currency, before);
    EXPECT_EQ(Store::ToJson(), store);
}

TEST_F(CollectionTest, SoldCupIgnoresItsTapAndItsSellButtonUntilTheGridIsRebuilt) {
    maker->SaveNewSlime(0, 1, -1, 0);
    Reload();
    UserSlime* cup = Cup(0);
    cup->BtnSell();
    maker->BtnSell_Yes();
    // The cup outlives its sale to play the fading animation, so it is disabled at once to stop a
    // second sale or a start.
    EXPECT_FALSE(cup->enabled());
    EXPECT_TRUE(cup->tweenSell->playing());
    cup->btnSell->Click();
    EXPECT_FALSE(maker->sellWindow->activeSelf());
    cup->GetComponent<Button>()->Click();
    EXPECT_EQ(select->ShownScreen(), "Select_4") << "a sold cup does not start play";
    // One second of animation at 60 frames a second; the cup must then be more than half faded.
    Frames(60);
    EXPECT_LT(cup->GetComponent<FadeGroup>()->alpha, 0.5f);
    Reload();
    // The record is marked as gone, so the rebuild leaves it out.
    EXPECT_EQ(Grid(), std::vector<std::string>{"NewSlime"});
}

TEST_F(CollectionTest, TappedCupPlaysItsSlime) {
    maker->SaveNewSlime(2, 1, 5, 3);
    Reload();
    Cup(0)->GetComponent<Button>()->Click();
    EXPECT_EQ(select->ShownScreen(), "GameContainer");
    // Items are made at the end of a frame, so one has to pass before they can be counted.
    Frames(1);
    EXPECT_EQ(spawner->GetCountItems(), maker->countSpawnItems2d);
}

TEST_F(CollectionTest, CupsShowItemPicturesOnlyForSpriteItemsAndTintMiniItems) {
    struct Row {
        int items;
        bool picture;
        bool tinted;
    };
    int n = 0;
    // 100 and 140 are accepted as item numbers but have no picture, so their cups appear with the
    // item images hidden, just as with -1.
    for (const Row& r : {Row{-1, false, false}, Row{100, false, false}, Row{140, false, false}, Row{6, true, false},
                         Row{-12, true, true}}) {
        SCOPED_TRACE(r.items);
        maker->SaveNewSlime(0, 0, r.items, 0);
        Reload();
        // Each row saves one more record, so the running number is also the index of the cup just
        // added.
        UserSlime* cup = Cup(n++);
        ASSERT_NE(cup, nullptr);
        for (const auto& item : cup->itemsUI) {
            ASSERT_TRUE(item);
            EXPECT_EQ(item->sprite != nullptr, r.picture);
            EXPECT_EQ(item->gameObject()->activeSelf(), r.picture);
            bool inPalette = false;
            for (const Color& p : spawner->randomColors)
                inPalette |= p.r == item->color.r && p.g == item->color.g && p.b == item->color.b;
            // Only the mini item's tint is checked against the palette; alpha is left out of the
            // comparison.
            if (r.tinted) {
                EXPECT_TRUE(inPalette);
            }
        }
    }
}

TEST_F(CollectionTest, CupShowsThePlainTintOrTheGradientOverlay) {
    const int plain = maker->plainColorCount();
    maker->SaveNewSlime(1, 4, -1, 0);
    // The first gradient has the number of plain colours as its own number, so one more is
    // gradient 1.
    maker->SaveNewSlime(1, plain + 1, -1, 0);
    Reload();
    UserSlime* tinted = Cup(0);
    EXPECT_FLOAT_EQ(tinted->spriteUI->color.r, maker->S2_colors[4].r);
    EXPECT_FALSE(tinted->gradientSpriteUI->gameObject()->activeSelf());
    EXPECT_EQ(tinted->spriteUI->sprite, select->GetSpriteLizunWhiteMode4(1));
    UserSlime* gradient = Cup(1);
    // The base picture stays white under a gradient, so that the overlay's colours are not tinted.
    EXPECT_EQ(gradient->spriteUI->color.r, 1.0f);
    EXPECT_TRUE(gradient->gradientSpriteUI->gameObject()->activeSelf());
    EXPECT_EQ(gradient->gradientSpriteUI->sprite, maker->GetS2Gradient(1));
}

TEST_F(CollectionTest, RecordsThatCannotBeShownAreSkippedWithAWarningAndLeftInTheStore) {
    const int textures = select->CountTexturesMode4();
    const int colors = maker->colorCount();
    struct Row {
        const char* what;
        int texture, color, items, settings;
    };
    const Row rows[] = {
        {"texture past the list", textures, 0, -1, 0},
        {"negative texture", -4, 0, -1, 0},
        {"colour far past the gradients", 0, colors + 1000, -1, 0},
        {"negative colour", 0, -2, -1, 0},
        {"item number of nothing", 0, 0, -5, 0},
        {"preset past the table", 0, 0, -1, 999},
    };
    Store::SetInt(SlimeMaker::kCountUserSlimesKey, 0);
    maker->SaveNewSlime(0, 0, -1, 0);  // one good record first
    // Saving writes the values as given; it is loading that judges whether a record can be shown.
    for (const Row& r : rows) maker->SaveNewSlime(r.texture, r.color, r.items, r.settings);
    maker->SaveNewSlime(1, 1, -1, 0);  // and one after
    const std::string store = Store::ToJson();
    Log::Clear();
    Reload();
    // Six bad rows follow the good record at index 0, so the last good one has index 7.
    const int last = static_cast<int>(std::size(rows)) + 1;
    EXPECT_EQ(Grid(), (std::vector<std::string>{"NewSlime", "UserSlime_0", "UserSlime_" + std::to_string(last)}));
    // One warning per bad record, counted from the single reload after the log was cleared.
    EXPECT_EQ(Log::Warnings().size(), std::size(rows));
    EXPECT_EQ(Store::ToJson(), store);
    // Records that cannot be shown do not count as slimes, so they take no place under the limit.
    EXPECT_EQ(maker->GetCountUserSlimes(), 2);
}

TEST_F(CollectionTest, DamagedCountsNeverCrashTheGridNorOverwriteASlime) {
    maker->SaveNewSlime(3, 3, -1, 0);
    maker->SaveNewSlime(4, 4, -1, 0);
    struct Row {
        int count;
        std::vector<std::string> grid;
    };
    // A negative count shows nothing, a count of 1 hides the second record, and a huge one has to
    // stop where the records end and not try two billion indices.
    for (const Row& r : {Row{-7, {"NewSlime"}}, Row{1, {"NewSlime", "UserSlime_0"}},
                         Row{2000000000, {"NewSlime", "UserSlime_0", "UserSlime_1"}}}) {
        SCOPED_TRACE(r.count);
        Store::SetInt(SlimeMaker::kCountUserSlimesKey, r.count);
        Reload();
        EXPECT_EQ(Grid(), r.grid);
    }
    // A save after a count that went back steps over the records still there.
    Store::SetInt(SlimeMaker::kCountUserSlimesKey, -7);
    maker->SaveNewSlime(9, 9, -1, 0);
    EXPECT_EQ(Key(0, Field::Texture), 3);
    EXPECT_EQ(Key(1, Field::Texture), 4);
    EXPECT_EQ(Key(2, Field::Texture), 9);
    // The save passed over indices 0 and 1, wrote to 2, and repaired the count to one past it.
    EXPECT_EQ(Store::GetInt(SlimeMaker::kCountUserSlimesKey), 3);
    // A count stored as text reads as no count; the records stay.
    Store::SetString(SlimeMaker::kCountUserSlimesKey, "lots");
    Reload();
    EXPECT_EQ(Grid(), std::vector<std::string>{"NewSlime"});
    // Only the count was unreadable; the records themselves are untouched by the reload.
    EXPECT_EQ(Key(2, Field::Texture), 9);
}

TEST_F(CollectionTest, WipeDeletesEveryKeyCoinsIncluded) {
    maker->SaveNewSlime(0, 0, -1, 0);
    wallet->AddCurrency(40, -1);
    // A bought lock stands for keys that belong neither to the collection nor to the wallet; the
    // wipe has to reach those too.
    Store::SetInt("lockitem_3", 1);
    GameObject::Find("/Game")->SendMessage("DeleteAllPlayerData");
    const nlohmann::json left = nlohmann::json::parse(Store::ToJson());
    size_t keys = 0;
    // The parsed value is const, so all three sections must be present even when empty: reading an
    // absent key this way is undefined.
    for (const char* section : {"ints", "floats", "strings"}) keys += left[section].size();
    EXPECT_EQ(keys, 0u) << left.dump();
    EXPECT_FALSE(Store::HasKey(SlimeMaker::kCountUserSlimesKey));
    EXPECT_FALSE(Store::HasKey("lockitem_3"));
    EXPECT_FALSE(Store::HasKey(RewardedVideoController::kCurrencyKey));
    EXPECT_EQ(wallet->currency, 0);
    // A fresh coin makes the wallet write again; 41 here would mean the old 40 had survived in
    // memory.
    wallet->AddCurrency(1, -1);
    EXPECT_EQ(Store::GetInt(RewardedVideoController::kCurrencyKey), 1) << "the old balance does not come back";
}

}  // namespace
}  // namespace gloop::test
