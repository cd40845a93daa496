/*
 * Fills a grid of cells from a list of records, paired by position: record i is written into
 * sceneObjects[i]. A load lines the cells up with the records, lets WriteCell set lock,
 * visibility, picture and action, and ends with a fresh layout and the release of unused assets.
 * That order matters, because the layout needs the final active states and old pictures can go
 * once cells have dropped them. Optim_Select and OptimizationMake fill in one call, while
 * OptimizationMixingColors spreads the writes over frames. OptimHelper touches no cells: it counts
 * opened locks from the records and the stored keys.
 */
#include "economy/optimization_parms.h"

#include <nlohmann/json.hpp>

#include "economy/lock_item.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"
#include "util/game_utils.h"
#include "util/select_lizun.h"

namespace gloop {

OptimHelper* OptimHelper::Instance = nullptr;

// --- cells ----------------------------------------------------------------------------------

Image* OptimPref_Par::Picture() const {
    // The fallback is looked up on every call and not stored, so `picture` stays unset. Callers
    // must handle null, which comes back when the cell has no Image either.
    if (Image* p = picture.get()) return p;
    return GetComponent<Image>();
}

void OptimPref_Par::ReadFields(const Fields& f) {
    f.GetRef("picture", picture);
    f.GetRef("lockItem", lockItem);
}

void OptimPref_Par::Start() { ConnectLockButton(); }

// Called from Start and again by WriteCell. The flag is set only once a button was found, so an
// attempt that comes too early can be repeated by a later write. After that it keeps a second
// handler from being added, which would open the dialog twice per tap.
void OptimPref_Par::ConnectLockButton() {
    if (lockConnected_) return;
    CustomCurrencyLI* lock = lockItem.get();
    GameObject* overlay = lock ? lock->localLockUI.get() : nullptr;
    Button* button = overlay ? overlay->GetComponent<Button>() : nullptr;
    if (!button) return;
    // Tapping a locked cell lands on its overlay, which sits above the cell's own button.
    Ref<CustomCurrencyLI> target = lock;
    // The handler holds a Ref and resolves it at each tap, so it does nothing when the lock is
    // gone.
    button->AddOnClick([target] {
        if (CustomCurrencyLI* l = target.get()) l->ShowLockDialog();
    });
    lockConnected_ = true;
}

void OptimPref_Par::DumpFields(DumpWriter& out) const {
    const Image* p = Picture();
    out.Set("picture", p && p->sprite ? p->sprite->name : std::string());
}

void OptimPref_Select::ReadFields(const Fields& f) {
    OptimPref_Par::ReadFields(f);
    f.GetRef("selectLizun", selectLizun);
}

void OptimPref_Select::SetAction(const OptimizeItemInfoParms& record) {
    // The pointer form of dynamic_cast gives null for a record of another kind. Both the record
    // and the target are checked before the first assignment, so a refused record leaves the
    // previous action whole instead of half overwritten.
    const auto* r = dynamic_cast<const OptimItemInfo_Select*>(&record);
    SelectLizun* target = selectLizun ? selectLizun.get() : GetComponent<SelectLizun>();
    if (!r || !target) {
        Log::Warning("OptimPref_Select: " + gameObject()->path() + " cannot take this record");
        return;
    }
    target->mode = r->mode;
    target->NUM = r->NUM;
    target->settingsNum = r->settingsNum;
    target->itemsNum = r->itemsNum;
}

// --- loader base ----------------------------------------------------------------------------

void OptimizationParms::ReadFields(const Fields& f) {
    f.Get("resourceSpritesPath", resourceSpritesPath);
    f.GetAsset("cellTemplate", cellTemplate);
    f.GetRef("gridItems", gridItems);
    // Without this key the settings keep the values they were constructed with.
    if (f.Has("gridItemsSettings")) gridItemsSettings.Read(f.Sub("gridItemsSettings"));
    f.GetRef("itemsScrollView", itemsScrollView);
    f.Get("itemsSizeX", itemsSizeX);
    f.Get("itemsSizeY", itemsSizeY);
    // Pure virtual here: the record type is known only to OptimizationLoader, which reads the list
    // into its own `info`.
    ReadRecordsField(f);
}

template <typename Record>
void OptimizationLoader<Record>::ReadRecordsField(const Fields& f) {
    ReadRecords(f, "info", typeName() + " on " + gameObject()->path(), info);
}

// Rebuilds the list from nothing, so a missing grid leaves it empty. Children without a cell
// component are skipped, which means a position in sceneObjects can differ from the child index:
// with children header, cell, cell, sceneObjects[0] is child 1.
void OptimizationParms::FindAllItemsOnScene() {
    sceneObjects.clear();
    GameObject* grid = gridItems.get();
    if (!grid) return;
    for (Transform* child : grid->transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->alive()) continue;  // destroyed this frame, swept at its end
        if (auto* cell = go->GetComponent<OptimPref_Par>()) sceneObjects.emplace_back(cell);
    }
}

