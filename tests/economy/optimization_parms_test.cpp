// The catalogue loaders' common writing (cells fitted to the records, pictures, actions,
// locks, layout), through the ready-made slimes' loader; the lock counting; records read
// from files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/economy_fixture.h"
#include "economy/optimization_parms.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "util/game_utils.h"
#include "util/register.h"
#include "util/select_lizun.h"

namespace gloop::test {
namespace {

using nlohmann::json;

// A ready-made slime's cell: picture, SelectLizun, and a lock with overlay and price badge.
constexpr const char* kCell = R"({"name": "SlimeCell",
  "components": [{"type": "UiRect", "size": [100, 100]}, {"type": "Image"}, {"type": "Button"},
                 {"type": "SelectLizun"}, {"type": "OptimPref_Select", "picture": "Picture", "lockItem": "Lock"}],
  "children": [
    {"name": "Picture", "components": [{"type": "UiRect", "size": [90, 90]}, {"type": "Image"}]},
    {"name": "Lock", "components": [{"type": "CustomCurrencyLI", "localLockUI": "Lock/Overlay",
                                     "priceLabel": "Lock/Overlay/Badge/Price"}],
     "children": [{"name": "Overlay", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"}],
                   "children": [{"name": "Badge", "children": [{"name": "Price",
                                                                "components": [{"type": "Label"}]}]}]}]}]})";

