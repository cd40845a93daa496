/*
 * Fills catalogue records and grid layouts from JSON. ReadRecords finds the list, inline or in a
 * resource file, and builds one record per object through that record type's Read, which reads the
 * shared fields first and then its own. Values that would be out of range are replaced or ignored
 * with a warning in most cases, so one bad field does not discard the whole record.
 */
#include "economy/catalogue_records.h"

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {

namespace {

// Accepts the kind as a name or a number. An absent field or an unknown value leaves the caller's
// kind alone, so a fresh record stays a Shop lock.
void ReadLockKind(const Fields& f, TypeOfLock& kind) {
    if (!f.Has("typeLock")) return;
    const nlohmann::json& j = f.json()["typeLock"];
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "Shop") kind = TypeOfLock::Shop;
        else if (name == "Simple") kind = TypeOfLock::Simple;
        else Log::Warning("Catalogue record: unknown typeLock " + name + "; kept");
        return;
    }
    // Read into a plain int seeded with the current kind, so that the range is checked before the
    // cast: 1 becomes Shop, while 7 is reported and never reaches the enum.
    int n = static_cast<int>(kind);
    f.Get("typeLock", n);
    if (n == 0 || n == 1) kind = static_cast<TypeOfLock>(n);
    else Log::Warning("Catalogue record: typeLock " + std::to_string(n) + " is neither 0 nor 1; kept");
}

}  // namespace

void OptimizeItemInfoParms::Read(const Fields& f) {
    f.Get("IsEnableItem", IsEnableItem);
    f.GetAsset("selectSprite", selectSprite);
    f.Get("nameSprite", nameSprite);
    f.Get("customPath", customPath);
    f.Get("IsEnableLockItem", IsEnableLockItem);
    ReadLockKind(f, typeLock);
    f.Get("itemIndex", itemIndex);
    f.Get("lockOnStart", lockOnStart);
    f.Get("useGlobalLock", useGlobalLock);
    f.Get("price", price);
    if (price < 0) {
        // A negative price would pay the player for buying.
        Log::Warning("Catalogue record " + std::to_string(itemIndex) + ": negative price; the item costs 0");
        price = 0;
    }
}

std::string OptimizeItemInfoParms::PicturePath(const std::string& folder) const {
    // A custom path is returned as it is, without the folder. The folder and name are joined with
    // no separator, so the folder must bring its own slash: "icons/" and "red" give "icons/red".
    if (!customPath.empty()) return customPath;
    if (!nameSprite.empty()) return folder + nameSprite;
    return {};
}

void OptimItemInfo_Make::Read(const Fields& f) {
    OptimizeItemInfoParms::Read(f);
    f.Get("type", type);
    f.Get("NUM", NUM);
    f.Get("settingsNum", settingsNum);
    f.Get("isNeedEnableAdditionalSettings", isNeedEnableAdditionalSettings);
}

const char* Mode3_SelectColor_TypeName(Mode3_SelectColor_Type t) {
    switch (t) {
        case Mode3_SelectColor_Type::Up:
            return "Up";
        case Mode3_SelectColor_Type::Down:
            return "Down";
        case Mode3_SelectColor_Type::Additional:
            return "Additional";
    }
    // Reached only by a value cast from outside the three enumerators; the switch has no default
    // case.
    return "unknown";
}

void OptimItemInfo_Mode3::Read(const Fields& f) {
    OptimizeItemInfoParms::Read(f);
    f.Get("color", color);
    if (!f.Has("type")) return;
    const nlohmann::json& j = f.json()["type"];
    int n = static_cast<int>(type);
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // An unknown name becomes -1 and so fails the same range check as a bad number. The names
        // are case-sensitive: "Down" gives 1, "down" gives -1.
        n = name == "Up" ? 0 : name == "Down" ? 1 : name == "Additional" ? 2 : -1;
    } else {
        f.Get("type", n);
    }
    if (n >= 0 && n <= 2) type = static_cast<Mode3_SelectColor_Type>(n);
    else Log::Warning("Mixing colour record: unknown type " + j.dump() + "; kept");
}

void OptimItemInfo_Select::Read(const Fields& f) {
    OptimizeItemInfoParms::Read(f);
    f.Get("mode", mode);
    f.Get("NUM", NUM);
    f.Get("settingsNum", settingsNum);
    f.Get("itemsNum", itemsNum);
}

void UIGridSettings::Read(const Fields& f) {
    f.Get("positionGrid", positionGrid);
    f.Get("arrangement", arrangement);
    // An unknown arrangement falls back to horizontal instead of keeping the previous value,
    // unlike the enum fields of the records above.
    if (arrangement < 0 || arrangement > 2) {
        Log::Warning("Grid settings: arrangement " + std::to_string(arrangement) + " unknown; horizontal used");
        arrangement = 0;
    }
    f.Get("cellWidth", cellWidth);
    f.Get("cellHeight", cellHeight);
    f.Get("rowLimit", rowLimit);
    // Raised to 0 without a warning: -3 becomes 0, while 0 and above pass unchanged.
    if (rowLimit < 0) rowLimit = 0;
}

template <typename Record>
void ReadRecords(const Fields& f, const char* key, const std::string& owner, std::vector<Record>& out) {
    const nlohmann::json& j = f.json();
    auto it = j.find(key);
    if (it == j.end()) return;
    // Points at the inline list to avoid copying it. When the records come from a file it is
    // redirected to fromFile, which is declared outside the branch because the loop below still
    // reads from it.
    const nlohmann::json* list = &*it;
    nlohmann::json fromFile;
    if (it->is_string()) {
        const std::string path = it->get<std::string>();
        auto text = Resources::Load<TextAsset>(path);
        if (!text) {
            Log::Warning(owner + ": records \"" + path + "\" not found");
            return;
        }
        // With exceptions turned off, malformed text yields a discarded value instead of a throw.
        // That value is not an array, so the check below reports it and leaves the old records in
        // place.
        fromFile = nlohmann::json::parse(text->text, nullptr, false);
        list = &fromFile;
    }
    if (!list->is_array()) {
        Log::Warning(owner + ": records are not a list; kept as they were");
        return;
    }
    // Cleared only after the list has proved to be an array; earlier returns must not touch the
    // old records. An empty array is valid and empties the list.
    out.clear();
    out.reserve(list->size());
    for (const auto& r : *list) {
        if (!r.is_object()) {
            Log::Warning(owner + ": a record that is not an object; skipped");
            continue;
        }
        // Each record starts from its type's defaults, so a field left out never inherits from the
        // previous entry. Skipped entries leave no gap: if the second of three is not an object,
        // the third lands at index 1.
        Record rec;
        rec.Read(Fields(r));
        out.push_back(std::move(rec));
    }
}

// The template body lives in this file, so every record type a loader uses needs an instantiation
// here and a matching extern declaration in the header; without it the program fails to link.
template void ReadRecords<OptimItemInfo_Make>(const Fields&, const char*, const std::string&,
                                              std::vector<OptimItemInfo_Make>&);
template void ReadRecords<OptimItemInfo_Mode3>(const Fields&, const char*, const std::string&,
                                               std::vector<OptimItemInfo_Mode3>&);
template void ReadRecords<OptimItemInfo_Select>(const Fields&, const char*, const std::string&,
                                                std::vector<OptimItemInfo_Select>&);

}  // namespace gloop