// Can stop early and leave fewer cells than records. The loaders therefore loop over
// sceneObjects.size() and not over the record count, which keeps WriteCell's index in range.
void OptimizationParms::CreateMoreObjects(int count) {
    GameObject* grid = gridItems.get();
    if (!grid || count <= 0) return;
    if (!cellTemplate) {
        Log::Warning(typeName() + ": no cell template on " + gameObject()->path());
        return;
    }
    for (int k = 0; k < count; ++k) {
        GameObject* cell = Instantiate(*cellTemplate, grid->transform());
        if (!cell) return;  // a damaged template has been reported
        // The size is read before the append, so it is the new cell's own position: with three
        // cells present, the next two become Cell3 and Cell4.
        cell->name = "Cell" + std::to_string(sceneObjects.size());
        auto* part = cell->GetComponent<OptimPref_Par>();
        if (!part) {
            // A content error the loaders do not guard against beyond saying so once.
            Log::Warning(typeName() + ": the cell template has no catalogue cell component");
            // The copy is already under the grid and would stay there as a stray child. Further
            // copies would come from the same template, so the loop ends here.
            Destroy(cell);
            return;
        }
        sceneObjects.emplace_back(part);
    }
}

// Tests the cell's own switch and not its parents', so cells still count while the whole catalogue
// is hidden.
int OptimizationParms::GetCountEnableItems() const {
    int n = 0;
    for (const auto& cell : sceneObjects)
        if (cell && cell->gameObject()->activeSelf()) ++n;
    return n;
}

// With 5 cells and 8 records three cells are made. With 8 cells and 5 records `missing` is -3,
// nothing is made, and WriteCell later hides cells 5 to 7.
void OptimizationParms::FitCells() {
    FindAllItemsOnScene();
    const int missing = RecordCount() - static_cast<int>(sceneObjects.size());
    if (missing > 0) CreateMoreObjects(missing);
}

// The first step gives up the rest of the frame and the second calls the virtual Load, so each
// loader kind runs its own fill.
void OptimizationParms::LoadCor() {
    if (!StartRoutine(this, Steps({[] { return Wait::EndOfFrame(); },
                                   [this] {
                                       Load();
                                       return Wait::Done();
                                   }})))
        Load();  // an inactive loader has no frames to wait for
}

// The position is applied even when the object carries no UiGrid; the remaining settings need one.
// The arrangement is cast without a range check, so the stored value has to match one of UiGrid's
// enumerators.
void OptimizationParms::SetGridSettings(GameObject* grid, const UIGridSettings& s) {
    if (!grid) return;
    grid->transform()->localPosition = s.positionGrid;
    UiGrid* layout = grid->GetComponent<UiGrid>();
    if (!layout) return;
    layout->arrangement = static_cast<UiGrid::Arrangement>(s.arrangement);
    layout->cellWidth = s.cellWidth;
    layout->cellHeight = s.cellHeight;
    layout->maxPerLine = s.rowLimit;
    // The grid lays out when it is enabled and then turns itself off again.
    layout->SetEnabled(false);
    layout->SetEnabled(true);
}