// Builds one record with every field the loader's cells need, numbered from `num`: Rec(3) has NUM
// 3, settingsNum 4 and itemIndex 903. NUM, settingsNum and itemIndex differ on purpose, so a check
// can tell which of them reached its target.
json Rec(int num, json extra = json::object()) {
    json r = {{"IsEnableItem", true}, {"IsEnableLockItem", false}, {"mode", 1}, {"NUM", num}, {"settingsNum", num + 1},
              {"itemsNum", -1},       {"itemIndex", 900 + num}};
    // Extras are written last, so they replace defaults as well as add fields;
    // {"IsEnableLockItem", true} turns on the lock that the base record leaves off.
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

json Recs(int n) {
    // Starts as an array rather than a null value, so zero records still reach the loader as an
    // empty list.
    json list = json::array();
    for (int i = 0; i < n; ++i) list.push_back(Rec(i));
    return list;
}

// Holds the cell prefab and the grid of the current world. Cell() works only after Make() has set
// `grid`, and both must run again after each new SetUp(), because the pointer belongs to the world
// it was found in.
class CatalogueTest : public ShopTest {
protected:
    // Rows of a table call this again by hand, so it has to leave nothing behind from the last
    // row: the prefab is made anew each time.
    void SetUp() override {
        ShopTest::SetUp();
        RegisterUtilComponents();
        cell_ = std::make_shared<Prefab>();
        cell_->name = "SlimeCell";
        cell_->json = kCell;
    }

    /// A canvas with a scroll view around "/Canvas/Scroll/Grid" holding `cells` cells, and
    /// the loader "/Canvas/Catalogue" with `records` and any `extra` fields.
    Optim_Select* Make(int cells, const json& records, const json& extra = json::object()) {
        json loader = {{"type", "Optim_Select"},
                       {"gridItems", "/Canvas/Scroll/Grid"},
                       {"info", records},
                       {"gridItemsSettings",
                        {{"positionGrid", {5, -7, 0}}, {"cellWidth", 110}, {"cellHeight", 120}, {"rowLimit", 3}}}};
        // Copied over the defaults after they are set, so a test can add a field such as
        // itemsSizeX or replace one of the grid settings.
        for (auto& [k, v] : extra.items()) loader[k] = v;
        json canvas = {
            {"name", "Canvas"},
            {"components", {{{"type", "UiCanvas"}}}},
            {"children",
             {{{"name", "Scroll"},
               {"components",
                {{{"type", "UiRect"}, {"size", {400, 300}}},
                 {{"type", "ScrollView"}, {"content", "/Canvas/Scroll/Grid"}}}},
               {"children", {{{"name", "Grid"}, {"components", {{{"type", "UiRect"}}, {{"type", "UiGrid"}}}}}}}},
              {{"name", "Catalogue"}, {"components", {loader}}}}}};
        // The canvas is built without cells; the old ones are added under the grid afterwards, yet
        // before any Load(), so the loader meets them as children that were already there.
        BuildObject(canvas, nullptr);
        grid = GameObject::Find("/Canvas/Scroll/Grid");
        for (int i = 0; i < cells; ++i) {
            GameObject* c = Instantiate(*cell_, grid->transform());
            // "Old0" and so on, unlike the loader's own "Cell0", so a path or a name tells a
            // reused cell from a made one.
            c->name = "Old" + std::to_string(i);
        }
        auto* l = FindByPath("/Canvas/Catalogue")->GetComponent<Optim_Select>();
        // Set directly on the component after the build, and before Load(), which needs it as soon
        // as there are more records than cells.
        l->cellTemplate = cell_;
        return l;
    }

    // Counts hidden children too, so index i stays the place of record i even when earlier cells
    // are switched off.
    GameObject* Cell(int i) const { return grid->transform()->GetChild(i)->gameObject(); }
    static SelectLizun* Action(GameObject* c) { return c->GetComponent<SelectLizun>(); }
    // Gives null when the cell's reference to its lock is empty, which callers must check before
    // reading it.
    static CustomCurrencyLI* LockOf(GameObject* c) { return c->GetComponent<OptimPref_Select>()->lockItem.get(); }
    static Image* PictureOf(GameObject* c) { return c->GetComponent<OptimPref_Select>()->Picture(); }

    GameObject* grid = nullptr;
    std::shared_ptr<Prefab> cell_;
};

TEST_F(CatalogueTest, CellsAreReusedMadeWhenMissingAndHiddenPastTheRecords) {
    struct Row {
        // expectCells is the larger of records and cells, since surplus cells are hidden and not
        // removed; expectShown equals records, as every record made by Recs() is enabled.
        int records, cells, expectCells, expectShown;
    };
    // Ten records on six cells reuse six and make Cell6 to Cell9; four on six hide the last two;
    // none on three hides all three; five on none makes all five.
    for (const Row& row : {Row{10, 6, 10, 10}, Row{4, 6, 6, 4}, Row{0, 3, 3, 0}, Row{5, 0, 5, 5}}) {
        SCOPED_TRACE(std::to_string(row.records) + " records, " + std::to_string(row.cells) + " cells");
        SetUp();  // a fresh world per row
        Optim_Select* loader = Make(row.cells, Recs(row.records));
        // Refs rather than plain pointers: a Ref to a destroyed object turns false, so it can be
        // tested after Load() without touching freed memory.
        std::vector<Ref<GameObject>> old;
        for (int i = 0; i < row.cells; ++i) old.emplace_back(Cell(i));
        loader->Load();
        // A frame passes before the checks, so that changes put off to its end count as well.
        Engine::Frames(1);
        ASSERT_EQ(grid->transform()->childCount(), row.expectCells);
        EXPECT_EQ(static_cast<int>(loader->sceneObjects.size()), row.expectCells);
        EXPECT_EQ(loader->GetCountEnableItems(), row.expectShown);
        for (const auto& o : old) EXPECT_TRUE(o) << "an existing cell was destroyed";
        for (int i = 0; i < row.expectCells; ++i) {
            SCOPED_TRACE(i);
            GameObject* c = Cell(i);
            EXPECT_EQ(c->activeSelf(), i < row.records);
            if (i < row.records) {
                EXPECT_EQ(Action(c)->NUM, i);
                EXPECT_EQ(Action(c)->settingsNum, i + 1);
            }
            // Only cells past the old ones take the loader's name, which carries the index in the
            // grid and not a count of the made ones.
            if (i >= row.cells) {
                EXPECT_EQ(c->name, "Cell" + std::to_string(i));
            }
        }
    }
}

// Cells are matched to records by position, not by a running count of enabled ones. Record 1 is
// off, so cell 1 hides and cell 2 still shows NUM 2; packing the records together would put NUM 2
// into cell 1.
TEST_F(CatalogueTest, DisabledRecordHidesItsCellAndTheNextRecordKeepsItsOwn) {
    json records = Recs(3);
    records[1]["IsEnableItem"] = false;
    Optim_Select* loader = Make(0, records);
    loader->Load();
    EXPECT_TRUE(Cell(0)->activeSelf());
    EXPECT_FALSE(Cell(1)->activeSelf());
    EXPECT_TRUE(Cell(2)->activeSelf());
    EXPECT_EQ(Action(Cell(2))->NUM, 2);
    EXPECT_EQ(loader->GetCountEnableItems(), 2);
}

TEST_F(CatalogueTest, LockSettingsAreCopiedAndTheLockInitialisedFromItsStoredKey) {
    struct Row {
        const char* name;
        json record;
        int stored;  // -1: no key before loading
        bool lockShown, overlayShown, badgeShown;
        int keyAfter;  // -1: no key
    };
    // A locked item writes its key as 0, and one with lockOnStart false writes 1 at once; without
    // a lock no key appears. typeLock is given both as a number and as a name, so both spellings
    // have to be read.
    const Row rows[] = {
        {"shop 250", Rec(0, {{"IsEnableLockItem", true}, {"typeLock", 1}, {"price", 250}}), -1, true, true, true, 0},
        {"simple", Rec(0, {{"IsEnableLockItem", true}, {"typeLock", "Simple"}}), -1, true, true, false, 0},
        {"bought", Rec(0, {{"IsEnableLockItem", true}, {"price", 40}}), 1, true, false, true, 1},
        {"open from the start", Rec(0, {{"IsEnableLockItem", true}, {"lockOnStart", false}}), -1, true, false, true, 1},
        {"no lock", Rec(0, {{"IsEnableLockItem", false}}), -1, false, false, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();  // a fresh world per row
        // Must come before Load(), which initialises the lock from this key. 900 is the itemIndex
        // of Rec(0).
        if (row.stored >= 0) Store::SetInt(LockItem::StoredKey(900), row.stored);
        Optim_Select* loader = Make(1, json::array({row.record}));
        loader->Load();
        CustomCurrencyLI* lock = LockOf(Cell(0));
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->gameObject()->activeSelf(), row.lockShown);
        // Looks at the whole chain of parents: in the "no lock" row the lock object itself is off,
        // which hides the overlay whatever the overlay's own switch says.
        EXPECT_EQ(lock->localLockUI->activeInHierarchy(), row.overlayShown);
        EXPECT_EQ(StoredLock(900), row.keyAfter);
        if (row.lockShown) {
            EXPECT_EQ(lock->itemIndex, 900);
            // Rows that give no price, such as "simple", end up with 100.
            EXPECT_EQ(lock->price, row.record.value("price", 100));
            GameObject* badge = FindByPath("/Canvas/Scroll/Grid/Old0/Lock/Overlay/Badge");
            // The badge's own switch, not its visibility: in the "bought" row it is on while the
            // overlay above it is hidden.
            EXPECT_EQ(badge->activeSelf(), row.badgeShown);
            if (row.badgeShown) {
                EXPECT_EQ(LabelAt("/Canvas/Scroll/Grid/Old0/Lock/Overlay/Badge/Price")->text,
                          std::to_string(lock->price));
            }
        }
    }
}

TEST_F(CatalogueTest, TappingTheOverlayBuysAndReopeningShowsTheItemOpen) {
    RewardedVideoController* wallet = MakeWallet();
    // Item -1 has no multiplier, so exactly 300 coins are added, and the price of 120 leaves 180.
    wallet->AddCurrency(300, -1);
    Optim_Select* loader = Make(0, json::array({Rec(0, {{"IsEnableLockItem", true}, {"price", 120}})}));
    loader->Load();
    Engine::Frames(1);  // the cell starts and connects its overlay
    CustomCurrencyLI* lock = LockOf(Cell(0));
    lock->localLockUI->GetComponent<Button>()->Click();
    EXPECT_EQ(StoredLock(900), 1);
    EXPECT_EQ(wallet->currency, 180);
    // Another cell takes the record's place on the next opening: it reads the key again.
    DestroyImmediate(Cell(0));
    // The cell made here has no state from the first one, so only the stored key can open its
    // lock.
    loader->Load();
    EXPECT_FALSE(LockOf(Cell(0))->localLockUI->activeSelf());
    EXPECT_TRUE(LockOf(Cell(0))->available);
    EXPECT_EQ(wallet->currency, 180) << "an open item is never charged again";
}

TEST_F(CatalogueTest, PictureComesFromTheCustomPathOrTheFolderAndANameThatDoesNotResolveEmptiesIt) {
    // One record for each case: a customPath that wins over nameSprite, a name looked up in the
    // folder, no picture at all, and a name that does not resolve.
    json records = json::array({Rec(0, {{"customPath", "Catalogues/Previews/Galaxy"}, {"nameSprite", "Unicorn"}}),
                                Rec(1, {{"nameSprite", "Unicorn"}}), Rec(2), Rec(3, {{"nameSprite", "NoSuchSlime"}})});
    Optim_Select* loader = Make(4, records, {{"resourceSpritesPath", "Catalogues/Previews/"}});
    auto kept = ResourcesLoader::LoadSprite("Play/NoItems");
    // Every cell starts with the same picture, so "kept" and "emptied" give different results;
    // starting from null they would look alike.
    for (int i = 0; i < 4; ++i) PictureOf(Cell(i))->sprite = kept;
    // Cleared after the set-up, so the single warning counted below can only come from Load().
    Log::Clear();
    loader->Load();
    ASSERT_TRUE(PictureOf(Cell(0))->sprite);
    EXPECT_EQ(PictureOf(Cell(0))->sprite->name, "Galaxy");
    ASSERT_TRUE(PictureOf(Cell(1))->sprite);
    EXPECT_EQ(PictureOf(Cell(1))->sprite->name, "Unicorn");
    EXPECT_EQ(PictureOf(Cell(2))->sprite, kept) << "a record without a picture keeps the cell's";
    EXPECT_EQ(PictureOf(Cell(3))->sprite, nullptr);
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("NoSuchSlime"), std::string::npos);
}

