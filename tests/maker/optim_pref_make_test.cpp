// The maker's pages on their catalogue loaders: choices written into their buttons, the
// sprinkles page rebuilt on every opening with each choice on three bits, and a locked
// choice that stays open once bought.
#include <gtest/gtest.h>

#include <set>

#include "common/play_fixture.h"
#include "core/slime_select.h"
#include "economy/lock_item.h"
#include "economy/optimization_parms.h"
#include "economy/rewarded_video_controller.h"
#include "maker/maker_buttons.h"
#include "maker/optim_pref_make.h"
#include "maker/slime_maker.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop::test {
namespace {

// Opens the maker's pages through their tabs, as a player would, and reads the choices back from
// the cells their loaders fill. Open returns the loader of a page, and Nums lists the numbers on
// its active cells in order. Clicking a tab can replace a page's cells, so tests fetch cells again
// after reopening and hold a Ref to one that may be destroyed.
class MakerPagesTest : public PlayTest {
protected:
    /// Opens the maker and the given page, and returns the page's loader.
    OptimizationMake* Open(std::vector<Ref<MakeTab>> SlimeMaker::*tabs, int index) {
        // The maker is opened only when it is not on screen, so switching between tabs does not
        // restart it.
        if (!maker->globalContainer->activeInHierarchy()) select->OpenMaker();
        // The pointer to member picks one of the maker's tab lists, so one helper serves textures,
        // colours and items.
        MakeTab* tab = (maker->*tabs)[static_cast<size_t>(index)].get();
        tab->OnClick();
        return tab->optim_Make->GetComponent<OptimizationMake>();
    }
    static std::vector<int> Nums(const OptimizationMake* page) {
        std::vector<int> out;
        // Only active cells count as offered choices; hidden ones are passed over.
        for (const auto& cell : page->sceneObjects)
            if (cell->gameObject()->activeSelf()) out.push_back(cell->GetComponent<Mode4_Button>()->NUM);
        return out;
    }
};

TEST_F(MakerPagesTest, EveryPageOffersTheMakersWholeListsInOrder) {
    std::vector<int> textures;
    // Numbering runs on from the first tab to the second, so the joined list has to read 0, 1, 2
    // and so on without a gap or a repeat.
    for (int t : {0, 1})
        for (int n : Nums(Open(&SlimeMaker::tabs_textures, t))) textures.push_back(n);
    ASSERT_EQ(static_cast<int>(textures.size()), select->CountTexturesMode4());
    for (size_t i = 0; i < textures.size(); ++i) EXPECT_EQ(textures[i], static_cast<int>(i));
    std::vector<int> colours = Nums(Open(&SlimeMaker::tabs_colors, 0));
    for (int n : Nums(Open(&SlimeMaker::tabs_colors, 1))) colours.push_back(n);
    // Plain colours come first and gradients follow in the same numbering: with 10 plain colours,
    // number 12 is gradient 2.
    ASSERT_EQ(static_cast<int>(colours.size()),
              maker->plainColorCount() + static_cast<int>(maker->S2_gradientsNames.size()));
    for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(colours[i], static_cast<int>(i));
    const std::vector<int> items = Nums(Open(&SlimeMaker::tabs_items, 0));
    // 24 items plus the leading "no items" choice.
    ASSERT_EQ(items.size(), 25u);
    EXPECT_EQ(items.front(), -1) << "no items first";
    const std::vector<int> sprinkles = Nums(Open(&SlimeMaker::tabs_items, 1));
    std::vector<int> expected{-1};
    // Counts downwards, so with the leading -1 the page has eleven entries, ending in -19.
    for (int n = -10; n >= -19; --n) expected.push_back(n);
    EXPECT_EQ(sprinkles, expected);
}

TEST_F(MakerPagesTest, SprinklesPageStartsFromFreshCellsAndShowsEachChoiceOnThreeBits) {
    OptimizationMake* page = Open(&SlimeMaker::tabs_items, 1);
    ASSERT_TRUE(page->isChildObjects);
    // Cell 1 is the first with a real sprinkle, since cell 0 is "no items". The Ref can tell later
    // whether this very object was destroyed.
    Ref<GameObject> before = page->sceneObjects[1]->gameObject();
    page = Open(&SlimeMaker::tabs_items, 1);
    Frames(1);
    EXPECT_FALSE(before) << "reopening rebuilds every cell";
    // Fetched again from the loader, because the cell seen before the reopening is gone.
    GameObject* cell = page->sceneObjects[1]->gameObject();
    EXPECT_EQ(cell->name, "Cell1");
    // The bits are children 1 to 3; child 0 is not one of them.
    for (int c = 1; c <= 3; ++c) {
        auto* bit = cell->transform()->GetChild(c)->gameObject()->GetComponent<Image>();
        ASSERT_TRUE(bit->sprite);
        EXPECT_TRUE(bit->gameObject()->activeSelf());
        // Item -10 has picture "110", and all three bits show the same one.
        EXPECT_EQ(bit->sprite->name, "110");
    }
    EXPECT_EQ(cell->GetComponent<Image>()->sprite->name, "cell") << "the cell's own picture stays";
    GameObject* none = page->sceneObjects[0]->gameObject();
    EXPECT_EQ(none->GetComponent<Image>()->sprite->name, "NoItems") << "the first choice on the cell itself";
    for (int c = 1; c <= 3; ++c)
        EXPECT_FALSE(none->transform()->GetChild(c)->gameObject()->activeSelf())
            << "bits without a picture stay hidden";
}

TEST_F(MakerPagesTest, LockedChoiceIsBoughtOnceAndStaysOpenWhenItsTabOpensAgain) {
    OptimizationMake* page = Open(&SlimeMaker::tabs_textures, 1);
    int locked = -1;
    // Takes the first choice locked for sale in the shop; other kinds of lock are passed over.
    for (int i = 0; i < page->RecordCount(); ++i)
        if (page->info[i].IsEnableLockItem && page->info[i].typeLock == TypeOfLock::Shop) {
            locked = i;
            break;
        }
    ASSERT_GE(locked, 0);
    // Copied, not referenced, since the page is opened again below and the record is still needed
    // afterwards.
    const OptimItemInfo_Make rec = page->info[locked];
    CustomCurrencyLI* lock = page->sceneObjects[locked]->lockItem.get();
    ASSERT_TRUE(lock->localLockUI->activeInHierarchy());
    // Exactly the price is paid in, so a balance of zero afterwards shows that the whole price was
    // taken, and once only.
    wallet->AddCurrency(rec.price, -1);
    Frames(1);
    lock->localLockUI->GetComponent<Button>()->Click();
    // The purchase is stored under the record's itemIndex, not under its NUM or its place on the
    // page.
    EXPECT_EQ(Store::GetInt(LockItem::StoredKey(rec.itemIndex)), 1);
    EXPECT_EQ(Coins(), 0);
    Open(&SlimeMaker::tabs_textures, 0);
    // Going to the other tab and back fills the page anew, so the open lock has to come from the
    // stored purchase.
    page = Open(&SlimeMaker::tabs_textures, 1);
    EXPECT_FALSE(page->sceneObjects[locked]->lockItem->localLockUI->activeInHierarchy());
    // The open choice now works like any other.
    page->sceneObjects[locked]->gameObject()->SendMessage("OnClick");
    // The maker receives the record's NUM, which need not equal the index of the cell.
    EXPECT_EQ(maker->currentTexture, rec.NUM);
}

}  // namespace
}  // namespace gloop::test
