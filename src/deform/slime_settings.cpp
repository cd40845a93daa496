/*
 * Holds the slime's presets and applies them. Reading fills two lists: mesh presets with
 * per-vertex cloth data, and slime presets that refer to a mesh preset by number. Applying a slime
 * preset combines both into cloth coefficients, has the grid rebuild from them and then passes the
 * preset to the deformer. In the other direction, the state of a live cloth can be captured into a
 * mesh preset. Other code reaches the component through the static Instance or by message name.
 */
#include "deform/slime_settings.h"

#include <nlohmann/json.hpp>

#include "deform/additional_settings.h"
#include "deform/grid.h"
#include "platform/engine/cloth.h"
#include "platform/engine/json_text.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {

SlimeSettings* SlimeSettings::Instance = nullptr;

namespace {

using nlohmann::json;

// A record given inline, or as the resource path of a JSON text asset holding it.
json LoadRecord(const json& entry, const std::string& where) {
    // Each failure below logs a warning and yields an empty object, so callers can go on reading
    // fields from it without a separate error path.
    if (entry.is_object()) return entry;
    if (!entry.is_string()) {
        Log::Warning("SlimeSettings: " + where + " is neither a record nor a resource path");
        return json::object();
    }
    const std::string path = entry.get<std::string>();
    auto text = Resources::Load<TextAsset>(path);
    if (!text) {
        Log::Warning("SlimeSettings: record not found: " + path);
        return json::object();
    }
    json data = ParseJsonText(text->text);
    if (data.is_discarded() || !data.is_object()) {
        Log::Warning("SlimeSettings: damaged record: " + path);
        return json::object();
    }
    return data;
}

std::vector<VertexNeighbors> ReadRings(const json& data, const char* key) {
    std::vector<VertexNeighbors> rings;
    auto it = data.find(key);
    if (it == data.end() || !it->is_array()) return rings;
    // Rows stay aligned with vertex numbers: a row that is not an array leaves an empty list
    // instead of shifting later ones. [[1, 2], null, [0, "x"]] becomes {1, 2}, {}, {0}.
    rings.resize(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const json& row = (*it)[i];
        if (!row.is_array()) continue;
        for (const json& j : row)
            if (j.is_number_integer()) rings[i].neighborsIndexes.push_back(j.get<int>());
    }
    return rings;
}

// Cuts a list that is too long and fills a short one with pad: 3 entries for 5 vertices gain two
// pads, 7 entries lose the last two. A matching length passes without a warning.
template <typename T>
void FitLength(std::vector<T>& v, size_t n, T pad, const std::string& what, const std::string& where) {
    if (v.size() == n) return;
    Log::Warning("SlimeSettings: " + where + ": " + what + " has " + std::to_string(v.size()) + " entries for " +
                 std::to_string(n) + " vertices; fitted");
    v.resize(n, pad);
}

// A stored cloth maximum distance of 0 pins the vertex.
std::shared_ptr<BoolArray> BorderOf(const std::vector<float>& maxDistance) {
    auto border = std::make_shared<BoolArray>(maxDistance.size());
    // The comparison is exact; even a tiny non-zero distance leaves the vertex free.
    for (size_t i = 0; i < maxDistance.size(); ++i) (*border)[i] = maxDistance[i] == 0;
    return border;
}

}  // namespace

MeshSettings ReadMeshSettings(const json& data, const std::string& where) {
    MeshSettings m;
    Fields f(data);
    f.Get("name", m.name);
    f.GetAsset("mesh", m.mesh);
    f.Get("tr_position", m.tr_position);
    f.Get("tr_rotation", m.tr_rotation);
    f.Get("tr_scale", m.tr_scale);
    f.Get("boxColliderCenter", m.boxColliderCenter);
    f.Get("boxColliderSize", m.boxColliderSize);
    f.Get("cloth_maxDistance", m.cloth_maxDistance);
    f.Get("cloth_collisionSphereDistance", m.cloth_collisionSphereDistance);
    m.vertexNeighbors = ReadRings(data, "vertexNeighbors");
    m.vertexNeighbors_2 = ReadRings(data, "vertexNeighbors_2");
    if (m.mesh) {
        // Every per-vertex array is indexed by mesh vertex number; a record that disagrees
        // is fitted so that nothing reads past its end. Padding pins: an unknown vertex
        // stays where it is rather than flying off.
        const size_t n = m.mesh->vertices.size();
        FitLength(m.cloth_maxDistance, n, 0.0f, "cloth_maxDistance", where);
        FitLength(m.cloth_collisionSphereDistance, n, 0.0f, "cloth_collisionSphereDistance", where);
    } else {
        // With no mesh to give a vertex count, the maximum distances set the length and the sphere
        // distances follow it.
        m.cloth_collisionSphereDistance.resize(m.cloth_maxDistance.size(), 0.0f);
    }
    // Built after the fitting, so vertices padded with 0 are marked as border too.
    m.isVertexBorder = BorderOf(m.cloth_maxDistance);
    return m;
}