TEST_F(CatalogueTest, PictureSizeIsSetOnlyWhenBothSizesAreGiven) {
    struct Row {
        int x, y;
        Vector2 expected;
    };
    // 90 by 90 is the Picture's size in kCell. With 64 and 0 the width is ignored too: one missing
    // size leaves both alone instead of squashing the picture to nothing.
    for (const Row& row : {Row{64, 48, {64, 48}}, Row{64, 0, {90, 90}}, Row{0, 0, {90, 90}}}) {
        SCOPED_TRACE(row.x);
        SetUp();  // a fresh world per row
        Optim_Select* loader = Make(1, Recs(1), {{"itemsSizeX", row.x}, {"itemsSizeY", row.y}});
        loader->Load();
        EXPECT_EQ(PictureOf(Cell(0))->GetSize().x, row.expected.x);
        EXPECT_EQ(PictureOf(Cell(0))->GetSize().y, row.expected.y);
    }
}

TEST_F(CatalogueTest, GridTakesItsSettingsAndTheScrollViewGoesBackToTheStart) {
    Optim_Select* loader = Make(0, Recs(7));
    auto* view = FindByPath("/Canvas/Scroll")->GetComponent<ScrollView>();
    loader->Load();
    // Moves the content off its start so that the second Load() has something to undo. The
    // position is read back and compared, so the check does not depend on how far the view allows
    // scrolling.
    view->Scroll({0, 200});
    const float scrolled = grid->transform()->localPosition.y;
    loader->Load();
    auto* layout = grid->GetComponent<UiGrid>();
    EXPECT_EQ(layout->cellWidth, 110);
    EXPECT_EQ(layout->cellHeight, 120);
    EXPECT_EQ(layout->maxPerLine, 3);
    // The JSON in Make() names no scroll view for the loader, so the loader has to have found this
    // one itself.
    EXPECT_EQ(loader->itemsScrollView.get(), view) << "found among the grid's parents";
    EXPECT_LT(grid->transform()->localPosition.y, scrolled);
    // Seven cells, three per line: the seventh starts the third line.
    EXPECT_EQ(Cell(6)->transform()->localPosition.x, 0);
    EXPECT_EQ(Cell(6)->transform()->localPosition.y, -240);
    EXPECT_EQ(Cell(5)->transform()->localPosition.x, 220);
}

