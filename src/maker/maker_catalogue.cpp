/*
 * Fills a grid with choice cells from a list of records. ReadFields builds the list, and Load
 * creates the cells that are missing, then pairs live cells with records by position and copies
 * each record's picture and button data. Cells are reused, so a repeated Load refreshes the grid
 * instead of adding to it.
 */
#include "maker/maker_catalogue.h"

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"
#include "util/game_utils.h"

namespace gloop {

void MakerCatalogue::ReadFields(const Fields& f) {
    f.Get("resourceSpritesPath", resourceSpritesPath);
    f.GetAsset("cellTemplate", cellTemplate);
    f.GetRef("gridItems", gridItems);
    const nlohmann::json& j = f.json();
    auto it = j.find("info");
    // Without an "info" array the records already held stay; an array, even an empty one, replaces
    // them.
    if (it == j.end() || !it->is_array()) return;
    info.clear();
    for (const auto& r : *it) {
        if (!r.is_object()) {
            // A skipped record leaves no gap: those after it move up one cell.
            Log::Warning("MakerCatalogue: a record that is not an object; skipped");
            continue;
        }
        Fields rf(r);
        MakerChoiceRecord rec;
        rf.Get("IsEnableItem", rec.IsEnableItem);
        rf.Get("nameSprite", rec.nameSprite);
        rf.Get("customPath", rec.customPath);
        rf.GetEnum("type", rec.type);
        rf.Get("NUM", rec.NUM);
        rf.Get("settingsNum", rec.settingsNum);
        rf.Get("isNeedEnableAdditionalSettings", rec.isNeedEnableAdditionalSettings);
        info.push_back(rec);
    }
}

int MakerCatalogue::CountCells() const {
    const GameObject* grid = gridItems.get();
    if (!grid) return 0;
    int n = 0;
    for (const Transform* c : grid->transform()->children())
        if (c->gameObject()->alive()) ++n;
    return n;
}

void MakerCatalogue::Load() {
    GameObject* grid = gridItems.get();
    if (!grid) {
        Log::Warning("MakerCatalogue: no grid on " + gameObject()->name);
        return;
    }
    Transform* gt = grid->transform();
    // Only the shortfall is created: with 12 records and 8 live cells, this adds Cell8 to Cell11.
    for (int i = CountCells(); i < static_cast<int>(info.size()); ++i) {
        // Checked inside the loop, so a missing template matters only when cells are lacking;
        // existing cells are still filled below.
        if (!cellTemplate) {
            Log::Warning("MakerCatalogue: no cell template on " + gameObject()->name);
            break;
        }
        GameObject* cell = Instantiate(*cellTemplate, gt);
        if (!cell) break;  // a damaged template has been reported
        cell->name = "Cell" + std::to_string(i);
    }
    int i = 0;
    for (Transform* ct : gt->children()) {
        GameObject* cell = ct->gameObject();
        if (!cell->alive()) continue;
        // Only live cells advance the index, so one that is being destroyed does not use up a
        // record.
        const int index = i++;
        // A disabled record hides its cell but keeps its position, so later records stay in their
        // own cells. Cells beyond the last record are hidden, not destroyed.
        if (index >= static_cast<int>(info.size()) || !info[index].IsEnableItem) {
            cell->SetActive(false);
            continue;
        }
        const MakerChoiceRecord& r = info[index];
        cell->SetActive(true);
        // A custom path is used whole, without the common prefix. With neither name given, the
        // cell keeps the picture it has.
        std::string path = !r.customPath.empty()   ? r.customPath
                           : !r.nameSprite.empty() ? resourceSpritesPath + r.nameSprite
                                                   : std::string();
        if (!path.empty()) {
            Transform* pt = ct->Find("Picture");
            Image* picture = pt ? pt->gameObject()->GetComponent<Image>() : cell->GetComponent<Image>();
            auto sprite = ResourcesLoader::LoadSprite(path);
            if (!sprite) Log::Warning("MakerCatalogue: picture not found: " + path);
            // Assigned even when loading failed, so a reused cell does not go on showing an
            // earlier picture.
            if (picture) picture->sprite = sprite;
        }
        if (auto* b = cell->GetComponent<Mode4_Button>()) {
            b->type = r.type;
            b->NUM = r.NUM;
            b->settingsNum = r.settingsNum;
            b->isNeedEnableAdditionalSettings = r.isNeedEnableAdditionalSettings;
        }
    }
    if (auto* layout = grid->GetComponent<UiGrid>()) {
        layout->SetEnabled(false);
        layout->SetEnabled(true);
    }
}

void MakerCatalogue::DumpFields(DumpWriter& out) const {
    out.Set("cells", CountCells());
    out.Set("records", static_cast<int>(info.size()));
}

bool MakerCatalogue::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "Load") return false;
    Load();
    return true;
}

}  // namespace gloop