void SlimeSettings::ReadTable(const json& table) {
    // A list that is present replaces the stored one as a whole, and a missing one leaves it
    // alone. This is what lets ReadFields read two tables in turn.
    if (auto it = table.find("meshSettings"); it != table.end() && it->is_array()) {
        meshSettings.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string where = "mesh preset " + std::to_string(i);
            // A record that fails to load still takes its place with default values, because slime
            // presets refer to mesh presets by position.
            json record = LoadRecord((*it)[i], where);
            meshSettings.push_back(
                ReadMeshSettings(record, (*it)[i].is_string() ? (*it)[i].get<std::string>() : where));
        }
    }
    if (auto it = table.find("slimeSettings"); it != table.end() && it->is_array()) {
        // Sized first: the effect-set references resolve later into these very records.
        slimeSettings.assign(it->size(), SlimeSetting{});
        for (size_t i = 0; i < it->size(); ++i) {
            const json& entry = (*it)[i];
            if (!entry.is_object()) {
                Log::Warning("SlimeSettings: slime preset " + std::to_string(i) + " is not a record");
                // The slot keeps its defaults, so the numbers of the presets after it do not
                // change.
                continue;
            }
            SlimeSetting& s = slimeSettings[i];
            Fields e(entry);
            e.Get("name", s.name);
            e.Get("springForce", s.springForce);
            e.Get("followFinger", s.followFinger);
            e.Get("cloth_Distance", s.cloth_Distance);
            e.Get("isActiveTouchMove", s.isActiveTouchMove);
            e.Get("damping", s.damping);
            e.Get("isWater", s.isWater);
            e.Get("waterFactor", s.waterFactor);
            e.Get("isWater2", s.isWater2);
            e.Get("waterFactor2", s.waterFactor2);
            e.Get("is3d", s.is3d);
            e.Get("meshNumber", s.meshNumber);
            e.GetRef("additionalSettings", s.additionalSettings);
        }
    }
}

void SlimeSettings::ReadFields(const Fields& f) {
    f.Get("isSceneMenu", isSceneMenu);
    f.Get("startSettingsIndex", startSettingsIndex);
    f.GetRef("cloth", cloth);
    f.Get("msi", msi);
    // The table is a shared record ("table": resource path) so every scene with a slime
    // applies the same preset numbers; a scene may also carry its own table inline.
    std::string tablePath;
    f.Get("table", tablePath);
    if (!tablePath.empty()) {
        json table = LoadRecord(json(tablePath), "table");
        ReadTable(table);
    }
    // Read second so that the scene's own lists win. A scene that gives only slimeSettings inline
    // still uses the mesh presets of the shared table.
    ReadTable(f.json());
    // Checked only now, since either table may have replaced the mesh list. A bad number is just
    // reported here; SetSettings refuses it when the preset is chosen.
    for (size_t i = 0; i < slimeSettings.size(); ++i) {
        const int mesh = slimeSettings[i].meshNumber;
        if (mesh < 0 || mesh >= static_cast<int>(meshSettings.size()))
            Log::Warning("SlimeSettings: slime preset " + std::to_string(i) + " names mesh preset " +
                         std::to_string(mesh) + ", which does not exist");
    }
}

void SlimeSettings::Awake() { Instance = this; }

void SlimeSettings::Start() {
    // Without isSceneMenu no preset is applied at start; that waits for a call or message to
    // SetSettings.
    if (isSceneMenu) SetSettings(startSettingsIndex);
}

void SlimeSettings::OnDestroy() {
    // If another instance has taken over in the meantime, its pointer must survive this one's
    // destruction.
    if (Instance == this) Instance = nullptr;
}