// The grid must still be empty right after the call and full one frame later; a LoadCor() that
// filled it at once would fail the first count.
TEST_F(CatalogueTest, LoadCorFillsTheGridAtTheEndOfTheFrame) {
    Optim_Select* loader = Make(0, Recs(2));
    loader->LoadCor();
    EXPECT_EQ(grid->transform()->childCount(), 0);
    Engine::Frames(1);
    EXPECT_EQ(grid->transform()->childCount(), 2);
}

TEST_F(CatalogueTest, RefillReleasesPicturesNoCellShowsAnyMore) {
    // Both lists have a single record, so the second Load() changes the picture of the same cell
    // and nothing else shows Galaxy afterwards.
    json first = json::array({Rec(0, {{"customPath", "Catalogues/Previews/Galaxy"}})});
    json second = json::array({Rec(0, {{"customPath", "Catalogues/Previews/Unicorn"}})});
    Optim_Select* loader = Make(0, first);
    loader->Load();
    const Resources::CacheStats withGalaxy = Resources::cacheStats();
    // Replaces the records in place. The cell keeps its old picture until the next Load().
    ReadRecords(Fields(json{{"info", second}}), "info", "test", loader->info);
    loader->Load();
    const Resources::CacheStats withUnicorn = Resources::cacheStats();
    EXPECT_EQ(withUnicorn.textures, withGalaxy.textures);
    // Equal totals mean one texture came and one went. This holds only while the two previews take
    // the same amount of texture memory, so swapping either for another size breaks the check
    // without a leak.
    EXPECT_EQ(withUnicorn.textureBytes, withGalaxy.textureBytes);
    EXPECT_EQ(PictureOf(Cell(0))->sprite->name, "Unicorn");
}

