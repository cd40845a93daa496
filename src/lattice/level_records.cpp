/*
 * Turns stored JSON into level and decoration records. Each Load fetches a text asset through
 * ReadObjectFile, parses it and hands the object to the record's Read, which pulls fields one at a
 * time through a record::Reader holding the ranges. Records start out with usable values and
 * reading overwrites them in place, so a sparse object still gives a complete record. Lights and
 * materials have their own readers, run on nested objects, and the Read functions return the
 * reader's count of problems.
 */
#include "lattice/level_records.h"

#include <nlohmann/json.hpp>

#include "lattice/detail/record_reader.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace gloop {

using nlohmann::json;

namespace {

// Ranges wide enough for any level that plays, narrow enough to refuse a slip of a digit
// that would blow the sheet apart (a stretch above 1 overshoots every constraint; the
// physics speed is raised to the fourth power).
constexpr float kColourMax = 1.0f;
constexpr float kEmissionMax = 8.0f;  // emission may glow brighter than white
constexpr float kPlacementLimit = 1000.0f;
// 4 * 1024 * 1024 = 4,194,304 bytes, the cap given for an embedded user texture.
constexpr size_t kMaxPngBytes = 4u * 1024u * 1024u;

void ReadLight(record::Reader& r, LightData& out) {
    r.Int("lightType", out.lightType, LightData::kSpot, LightData::kDisc);
    r.Float("lightIntensity", out.lightIntensity, 0, 8);
    r.Color("lightColor", out.lightColor, 0, kColourMax);
    r.Vector3("lightLocalPos", out.lightLocalPos, kPlacementLimit);
    r.Quaternion("lightLocalRotation", out.lightLocalRotation);
    r.ReportUnknownFields();
}

// Sets no defaults of its own: whatever the caller put in `out` is the starting point, so level
// and decoration materials pass in NewMaterial() first.
void ReadMaterial(record::Reader& r, MaterialData& out) {
    r.String("name", out.name);
    r.Color("color", out.color, 0, kColourMax);
    r.String("mainTx", out.mainTx);
    r.String("normalTx", out.normalTx);
    r.String("detailAlbedoTx", out.detailAlbedoTx);
    r.String("metallicTx", out.metallicTx);
    r.Float("smoothness", out.smoothness, 0, 1);
    r.Float("smoothnessMetallic", out.smoothnessMetallic, 0, 1);
    r.Float("metallic", out.metallic, 0, 1);
    r.Float("normalScale", out.normalScale, -4, 4);
    r.Vector3("txOffset", out.txOffset, 100);
    r.Vector3("txScale", out.txScale, 100);
    r.Color("emissionColor", out.emissionColor, 0, kEmissionMax);
    r.Bytes("userTexturePng", out.userTexturePng, kMaxPngBytes);
    r.Bool("isEmission", out.isEmission);
    r.ReportUnknownFields();
}

// A level material starts from what a new record's material would hold: no base name, an
// opaque white colour and untiled coordinates (a zero tiling would squeeze the texture to
// one texel).
MaterialData NewMaterial() {
    MaterialData m;
    m.color = SerializableColor(1, 1, 1, 1);
    m.txScale = SerializableVector3(1, 1, 0);
    m.smoothness = 0.5f;
    return m;
}

// True only when `out` holds a JSON object. On a missing file `out` is untouched; on a damaged one
// it has already been overwritten, so callers must not use it after false.
bool ReadObjectFile(const std::string& path, json& out, const char* what) {
    std::shared_ptr<TextAsset> text = Resources::Load<TextAsset>(path);
    if (!text) {
        Log::Warning(std::string("Missing ") + what + ": " + path);
        return false;
    }
    // With exceptions switched off, a syntax error yields a discarded value instead of a throw.
    // Valid JSON of another kind, such as [1, 2], parses but is refused by the object test below.
    out = json::parse(text->text, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        Log::Warning(std::string("Damaged ") + what + " \"" + path + ".json\": not a JSON object");
        return false;
    }
    return true;
}

}  // namespace

