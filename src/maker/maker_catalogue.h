// Fills one page of the maker's choice panels from its records: one cell per record, each
// cell's picture and Mode4_Button written from the record. Records have the catalogue
// loaders' item shape (IsEnableItem, nameSprite, customPath, type, NUM, settingsNum,
// isNeedEnableAdditionalSettings); lock fields are kept for the catalogue loader and not
// acted on here.
#pragma once

#include <string>
#include <vector>

#include "maker/maker_buttons.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"

namespace gloop {

struct MakerChoiceRecord {
    bool IsEnableItem = false;
    std::string nameSprite;
    std::string customPath;
    Mode4_Button::Mode4_TypeBtn type = Mode4_Button::Mode4_TypeBtn::Texture;
    int NUM = 0;
    int settingsNum = 0;
    bool isNeedEnableAdditionalSettings = false;
};

class MakerCatalogue : public Behaviour {
public:
    std::string resourceSpritesPath;  ///< folder prefix for nameSprite
    std::vector<MakerChoiceRecord> info;
    std::shared_ptr<Prefab> cellTemplate;  ///< carries a Mode4_Button and a "Picture" child with an Image
    Ref<GameObject> gridItems;             ///< the grid whose children are the cells

    /// Fits the cells to the records (missing ones are made, extra ones hidden), writes every
    /// record into its cell "Cell<i>" and lays the grid out.
    void Load();
    int CountCells() const;

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