TEST_F(CatalogueTest, RecordsComeFromAFileAndBadEntriesAreSkippedWithAWarning) {
    // Here `info` is a path instead of an array; the loader reads its records from that list.
    Optim_Select* fromFile = Make(0, "Catalogues/ReadySlimes", {{"resourceSpritesPath", "Catalogues/Previews/"}});
    // A lower bound, so slimes can be added to the list without changing this line.
    EXPECT_GE(fromFile->RecordCount(), 24);
    EXPECT_EQ(fromFile->CheckAllSprites(), 0) << "every shipped ready-made slime has its picture";
    Log::Clear();
    // Starts with one default record, which shows whether a failed read leaves the list alone.
    std::vector<OptimItemInfo_Select> out{OptimItemInfo_Select{}};
    ReadRecords(Fields(json{{"info", "Catalogues/NoSuchList"}}), "info", "test", out);
    EXPECT_EQ(out.size(), 1u) << "a missing file keeps the records";
    // Of three entries, the bare number 3 is dropped and the two objects stay. The result replaces
    // the earlier default record, so the size is 2 and not 3.
    ReadRecords(Fields(json::parse(R"({"info": [{"NUM": 4, "price": -5}, 3, {"NUM": 5}]})")), "info", "test", out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].NUM, 4);
    EXPECT_EQ(out[0].price, 0) << "a negative price would pay the player";
    // The second object gives only NUM, so these are the defaults of a record: itemsNum -1 and a
    // Shop lock.
    EXPECT_EQ(out[1].itemsNum, -1);
    EXPECT_EQ(out[1].typeLock, TypeOfLock::Shop);
    // One for the missing list, one for the negative price and one for the entry that is no
    // object.
    EXPECT_EQ(Log::Warnings().size(), 3u);
}