// Walks up from the grid's parent and takes the nearest ScrollView. The result is kept in
// itemsScrollView, so later calls skip the walk. With no grid and no view set, nothing happens.
void OptimizationParms::RepositionScrollView() {
    if (!itemsScrollView)
        for (Transform* t = gridItems ? gridItems->transform()->parent() : nullptr; t; t = t->parent())
            if (auto* view = t->gameObject()->GetComponent<ScrollView>()) {
                itemsScrollView = view;
                break;
            }
    if (ScrollView* view = itemsScrollView.get()) view->ResetPosition();
}

// `i` must be a valid position in sceneObjects but may lie past the last record; such a surplus
// cell is hidden. Cells are reused, so whatever a record does not set here remains from the cell's
// earlier record.
void OptimizationParms::WriteCell(int i, bool onChildren) {
    OptimPref_Par* cell = sceneObjects[static_cast<size_t>(i)].get();
    if (!cell) return;
    GameObject* go = cell->gameObject();
    // The range test has to come first, because RecordAt indexes the list unchecked.
    if (i >= RecordCount() || !RecordAt(i).IsEnableItem) {
        go->SetActive(false);
        return;
    }
    const OptimizeItemInfoParms& r = RecordAt(i);
    CustomCurrencyLI* lock = cell->lockItem.get();
    // The lock takes its settings before anything is shown: showing the cell (or the lock)
    // runs the lock's own initialisation, which must see this record's item, not the last.
    if (lock && r.IsEnableLockItem) {
        lock->typeLock = r.typeLock;
        lock->lockOnStart = r.lockOnStart;
        lock->useGlobalLock = r.useGlobalLock;
        lock->itemIndex = r.itemIndex;
        lock->price = r.price;
    }
    go->SetActive(true);

    // An empty path leaves the sprite the cell already has. A path that fails to load is
    // different: it warns and then assigns null, so the old picture does not linger on the wrong
    // item.
    const std::string path = r.PicturePath(resourceSpritesPath);
    if (!path.empty()) {
        auto sprite = ResourcesLoader::LoadSprite(path);
        if (!sprite) Log::Warning(typeName() + ": picture not found: " + path);
        // A record with a customPath shows its picture on the cell itself, even in a load that
        // uses the children.
        if (onChildren && r.customPath.empty()) {
            // Child 0 is left alone, and the loop also ends at the child count: a cell with three
            // children gets pictures on children 1 and 2.
            Transform* t = go->transform();
            // A bit without a picture would draw as a plain square: it is hidden instead.
            for (int c = 1; c <= 3 && c < t->childCount(); ++c)
                if (auto* bit = t->GetChild(c)->gameObject()->GetComponent<Image>()) {
                    bit->sprite = sprite;
                    bit->gameObject()->SetActive(sprite != nullptr);
                }
        } else if (Image* p = cell->Picture()) {
            p->sprite = sprite;
        }
    }
    // The size goes to the cell's own picture even when the sprites went to its children.
    if (itemsSizeX != 0 && itemsSizeY != 0)
        if (Image* p = cell->Picture()) p->SetSize(static_cast<float>(itemsSizeX), static_cast<float>(itemsSizeY));

    cell->SetAction(r);

    if (lock) {
        // Set both ways, since a reused cell may have shown a lock for its previous record and
        // must hide it for one without.
        lock->gameObject()->SetActive(r.IsEnableLockItem);
        if (r.IsEnableLockItem) {
            cell->ConnectLockButton();
            // Called on each write of a lockable record and not left to activation alone, because
            // the lock object may already have been active with another item's settings.
            lock->InitLockItem();
        }
    }
}

// --- authoring ------------------------------------------------------------------------------