int ReadMaterialData(const json& object, const std::string& file, MaterialData& out) {
    record::Reader r(object, file);
    ReadMaterial(r, out);
    return r.problems();
}

int SlimeScriptableData::Read(const json& object, const std::string& file) {
    record::Reader r(object, file);
    r.Color("ambientLightColor", ambientLightColor, 0, kColourMax);
    r.Bool("overrideTextureHue", overrideTextureHue);
    r.Color("textureOverrideColor", textureOverrideColor, 0, kColourMax);
    r.Bool("applyInitialForces", applyInitialForces);
    r.Float("refractionLevel", refractionLevel, 0, 2);
    r.Float("velocityDecay", velocityDecay, 0, 1);
    r.Float("stretchFactor", stretchFactor, 0, 1);
    r.Float("tightnessFactor", tightnessFactor, 0, 2);
    r.Float("physicsSpeed", physicsSpeed, 0, 2);
    r.Float("materialStickiness", materialStickiness, -1, 1);
    r.Float("pokeEffect", pokeEffect, 0, 2);
    r.Float("relativeMovementConstraint", relativeMovementConstraint, 0, 1);
    r.Float("fingerPressStrength", fingerPressStrength, -2, 2);
    r.Bool("isFixedDuringSwipe", isFixedDuringSwipe);
    // The enum passes through an int seeded with the current level, so a value outside the list,
    // such as 60, casts back to the level already held.
    int32_t flip = static_cast<int32_t>(flipProtectionLevel);
    r.IntOf("flipProtectionLevel", flip, {0, 50, 75, 100});
    flipProtectionLevel = static_cast<FlipProtectionLevel>(flip);
    // The only range here that starts above zero: a radius of 0 is refused, while a strength of 0
    // is allowed.
    r.Float("fingerRadius", fingerRadius, 0.01f, 10);
    r.Float("fingerStrength", fingerStrength, 0, 10);
    // Filled in a local and then assigned whole, so a light read earlier is replaced, not merged,
    // and without the object the optional keeps its state.
    if (auto light = r.Object("lightData")) {
        LightData l;
        ReadLight(*light, l);
        lightData = l;
    }
    if (auto mat = r.Object("slimeMat")) {
        MaterialData m = NewMaterial();
        ReadMaterial(*mat, m);
        slimeMat = std::move(m);
    }
    r.ReportUnknownFields();
    return r.problems();
}

SlimeScriptableData SlimeScriptableData::Load(const std::string& path, bool* found) {
    SlimeScriptableData data;
    json j;
    const bool ok = ReadObjectFile(path, j, "level record");
    if (found) *found = ok;
    // The problem count is dropped here: a file with bad fields still counts as found.
    if (ok) data.Read(j, path + ".json");
    return data;
}

int ChildElementScriptableData::Read(const json& object, const std::string& file) {
    record::Reader r(object, file);
    r.String("decoName", decoName);
    r.String("childObject", childObject);
    if (const json* list = r.Array("childMaterials", kMaxMaterials)) {
        // Cleared only once the array has been accepted, so a missing list leaves the earlier
        // variants in place.
        childMaterials.clear();
        for (size_t i = 0; i < list->size(); ++i) {
            auto item = r.Item("childMaterials", i, (*list)[i]);
            if (!item) {
                // The empty entry keeps later variants at their index: in [material, 5, material]
                // the last one stays at 2.
                childMaterials.emplace_back();
                continue;
            }
            MaterialData m = NewMaterial();
            ReadMaterial(*item, m);
            childMaterials.emplace_back(std::move(m));
        }
    }
    r.Int("childCount", childCount, 0, kMaxChildCount);
    r.ReportUnknownFields();
    return r.problems();
}

// Unlike a level, an unreadable kind gives no default record, which lets CreateChilds leave the
// current decorations alone.
std::optional<ChildElementScriptableData> ChildElementScriptableData::Load(const std::string& path) {
    json j;
    if (!ReadObjectFile(path, j, "decoration record")) return std::nullopt;
    ChildElementScriptableData data;
    data.Read(j, path + ".json");
    return data;
}

}  // namespace gloop
