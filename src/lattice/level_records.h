// The stored records of the level scene: a level (physics, light, material) and a
// decoration kind (template, material variants, count). Both are JSON files under the
// assets folder, read field by field with every field's type and range checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lattice/flip_protection_level.h"
#include "lattice/light_data.h"
#include "lattice/material_data.h"
#include "lattice/serializable.h"

namespace gloop {

/// A level. A new record carries the sheet's own defaults, so a level without a file (or a
/// field without a usable value) plays as the default sheet rather than as a dead one.
struct SlimeScriptableData {
    static constexpr const char* LEVELDATA_PATH = "DefaultLevelData";

    SerializableColor ambientLightColor{0.2f, 0.2f, 0.2f, 1};
    bool overrideTextureHue = false;
    SerializableColor textureOverrideColor{1, 1, 1, 1};
    bool applyInitialForces = false;
    float refractionLevel = 0;
    float velocityDecay = 0.01f;
    float stretchFactor = 0.49f;
    float tightnessFactor = 1;
    float physicsSpeed = 1;
    float materialStickiness = 0;
    float pokeEffect = 0;
    float relativeMovementConstraint = 0.2f;
    float fingerPressStrength = 0.5f;
    bool isFixedDuringSwipe = true;
    FlipProtectionLevel flipProtectionLevel = FlipProtectionLevel::None;
    float fingerRadius = 1;
    float fingerStrength = 1;
    /// Absent: the scene's light stays as the scene has it.
    std::optional<LightData> lightData;
    /// Absent: the scene's material stays as the scene has it.
    std::optional<MaterialData> slimeMat;

    /// Fields from a JSON object; `file` names it in warnings. Returns the number of warnings.
    int Read(const nlohmann::json& object, const std::string& file);
    /// The record at `path` (no extension). A missing file or one that is not a JSON object
    /// gives a warning and a new record; `found` says whether the file could be read at all.
    static SlimeScriptableData Load(const std::string& path, bool* found = nullptr);
};

/// A decoration kind.
struct ChildElementScriptableData {
    static constexpr const char* CHILDDATA_PATH = "DefaultChildData/";
    static constexpr int32_t kMaxChildCount = 5000;
    static constexpr size_t kMaxMaterials = 64;

    std::string decoName;
    std::string childObject;  ///< template in DefaultMeshes/
    /// Variants; an entry that could not be read stays empty (its slot gets no material).
    std::vector<std::optional<MaterialData>> childMaterials;
    int32_t childCount = 1000;

    int Read(const nlohmann::json& object, const std::string& file);
    /// Null (with a warning) when the file is missing or not a JSON object.
    static std::optional<ChildElementScriptableData> Load(const std::string& path);
};

/// A MaterialData from a record object (shared by both records and their tests).
int ReadMaterialData(const nlohmann::json& object, const std::string& file, MaterialData& out);

}  // namespace gloop