void OptimizationParms::Set_LockItemIndex() {
    // Numbers upward from record 0, which keeps its value: a first index of 20 gives 20, 21, 22.
    // With no records or just one the loop body never runs, so RecordAt(0) is not read on an empty
    // list.
    for (int i = 1; i < RecordCount(); ++i) RecordAt(i).itemIndex = RecordAt(0).itemIndex + i;
}

void OptimizationParms::Set_LockItemType_Shop() {
    for (int i = 0; i < RecordCount(); ++i) RecordAt(i).typeLock = TypeOfLock::Shop;
}

void OptimizationParms::Set_LockItemType_Simple() {
    for (int i = 0; i < RecordCount(); ++i) RecordAt(i).typeLock = TypeOfLock::Simple;
}

// Copies names out of the sprite references; a record without a sprite keeps the name it has. Run
// it before Set_DeleteAllSprites, which clears the references the names come from.
void OptimizationParms::Set_SpriteNames() {
    for (int i = 0; i < RecordCount(); ++i)
        if (const auto& s = RecordAt(i).selectSprite) RecordAt(i).nameSprite = s->name;
}

void OptimizationParms::Set_DeleteAllSprites() {
    for (int i = 0; i < RecordCount(); ++i) RecordAt(i).selectSprite = nullptr;
}

// A record with an empty path names no picture and does not count as missing. Disabled records are
// skipped unless the loader overrides ChecksDisabledRecords, as OptimizationMixingColors does. Two
// records with the same bad path count twice.
int OptimizationParms::CheckAllSprites() {
    int missing = 0;
    for (int i = 0; i < RecordCount(); ++i) {
        const OptimizeItemInfoParms& r = RecordAt(i);
        if (!r.IsEnableItem && !ChecksDisabledRecords()) continue;
        const std::string path = r.PicturePath(resourceSpritesPath);
        if (path.empty() || ResourcesLoader::LoadSprite(path)) continue;
        Log::Warning(typeName() + ": record " + std::to_string(i) + " names a missing picture: " + path);
        ++missing;
    }
    return missing;
}

void OptimizationParms::DumpFields(DumpWriter& out) const {
    out.Set("cells", static_cast<int>(sceneObjects.size()));
    out.Set("enabledCells", GetCountEnableItems());
    out.Set("records", RecordCount());
}

// Runs an operation by its exact name and ignores the argument. False means the name is unknown;
// the derived loaders try their own names first and pass the rest here. The count from
// CheckAllSprites is dropped on this route, leaving its warnings as the result.
bool OptimizationParms::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "Load") Load();
    else if (name == "LoadCor") LoadCor();
    else if (name == "FindAllItemsOnScene") FindAllItemsOnScene();
    else if (name == "RepositionScrollView") RepositionScrollView();
    else if (name == "Set_LockItemIndex") Set_LockItemIndex();
    else if (name == "Set_LockItemType_Shop") Set_LockItemType_Shop();
    else if (name == "Set_LockItemType_Simple") Set_LockItemType_Simple();
    else if (name == "Set_SpriteNames") Set_SpriteNames();
    else if (name == "Set_DeleteAllSprites") Set_DeleteAllSprites();
    else if (name == "CheckAllSprites") CheckAllSprites();
    else return false;
    return true;
}

// --- Optim_Select ---------------------------------------------------------------------------

void Optim_Select::Load() {
    // Loops over the cells and not the records, so that surplus cells reach WriteCell and are
    // hidden. Unloading comes last because the replaced sprites are still referenced by the cells
    // until the loop has run.
    FitCells();
    for (int i = 0; i < static_cast<int>(sceneObjects.size()); ++i) WriteCell(i);
    SetGridSettings(gridItems.get(), gridItemsSettings);
    RepositionScrollView();
    Resources::UnloadUnusedAssets();
}

