// Small shared helpers: frame-rate-independent smoothing, object-name cleaning, typed
// resource loading and blend-mode switching.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/material.h"
#include "platform/engine/texture.h"

namespace gloop {

struct GameUtils {
    /// Frame rate at which a smoothing rate is meant per frame.
    static constexpr float referenceFPS = 60.0f;
    /// Turns a per-frame smoothing rate at refFPS into the factor for a frame of deltaTime
    /// seconds; -1 for refFPS or deltaTime selects referenceFPS or the current frame time.
    static float LerpTimeFactor(float changeRate, float refFPS = -1.0f, float deltaTime = -1.0f);
    /// The part of name before the first "(", trimmed ("Slime (Clone)" -> "Slime").
    static std::string CleanObjName(const std::string& name);
};

struct ResourcesLoader {
    /// Empty result when there is no such sprite; the caller decides what to report.
    static std::shared_ptr<Sprite> LoadSprite(const std::string& path);
    static std::shared_ptr<Material> LoadMaterial(const std::string& path);
};

struct StandardShaderUtils {
    enum class BlendMode : int32_t { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };
    /// Sets blend factors, depth writes, the three alpha keywords and the render queue.
    /// A value outside the enumeration changes nothing.
    static void ChangeRenderMode(Material& material, BlendMode blendMode);
};

}  // namespace gloop
