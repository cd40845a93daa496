// Loading one level into the level scene: its record's parameters into the lattice, its
// light onto the scene light, its material onto the slime; then the sheet is built.
#pragma once

#include <optional>
#include <string>

#include "lattice/level_records.h"
#include "lattice/light_data.h"
#include "lattice/material_data.h"

namespace gloop {

class GameManager;

struct SlimeLevelData {
    /// Captured from the scene light; absent when the scene has none.
    std::optional<LightData> lightData;
    MaterialData matData;
    SlimeScriptableData scriptableData;

    /// Captures the controller's DirectionalLight when it has one.
    explicit SlimeLevelData(const GameManager& slime);
    /// Loads the record at `path` (a missing or damaged one warns and gives a new record),
    /// applies it and builds the sheet with instance.Init().
    void Apply(GameManager& instance, const std::string& path);
    /// The same with a record already read.
    void Apply(GameManager& instance, const SlimeScriptableData& record);
};

}  // namespace gloop
