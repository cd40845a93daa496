// What the UI layer hands the renderer each frame: a flat list of tinted quads.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace gloop {

/// One textured (or solid) quad in screen pixels, origin lower-left like touches.
struct UiQuad {
    /// Null draws a solid colour. Kept alive by the list until the next build.
    std::shared_ptr<Texture2D> texture;
    Rect rect;                     ///< screen pixels, origin lower-left
    Rect uv{0, 0, 1, 1};           ///< texture coordinates of rect's lower-left corner and size (v grows up)
    Color color = Color::white();  ///< multiplies the texel; straight (not premultiplied) alpha
    bool clipped = false;          ///< when true, only the part inside clipRect is drawn
    Rect clipRect;                 ///< screen pixels, origin lower-left
};

/// Quads in draw order: later quads cover earlier ones. Drawn above the 3D scene with
/// standard alpha blending (src alpha, one minus src alpha), no depth test.
struct UiDrawList {
    std::vector<UiQuad> quads;
    void Clear() { quads.clear(); }
};

/// Rebuilds `out` from every shown widget of the current scene, back to front. Cheap to call
/// once per rendered frame; text glyphs come from a font atlas rasterised at the screen's
/// real pixel scale, so they are sampled 1:1 with nearest or bilinear filtering alike.
void BuildUiDrawList(UiDrawList& out);

}  // namespace gloop