// Counts up from record 0: a first NUM of 5 gives 5, 6, 7. Lists of zero or one record are left
// unchanged.
void Optim_Select::Set_NUM() {
    for (size_t i = 1; i < info.size(); ++i) info[i].NUM = info[0].NUM + static_cast<int>(i);
}

void Optim_Select::Set_settingsNum() {
    for (size_t i = 1; i < info.size(); ++i) info[i].settingsNum = info[0].settingsNum + static_cast<int>(i);
}

bool Optim_Select::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "Set_NUM") Set_NUM();
    else if (name == "Set_settingsNum") Set_settingsNum();
    else return OptimizationParms::OnMessage(name, arg);
    return true;
}

// --- OptimizationMake -----------------------------------------------------------------------

void OptimizationMake::ReadFields(const Fields& f) {
    OptimizationParms::ReadFields(f);
    f.Get("isChildObjects", isChildObjects);
    f.Get("isNotTextures", isNotTextures);
}

void OptimizationMake::Load() {
    if (isChildObjects) {
        // Every child of the grid goes, not just the cells. Destroyed objects stay among the
        // children until the frame ends, so the list can be walked while destroying. sceneObjects
        // still refers to the old cells and is cleared, which also makes the new names start at
        // Cell0.
        if (GameObject* grid = gridItems.get())
            for (Transform* child : grid->transform()->children()) Destroy(child->gameObject());
        sceneObjects.clear();
        CreateMoreObjects(RecordCount());
    } else {
        FitCells();
    }
    // Cell 0 keeps its picture on itself even in child mode; the three-picture form starts at cell
    // 1.
    for (int i = 0; i < static_cast<int>(sceneObjects.size()); ++i) WriteCell(i, isChildObjects && i > 0);
    SetGridSettings(gridItems.get(), gridItemsSettings);
    // Without the flag the scroll view stays where it was.
    if (isNotTextures) RepositionScrollView();
    Resources::UnloadUnusedAssets();
}

void OptimizationMake::Set_NUM() {
    for (size_t i = 1; i < info.size(); ++i) info[i].NUM = info[0].NUM + static_cast<int>(i);
}

// Record 0 keeps its NUM as the starting point; the others count down from it, so 4 gives 4, 3, 2.
void OptimizationMake::Set_NUM_Inverse() {
    for (size_t i = 1; i < info.size(); ++i) info[i].NUM = info[0].NUM - static_cast<int>(i);
}

void OptimizationMake::Set_settingsNum() {
    for (size_t i = 1; i < info.size(); ++i) info[i].settingsNum = info[0].settingsNum + static_cast<int>(i);
}

bool OptimizationMake::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "Set_NUM") Set_NUM();
    else if (name == "Set_NUM_Inverse") Set_NUM_Inverse();
    else if (name == "Set_settingsNum") Set_settingsNum();
    else return OptimizationParms::OnMessage(name, arg);
    return true;
}

// --- OptimizationMixingColors ---------------------------------------------------------------

void OptimizationMixingColors::Load() {
    FitCells();
    // Applied before the fill so that the first cells already sit in the right layout, and again
    // in Finish once the active states of the whole list are known.
    SetGridSettings(gridItems.get(), gridItemsSettings);
    RepositionScrollView();
    // One cell at a time. Before cells 1, 9, 17, ... the grid lays out what it has and the
    // task waits for the frame's end, so record 0 is written before Load returns and the
    // rest follow eight per frame. Each task keeps its own cursor: a second Load while one
    // runs is a second task over the same cells.
    struct Cursor {
        int next = 0;
        // Remembers that the pause before `next` has been taken. Without it the step would resume
        // at cell 1, meet the same condition and wait again without end.
        bool waited = false;
    };
    // Shared ownership keeps the cursor alive after Load returns, and copies of the step advance
    // the same position.
    auto cursor = std::make_shared<Cursor>();
    auto step = [this, cursor]() -> Wait {
        while (cursor->next < static_cast<int>(sceneObjects.size())) {
            const int i = cursor->next;
            // With 20 records the pauses fall before cells 1, 9 and 17, giving batches of 0, then
            // 1 to 8, 9 to 16 and 17 to 19. Surplus cells are past RecordCount and are hidden
            // without further pauses.
            if (i < RecordCount() && i % kCellsPerFrame == 1 && !cursor->waited) {
                cursor->waited = true;
                if (UiGrid* layout = gridItems ? gridItems->GetComponent<UiGrid>() : nullptr) {
                    layout->SetEnabled(false);
                    layout->SetEnabled(true);
                }
                return Wait::EndOfFrame();
            }
            // Cleared so that the next batch boundary pauses again.
            cursor->waited = false;
            WriteCell(i);
            ++cursor->next;
        }
        Finish();
        return Wait::Done();
    };
    if (gameObject()->activeInHierarchy()) {
        // Keeps the newest task's id, so loading() speaks for the latest Load alone.
        routine_ = StartRoutine(this, step);
        return;
    }
    // A hidden loader gets no frames: it fills everything now.
    while (step().kind != Wait::Kind::Done) {}
}

