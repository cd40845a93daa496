// Catalogue grid loaders: a list of item records on a loader component fills a grid of
// reused cells (picture, action, lock) each time the catalogue opens, and releases the
// pictures no longer shown. Pictures are held as resource names so that a catalogue's
// textures are only loaded while it is open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "economy/catalogue_records.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"

namespace gloop {

class CustomCurrencyLI;
class Image;
class ScrollView;
class SelectLizun;
class UiGrid;

/// A catalogue cell. Each kind carries the action component its loader writes.
class OptimPref_Par : public Behaviour {
public:
    Ref<Image> picture;              ///< the cell's picture; the Image on the cell when unset
    Ref<CustomCurrencyLI> lockItem;  ///< on the cell's lock object (a child); may be absent

    /// Copies the record's action fields into the cell's action component. A record of
    /// another kind than the cell's is a content error: warned about, nothing copied.
    virtual void SetAction(const OptimizeItemInfoParms& record) = 0;

    Image* Picture() const;
    /// Makes the lock overlay's button open this cell's lock (once per cell).
    void ConnectLockButton();

    void ReadFields(const Fields& f) override;
    void Start() override;
    void DumpFields(DumpWriter& out) const override;

private:
    bool lockConnected_ = false;
};

/// A ready-made slime's cell.
class OptimPref_Select : public OptimPref_Par {
public:
    Ref<SelectLizun> selectLizun;  ///< the SelectLizun on the cell when unset

    void SetAction(const OptimizeItemInfoParms& record) override;
    void ReadFields(const Fields& f) override;
};

/// Loader base. Cells are the children of `gridItems` that carry an OptimPref_Par.
class OptimizationParms : public Behaviour {
public:
    std::string resourceSpritesPath;  ///< folder prefix for nameSprite
    std::vector<Ref<OptimPref_Par>> sceneObjects;
    std::shared_ptr<Prefab> cellTemplate;  ///< made under the grid when cells are missing
    Ref<GameObject> gridItems;             ///< carries the UiGrid
    UIGridSettings gridItemsSettings;
    Ref<ScrollView> itemsScrollView;  ///< found among the grid's parents when unset
    int itemsSizeX = 0;               ///< picture size in reference units; both non-zero to apply
    int itemsSizeY = 0;

    /// Fills the grid from the records.
    virtual void Load() {}
    /// sceneObjects = the cells among the grid's children, in child order.
    virtual void FindAllItemsOnScene();
    /// Makes `count` cells from the template, named "Cell<position>", appended to sceneObjects.
    virtual void CreateMoreObjects(int count);
    /// Cells whose object is active.
    virtual int GetCountEnableItems() const;

    /// Load() at the end of this frame (for panels opened by a button).
    void LoadCor();
    /// Position, arrangement, cell size and cells per line from `settings`, then a fresh layout.
    static void SetGridSettings(GameObject* grid, const UIGridSettings& settings);
    /// The scroll view around the grid back to its start.
    void RepositionScrollView();

    virtual int RecordCount() const = 0;
    virtual const OptimizeItemInfoParms& RecordAt(int i) const = 0;
    virtual OptimizeItemInfoParms& RecordAt(int i) = 0;

    // Authoring operations on the records (the content tools number their records the same
    // way); the game never calls them.
    void Set_LockItemIndex();
    void Set_LockItemType_Shop();
    void Set_LockItemType_Simple();
    void Set_SpriteNames();
    void Set_DeleteAllSprites();
    /// Loads every record's picture once; warns about each one that does not resolve.
    /// Returns how many did not.
    int CheckAllSprites();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

protected:
    /// Cells to fit the records: missing ones are made, extra ones stay (hidden on write).
    void FitCells();
    /// Writes record i into cell i. `onChildren`: a nameSprite picture goes to the pictures of
    /// the cell's children 1, 2 and 3 instead of the cell's own.
    void WriteCell(int i, bool onChildren = false);
    /// Whether CheckAllSprites looks at disabled records too.
    virtual bool ChecksDisabledRecords() const { return false; }
    virtual void ReadRecordsField(const Fields& f) = 0;
};

/// The loader kind of each record list, with the numbering operations.
template <typename Record>
class OptimizationLoader : public OptimizationParms {
public:
    std::vector<Record> info;

    int RecordCount() const override { return static_cast<int>(info.size()); }
    const OptimizeItemInfoParms& RecordAt(int i) const override { return info[static_cast<size_t>(i)]; }
    OptimizeItemInfoParms& RecordAt(int i) override { return info[static_cast<size_t>(i)]; }

protected:
    void ReadRecordsField(const Fields& f) override;
};

/// The ready-made slimes: all at once.
class Optim_Select : public OptimizationLoader<OptimItemInfo_Select> {
public:
    void Load() override;
    void Set_NUM();
    void Set_settingsNum();
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// The slime maker's tabs: all at once.
class OptimizationMake : public OptimizationLoader<OptimItemInfo_Make> {
public:
    /// Every load starts from fresh cells; item cells show the picture on three children.
    bool isChildObjects = false;
    /// Reset the scroll position after loading.
    bool isNotTextures = false;

    void Load() override;
    void Set_NUM();
    /// Record k gets record 0's NUM minus k (how the mini items get -10, -11, ...).
    void Set_NUM_Inverse();
    void Set_settingsNum();

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

/// The colour-mixing game's colours: record 0 before Load returns, then eight per frame.
class OptimizationMixingColors : public OptimizationLoader<OptimItemInfo_Mode3> {
public:
    static constexpr int kCellsPerFrame = 8;

    void Load() override;
    /// A fill is still spreading over frames.
    bool loading() const { return IsRoutineRunning(routine_); }

protected:
    bool ChecksDisabledRecords() const override { return true; }

private:
    void Finish();
    RoutineId routine_ = 0;
};

/// Counting queries over the catalogues' lock state; nothing in the game's flow calls them.
class OptimHelper : public Behaviour {
public:
    static OptimHelper* Instance;

    std::vector<Ref<Optim_Select>> forRVC_1;
    std::vector<Ref<OptimizationMake>> forRVC_2;
    bool tempBool = false;  ///< the last key test

    /// Among enabled, lockable records that start locked: how many are open.
    int CheckCountBuyItems(const OptimizationParms& loader);
    int CheckForVideoRewardIncrease();
    void CheckSlimesLockItems(const Optim_Select& loader, int& totalActiveLockItems, int& availableItems);

    void Awake() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
};

}  // namespace gloop
