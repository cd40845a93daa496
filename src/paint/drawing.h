// Pixel algorithms on a texture held in memory: thick lines with an outline, soft brush
// dabs and segments, Bezier chains. Each operation reads its clipped block once and writes
// it once.
#pragma once

#include <cstdint>
#include <vector>

#include "paint/bezier_curve.h"
#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace gloop {

/// Sub-pixel sampling pattern of the anti-aliased operations.
enum class Samples : int32_t {
    None = 0,  ///< 1 sample at the pixel's centre
    Samples2 = 1,
    Samples4 = 2,
    Samples8 = 3,
    Samples16 = 4,
    Samples32 = 5,    ///< 25 samples, edges shared with the neighbours
    RotatedDisc = 6,  ///< 8 samples
};

namespace Drawing {

/// The pattern Sample uses; starts as Samples4. Main thread only.
extern Samples NumSamples;

/// The outlined line with stroke off. w is the half-thickness in pixels; uploads.
Texture2D& DrawLine(Vector2 from, Vector2 to, float w, Color col, Texture2D& tex);
/// A line of half-thickness w with, when `stroke`, an outline band of strokeWidth centred on
/// its edge that wins over the line colour; uploads.
Texture2D& DrawLine(Vector2 from, Vector2 to, float w, Color col, Texture2D& tex, bool stroke, Color strokeCol,
                    float strokeWidth);
/// Soft brush segment of radius rad, strength `hardness` times the falloff; no upload.
Texture2D& PaintLine(Vector2 from, Vector2 to, float rad, Color col, float hardness, Texture2D& tex);
/// A single supersampled soft dab; no upload.
Texture2D& Paint(Vector2 pos, float rad, Color col, float hardness, Texture2D& tex);
/// Builds and links the curves of the chain and draws it with radius rad; uploads.
/// Fewer than two points do nothing.
void DrawBezier(std::vector<BezierPoint>& points, float rad, Color col, Texture2D& tex);

/// p plus each offset of the NumSamples pattern, in the pattern's order.
std::vector<Vector2> Sample(Vector2 p);

/// Fills a whole-pixel rectangle (clipped to the texture) with one colour; no upload.
void FillRect(Texture2D& tex, int x, int y, int w, int h, Color col);

}  // namespace Drawing
}  // namespace gloop