void OptimizationMixingColors::Finish() {
    SetGridSettings(gridItems.get(), gridItemsSettings);
    RepositionScrollView();
    Resources::UnloadUnusedAssets();
}

// --- OptimHelper ----------------------------------------------------------------------------

void OptimHelper::Awake() { Instance = this; }

void OptimHelper::OnDestroy() {
    // A newer helper may already have taken over Instance; it must not be cleared by the old one's
    // destruction.
    if (Instance == this) Instance = nullptr;
}

void OptimHelper::ReadFields(const Fields& f) {
    f.GetRefs("forRVC_1", forRVC_1);
    f.GetRefs("forRVC_2", forRVC_2);
}

// Reads the stored keys and not the cells, so it also works for a catalogue that was never opened.
// A key that was never written reads as 0 and counts as closed. Records sharing an itemIndex share
// the key and are counted separately.
int OptimHelper::CheckCountBuyItems(const OptimizationParms& loader) {
    int bought = 0;
    for (int i = 0; i < loader.RecordCount(); ++i) {
        const OptimizeItemInfoParms& r = loader.RecordAt(i);
        if (!r.IsEnableItem || !r.IsEnableLockItem || !r.lockOnStart) continue;
        tempBool = Store::GetInt(LockItem::StoredKey(r.itemIndex), 0) == 1;
        if (tempBool) ++bought;
    }
    return bought;
}

// Plain sum over both lists: a loader entered twice is counted twice.
int OptimHelper::CheckForVideoRewardIncrease() {
    int sum = 0;
    for (const auto& l : forRVC_1)
        if (l) sum += CheckCountBuyItems(*l);
    for (const auto& l : forRVC_2)
        if (l) sum += CheckCountBuyItems(*l);
    return sum;
}

// Both outputs are reset first, so the caller's old values do not matter. If three records qualify
// and their keys hold 1, 0 and 1, the results are 3 and 2.
void OptimHelper::CheckSlimesLockItems(const Optim_Select& loader, int& totalActiveLockItems, int& availableItems) {
    totalActiveLockItems = 0;
    availableItems = 0;
    for (const auto& r : loader.info) {
        if (!r.IsEnableItem || !r.IsEnableLockItem || !r.lockOnStart) continue;
        ++totalActiveLockItems;
        tempBool = Store::GetInt(LockItem::StoredKey(r.itemIndex), 0) == 1;
        if (tempBool) ++availableItems;
    }
}

bool OptimHelper::DumpState(DumpWriter& out) const {
    out.Set("tempBool", tempBool);
    return true;
}

// ReadRecordsField has its template body in this source file, so it is instantiated here for each
// record type. A loader over a new record type needs its own line.
template class OptimizationLoader<OptimItemInfo_Select>;
template class OptimizationLoader<OptimItemInfo_Make>;
template class OptimizationLoader<OptimItemInfo_Mode3>;

}  // namespace gloop
