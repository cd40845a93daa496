/*
 * Reads a colour list from a scene field's JSON and replaces the caller's list with the entries
 * that parse.
 */
#include "maker/record_fields.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace gloop {

void ReadColorList(const Fields& f, const char* key, std::vector<Color>& out) {
    const nlohmann::json& j = f.json();
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array()) {
        Log::Warning(std::string("Field ") + key + " is not a list of colours; ignored");
        return;
    }
    // Cleared only once the value is known to be an array: a wrong type keeps the old colours, an
    // empty array empties the list.
    out.clear();
    for (const auto& c : *it) {
        const bool ok = c.is_array() && (c.size() == 3 || c.size() == 4) &&
                        std::all_of(c.begin(), c.end(), [](const nlohmann::json& v) { return v.is_number(); });
        if (!ok) {
            Log::Warning(std::string("Field ") + key + " has an entry that is not a colour; skipped");
            continue;
        }
        // Three numbers get alpha 1, so [1, 0, 0] becomes (1, 0, 0, 1).
        out.emplace_back(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                         c.size() == 4 ? c[3].get<float>() : 1.0f);
    }
}

}  // namespace gloop