TEST_F(CatalogueTest, AuthoringNumbersRecordsUpwardsFromTheFirst) {
    Optim_Select* loader = Make(0, Recs(4));
    // Recs() gave 900 and upwards, and NUM from 0. Changing only the first record means that 101
    // to 103 and 8 to 10 in the others can come only from counting on from it.
    loader->info[0].itemIndex = 100;
    loader->info[0].NUM = 7;
    loader->Set_LockItemIndex();
    loader->Set_NUM();
    loader->Set_LockItemType_Simple();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loader->info[i].itemIndex, 100 + i);
        EXPECT_EQ(loader->info[i].NUM, 7 + i);
        EXPECT_EQ(loader->info[i].typeLock, TypeOfLock::Simple);
    }
}

// Stands in for the game's mode loader and writes down the arguments of each LoadGame() in the
// order they were passed, so a test can compare the whole call with one list.
class FakeModeLoader : public ModeSelectLink {
public:
    void LoadGame(int mode, int itemIndex, int settingsNum, int itemsNum) override {
        calls.push_back({mode, itemIndex, settingsNum, itemsNum});
    }
    GameObject* MixingGamePanel() const override { return nullptr; }
    std::vector<std::vector<int>> calls;
};

TEST_F(CatalogueTest, TappingAnOpenSlimeCellLoadsItsSlime) {
    FakeModeLoader modes;
    // The link holds a plain pointer to a local object, so it must be reset before this function
    // returns.
    ModeSelectLink::Instance = &modes;
    Optim_Select* loader = Make(0, json::array({Rec(3, {{"mode", 10}, {"itemsNum", -12}})}));
    loader->Load();
    FindByPath("/Canvas/Scroll/Grid/Cell0")->SendMessage("OnClick");
    // Reset before the ASSERT below, which leaves the function on failure and would otherwise keep
    // a pointer to a dead object for later tests.
    ModeSelectLink::Instance = nullptr;
    ASSERT_EQ(modes.calls.size(), 1u);
    // Mode 10, NUM 3, settingsNum 4 and itemsNum -12. The second argument is the record's NUM,
    // although LoadGame() calls it itemIndex; the record's own itemIndex is 903.
    EXPECT_EQ(modes.calls[0], (std::vector<int>{10, 3, 4, -12}));
}

TEST_F(CatalogueTest, HelperCountsOpenedItemsAmongLockedEnabledOnes) {
    json records = json::array({
        Rec(0, {{"IsEnableLockItem", true}}),                           // opened: counts
        Rec(1, {{"IsEnableLockItem", true}}),                           // still locked
        Rec(2, {{"IsEnableLockItem", true}, {"lockOnStart", false}}),   // opened, but never locked
        Rec(3, {{"IsEnableLockItem", false}}),                          // no lock
        Rec(4, {{"IsEnableLockItem", true}, {"IsEnableItem", false}}),  // hidden
    });
    // Load() is never called here: the helper counts from the records and the stored keys, not
    // from cells.
    Optim_Select* loader = Make(0, records);
    // Opens 900, 902, 903 and 904 and leaves 901 locked. Four keys say "open", but only record 0
    // also passes the other conditions, so counting keys alone would give 4.
    for (int i : {0, 2, 3, 4}) Store::SetInt(LockItem::StoredKey(900 + i), 1);
    BuildObject(json::parse(R"({"name": "Helper", "components": [{"type": "OptimHelper",
                                                                 "forRVC_1": ["/Canvas/Catalogue"]}]})"),
                nullptr);
    OptimHelper* helper = OptimHelper::Instance;
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->CheckCountBuyItems(*loader), 1);
    // Reaches the same loader through the forRVC_1 list, hence the same single item.
    EXPECT_EQ(helper->CheckForVideoRewardIncrease(), 1);
    int total = 0, available = 0;
    helper->CheckSlimesLockItems(*loader, total, available);
    // Records 0 and 1 make up the total; only the first of them is open.
    EXPECT_EQ(total, 2);
    EXPECT_EQ(available, 1);
}

}  // namespace
}  // namespace gloop::test