void SlimeSettings::SetSettings(int num) {
    // Both numbers are checked before anything is written, so a refused preset leaves the current
    // one in force.
    if (num < 0 || num >= static_cast<int>(slimeSettings.size())) {
        Log::Warning("SlimeSettings: no slime preset " + std::to_string(num));
        return;
    }
    const SlimeSetting& p = slimeSettings[num];
    if (p.meshNumber < 0 || p.meshNumber >= static_cast<int>(meshSettings.size())) {
        Log::Warning("SlimeSettings: slime preset " + std::to_string(num) + " names no mesh preset");
        return;
    }
    MeshSettings& m = meshSettings[p.meshNumber];
    // Rebuilt on each call because several slime presets may share one mesh preset while using
    // different cloth distances.
    m.csc.assign(m.cloth_maxDistance.size(), ClothSkinningCoefficient{});
    for (size_t i = 0; i < m.csc.size(); ++i) {
        // A stored 0 stays 0: that vertex is pinned whatever the preset's distance.
        if (m.cloth_maxDistance[i] != 0) m.csc[i].maxDistance = p.cloth_Distance;
        if (i < m.cloth_collisionSphereDistance.size())
            m.csc[i].collisionSphereDistance = m.cloth_collisionSphereDistance[i];
    }
    // A missing grid is reported and a missing deformer passed over silently; in both cases the
    // preset still becomes the current one.
    if (Grid::Instance) Grid::Instance->Generate(m);
    else Log::Warning("SlimeSettings: no slime object (Grid) to rebuild");
    if (MeshDeformer::Instance) MeshDeformer::Instance->SetSettings(p);
    currentSettings = p;
    currentSettingsIndex = num;
}

void SlimeSettings::SetCurrentSettings() {
    // Sends the last applied preset to the deformer again without rebuilding the grid or the cloth
    // coefficients.
    if (MeshDeformer::Instance) MeshDeformer::Instance->SetSettings(currentSettings);
}

void SlimeSettings::SaveClothSettings() {
    Cloth* c = cloth.get();
    if (!c) {
        Log::Warning("SlimeSettings: no cloth to capture");
        return;
    }
    if (msi < 0 || msi >= static_cast<int>(meshSettings.size())) {
        Log::Warning("SlimeSettings: no mesh preset " + std::to_string(msi) + " to capture into");
        return;
    }
    // The capture goes into the preset in memory, so a later SetSettings that uses this mesh
    // preset picks it up.
    MeshSettings& m = meshSettings[msi];
    Transform* t = c->transform();
    m.tr_position = t->position();
    m.tr_rotation = t->rotation();
    m.tr_scale = t->localScale;
    m.csc = c->coefficients;
    // The cloth's coefficient count sets both lengths, keeping the arrays parallel even if the
    // preset held a different number before.
    m.cloth_maxDistance.resize(m.csc.size());
    m.cloth_collisionSphereDistance.resize(m.csc.size());
    for (size_t i = 0; i < m.csc.size(); ++i) {
        m.cloth_maxDistance[i] = m.csc[i].maxDistance;
        m.cloth_collisionSphereDistance[i] = m.csc[i].collisionSphereDistance;
    }
    // The border derives from the maximum distances, so it has to be rebuilt whenever they change.
    // BorderOf makes a new array, and anyone still holding the old one keeps the old marks.
    m.isVertexBorder = BorderOf(m.cloth_maxDistance);
    BoxCollider* box = c->GetComponent<BoxCollider>();
    // Everything captured above stays captured; only the preset's box centre and size keep their
    // earlier values.
    if (!box) {
        Log::Error("Box Collider Is NULL");
        return;
    }
    m.boxColliderCenter = box->center;
    m.boxColliderSize = box->size;
}

bool SlimeSettings::DumpState(DumpWriter& out) const {
    out.Set("presetCount", static_cast<int>(slimeSettings.size()));
    out.Set("current", currentSettingsIndex);
    return true;
}

// The result tells whether the name was recognised, not whether the action worked: SetSettings
// with a number out of range still returns true.
bool SlimeSettings::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "SetSettings") {
        SetSettings(arg.AsInt());
        return true;
    }
    if (name == "SetCurrentSettings") {
        SetCurrentSettings();
        return true;
    }
    if (name == "SaveClothSettings") {
        SaveClothSettings();
        return true;
    }
    return false;
}

}  // namespace gloop
