// Catalogue records: what one cell of a catalogue grid shows, does and how it is locked, and
// the layout a grid gets after loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/lock_item.h"
#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace gloop {

class Fields;
class UiGrid;

/// The record every catalogue cell is written from.
struct OptimizeItemInfoParms {
    virtual ~OptimizeItemInfoParms() = default;

    bool IsEnableItem = false;  ///< false hides the cell
    /// Authoring-time picture (cleared before shipping); shipped records name pictures instead.
    std::shared_ptr<Sprite> selectSprite;
    std::string nameSprite;  ///< picture name under the loader's resourceSpritesPath
    std::string customPath;  ///< full picture path; wins over nameSprite
    bool IsEnableLockItem = true;
    TypeOfLock typeLock = TypeOfLock::Shop;
    int itemIndex = 0;  ///< the lock's stored key is "lockitem_" + itemIndex
    bool lockOnStart = true;
    bool useGlobalLock = false;
    int price = 100;  ///< coins, for a shop lock

    /// Reads the fields present in `f`; missing ones keep their values. A lock kind is a
    /// number (Simple 0, Shop 1) or its name; a negative price reads as 0.
    virtual void Read(const Fields& f);
    /// The picture path this record names under `folder`: customPath, else folder +
    /// nameSprite, else "" (the cell keeps its picture).
    std::string PicturePath(const std::string& folder) const;
};

/// A slime-maker choice; its action fields go to the cell's Mode4_Button.
struct OptimItemInfo_Make : OptimizeItemInfoParms {
    int32_t type = 0;  ///< Mode4_TypeBtn: Texture 0, Color 1, Item_2d 2
    int NUM = 0;
    int settingsNum = 0;
    bool isNeedEnableAdditionalSettings = false;
    void Read(const Fields& f) override;
};

enum class Mode3_SelectColor_Type : int32_t { Up = 0, Down = 1, Additional = 2 };
const char* Mode3_SelectColor_TypeName(Mode3_SelectColor_Type t);

/// A colour of the colour-mixing game; its fields go to the cell's Mode3_SelectColor.
struct OptimItemInfo_Mode3 : OptimizeItemInfoParms {
    Color color = Color::white();
    Mode3_SelectColor_Type type = Mode3_SelectColor_Type::Up;
    void Read(const Fields& f) override;
};

/// A ready-made slime; its fields go to the cell's SelectLizun.
struct OptimItemInfo_Select : OptimizeItemInfoParms {
    int mode = 1;
    int NUM = 0;          ///< catalogue index: which ready-made look the slime wears
    int settingsNum = 0;  ///< slime preset
    int itemsNum = -1;    ///< item set on the slime, -1 none
    void Read(const Fields& f) override;
};

/// Layout a catalogue grid gets after loading.
struct UIGridSettings {
    Vector3 positionGrid{0, 0, 0};  ///< the grid's local position
    int arrangement = 0;            ///< horizontal 0, vertical 1, cell snap 2
    float cellWidth = 200;
    float cellHeight = 200;
    int rowLimit = 2;  ///< cells per line

    void Read(const Fields& f);
};

/// The records of a loader: the field `key` is either a list of records or the resource
/// path of a JSON file holding that list. Entries that are not objects are skipped with a
/// warning; the list is left as it is when the key is missing or the file cannot be read.
template <typename Record>
void ReadRecords(const Fields& f, const char* key, const std::string& owner, std::vector<Record>& out);

extern template void ReadRecords<OptimItemInfo_Make>(const Fields&, const char*, const std::string&,
                                                     std::vector<OptimItemInfo_Make>&);
extern template void ReadRecords<OptimItemInfo_Mode3>(const Fields&, const char*, const std::string&,
                                                      std::vector<OptimItemInfo_Mode3>&);
extern template void ReadRecords<OptimItemInfo_Select>(const Fields&, const char*, const std::string&,
                                                       std::vector<OptimItemInfo_Select>&);

}  // namespace gloop
