// The GL ES 2 / WebGL 1 renderer: draws the world the platform holds, then the UI on top.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/backends/gl/draw_list.h"
#include "platform/ui/ui_draw.h"

namespace gloop {
class Texture2D;
}

namespace gloop::gl {

struct RenderStats {
    int drawCalls = 0;
    int textureUploads = 0;    ///< since Init
    int positionUploads = 0;   ///< vertex position/normal streams, since Init
    int attributeUploads = 0;  ///< uv/colour/tangent/index streams, since Init
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Compiles the shaders; needs a current GL context. False (and logged) on failure.
    bool Init();
    /// Frees every GL object; the context must still be current.
    void Shutdown();
    /// Clears to the main camera's background and draws the world, then the UI quads.
    void DrawFrame(int width, int height, const UiDrawList* ui = nullptr);
    /// Reads the drawn frame back as RGBA rows, bottom row first.
    bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
    const RenderStats& stats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace gloop::gl
