#include "paint/drawing.h"

#include <cmath>
#include <limits>

#include "paint/mathfx.h"

namespace gloop::Drawing {

Samples NumSamples = Samples::Samples4;

namespace {

// Offsets from a pixel's lower-left corner, in the order the samples are produced.
constexpr Vector2 kNone[] = {{0.5f, 0.5f}};
constexpr Vector2 kSamples2[] = {{0.25f, 0.5f}, {0.75f, 0.5f}};
constexpr Vector2 kSamples4[] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.75f}};
constexpr Vector2 kSamples8[] = {{0.25f, 0.5f},  {0.75f, 0.5f},  {0.5f, 0.25f},  {0.5f, 0.75f},
                                 {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
constexpr Vector2 kSamples16[] = {{0, 0},       {0.3f, 0}, {0.7f, 0}, {1, 0},       {0, 0.3f},    {0.3f, 0.3f},
                                  {0.7f, 0.3f}, {1, 0.3f}, {0, 0.7f}, {0.3f, 0.7f}, {0.7f, 0.7f}, {1, 0.7f},
                                  {0, 1},       {0.3f, 1}, {0.7f, 1}, {1, 1}};
// Named for 32 but 25 samples: corners, a 4 x 4 inner grid, edge midpoints, the centre.
constexpr Vector2 kSamples32[] = {{0, 0},       {1, 0},       {0, 1},       {1, 1},       {0.2f, 0.2f},
                                  {0.4f, 0.2f}, {0.6f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.4f}, {0.4f, 0.4f},
                                  {0.6f, 0.4f}, {0.8f, 0.4f}, {0.2f, 0.6f}, {0.4f, 0.6f}, {0.6f, 0.6f},
                                  {0.8f, 0.6f}, {0.2f, 0.8f}, {0.4f, 0.8f}, {0.6f, 0.8f}, {0.8f, 0.8f},
                                  {0.5f, 0},    {0.5f, 1},    {0, 0.5f},    {1, 0.5f},    {0.5f, 0.5f}};
constexpr Vector2 kRotatedDisc[] = {{0, 0},
                                    {1, 0},
                                    {0, 1},
                                    {1, 1},
                                    {0.5f + 0.258f, 0.5f + 0.965f},
                                    {0.5f - 0.965f, 0.5f - 0.258f},
                                    {0.5f + 0.965f, 0.5f + 0.258f},
                                    {0.5f + 0.258f, 0.5f - 0.965f}};

struct Pattern {
    const Vector2* offsets;
    int count;
};

template <size_t N>
constexpr Pattern Of(const Vector2 (&a)[N]) {
    return {a, static_cast<int>(N)};
}

Pattern PatternOf(Samples s) {
    switch (s) {
        case Samples::None:
            return Of(kNone);
        case Samples::Samples2:
            return Of(kSamples2);
        case Samples::Samples4:
            return Of(kSamples4);
        case Samples::Samples8:
            return Of(kSamples8);
        case Samples::Samples16:
            return Of(kSamples16);
        case Samples::Samples32:
            return Of(kSamples32);
        case Samples::RotatedDisc:
            return Of(kRotatedDisc);
    }
    return Of(kNone);  // a value outside the enumeration samples the centre only
}

// Distance to one segment with the direction and length hoisted out of the pixel loop; the
// same arithmetic as Mathfx::NearestPointStrict, so both agree to the last bit.
struct Segment {
    Segment(Vector2 from, Vector2 to) : a(from) {
        Vector2 full = to - from;
        length = full.magnitude();
        if (length > 0.0f) {
            dir = Mathfx::Normalize(full);
            dirDot = Vector2::Dot(dir, dir);
        }
    }
    float SqrDistance(Vector2 p) const {
        if (length == 0.0f) return (p - a).sqrMagnitude();
        float t = Clamp(Vector2::Dot(p - a, dir) / dirDot, 0.0f, length);
        return (a + dir * t - p).sqrMagnitude();
    }
    Vector2 a, dir;
    float length = 0.0f, dirDot = 1.0f;
};

struct Block {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

bool AllFinite(float x0, float y0, float x1, float y1) {
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

// Corner and size truncate toward zero. The far edge clamps to the texture first, so the
// block never leaves it; non-finite bounds give an empty block rather than a wild cast.
Block ClipBlock(float x0, float y0, float x1, float y1, const Texture2D& tex) {
    Block b;
    if (!AllFinite(x0, y0, x1, y1)) return b;
    float W = static_cast<float>(tex.width()), H = static_cast<float>(tex.height());
    x0 = Clamp(x0, 0.0f, W);
    y0 = Clamp(y0, 0.0f, H);
    x1 = Clamp(x1, 0.0f, W);
    y1 = Clamp(y1, 0.0f, H);
    b.x = static_cast<int>(x0);
    b.y = static_cast<int>(y0);
    b.w = static_cast<int>(x1 - x0);
    b.h = static_cast<int>(y1 - y0);
    return b;
}

// Every pixel that the box (x0, y0)-(x1, y1) touches, clipped to the texture.
Block CoverBlock(float x0, float y0, float x1, float y1, const Texture2D& tex) {
    Block b;
    if (!AllFinite(x0, y0, x1, y1)) return b;
    float W = static_cast<float>(tex.width()), H = static_cast<float>(tex.height());
    b.x = static_cast<int>(std::floor(Clamp(x0, 0.0f, W)));
    b.y = static_cast<int>(std::floor(Clamp(y0, 0.0f, H)));
    b.w = static_cast<int>(std::ceil(Clamp(x1, 0.0f, W))) - b.x;
    b.h = static_cast<int>(std::ceil(Clamp(y1, 0.0f, H))) - b.y;
    return b;
}

// One block buffer for every operation: the painter calls in once per frame and the
// capacity stays.
std::vector<Color>& Scratch() {
    static std::vector<Color> block;
    return block;
}

void ReadBlock(const Texture2D& tex, const Block& b, std::vector<Color>& out) {
    if (b.empty()) {
        out.clear();
        return;
    }
    tex.GetPixels(b.x, b.y, b.w, b.h, out);
}

void WriteBlock(Texture2D& tex, const Block& b, const std::vector<Color>& block) {
    if (!b.empty()) tex.SetPixels(b.x, b.y, b.w, b.h, block);
}

constexpr Color kOpaqueBlack{0, 0, 0, 1};

}  // namespace

std::vector<Vector2> Sample(Vector2 p) {
    Pattern pat = PatternOf(NumSamples);
    std::vector<Vector2> out(static_cast<size_t>(pat.count));
    for (int k = 0; k < pat.count; ++k) out[static_cast<size_t>(k)] = p + pat.offsets[k];
    return out;
}

Texture2D& DrawLine(Vector2 from, Vector2 to, float w, Color col, Texture2D& tex) {
    return DrawLine(from, to, w, col, tex, false, kOpaqueBlack, 0.0f);
}

Texture2D& DrawLine(Vector2 from, Vector2 to, float w, Color col, Texture2D& tex, bool stroke, Color strokeCol,
                    float strokeWidth) {
    const float wR = static_cast<float>(RoundToInt(w));
    const float sR = static_cast<float>(RoundToInt(strokeWidth));
    const float half = sR * 0.5f;
    const float extent = wR + sR;
    const Block b = ClipBlock(std::min(from.x, to.x) - extent, std::min(from.y, to.y) - extent,
                              std::max(from.x, to.x) + extent, std::max(from.y, to.y) + extent, tex);
    std::vector<Color>& block = Scratch();
    ReadBlock(tex, b, block);

    const float core = wR * wR;
    const float outer = (wR + half) * (wR + half);
    const float inner = (wR - half) * (wR - half);
    const float reach = (wR + half + 1) * (wR + half + 1);
    const Segment seg(from, to);
    const Pattern pat = PatternOf(NumSamples);
    const float invCount = 1.0f / static_cast<float>(pat.count);

    for (int j = 0; j < b.h; ++j) {
        for (int i = 0; i < b.w; ++i) {
            const Vector2 p(static_cast<float>(b.x + i), static_cast<float>(b.y + j));
            if (seg.SqrDistance(p + Vector2(0.5f, 0.5f)) > reach) continue;
            Color& pixel = block[static_cast<size_t>(j * b.w + i)];
            const Color orig = pixel;
            // Starting from opaque black keeps the rule that a rewritten pixel's alpha is
            // (1 + the samples' alphas) / n; formats that store alpha clamp it.
            Color sum = kOpaqueBlack;
            for (int k = 0; k < pat.count; ++k) {
                const float d2 = seg.SqrDistance(p + pat.offsets[k]);
                // The outline band is tested first so it wins where it overlaps the line.
                if (stroke && d2 >= inner && d2 <= outer) sum += strokeCol;
                else if (d2 < core) sum += col;
                else sum += orig;
            }
            pixel = sum * invCount;
        }
    }
    WriteBlock(tex, b, block);
    tex.Apply();
    return tex;
}

Texture2D& PaintLine(Vector2 from, Vector2 to, float rad, Color col, float hardness, Texture2D& tex) {
    const Block b = ClipBlock(std::min(from.x, to.x) - rad, std::min(from.y, to.y) - rad, std::max(from.x, to.x) + rad,
                              std::max(from.y, to.y) + rad, tex);
    std::vector<Color>& block = Scratch();
    ReadBlock(tex, b, block);

    const float reach = (rad + 1) * (rad + 1);
    const Segment seg(from, to);
    for (int j = 0; j < b.h; ++j) {
        for (int i = 0; i < b.w; ++i) {
            const Vector2 c(static_cast<float>(b.x + i) + 0.5f, static_cast<float>(b.y + j) + 0.5f);
            const float d2 = seg.SqrDistance(c);
            if (d2 > reach) continue;  // squared test first: the root only for pixels that pass
            const float f = Mathfx::GaussFalloff(std::sqrt(d2), rad) * hardness;
            if (f <= 0.0f) continue;
            Color& pixel = block[static_cast<size_t>(j * b.w + i)];
            pixel = Color::Lerp(pixel, col, f);
        }
    }
    WriteBlock(tex, b, block);
    return tex;
}

Texture2D& Paint(Vector2 pos, float rad, Color col, float hardness, Texture2D& tex) {
    Block b;
    const float W = static_cast<float>(tex.width()), H = static_cast<float>(tex.height());
    const Vector2 lo(Clamp(pos.x - rad, 0.0f, W), Clamp(pos.y - rad, 0.0f, H));
    const Vector2 hi(Clamp(pos.x + rad, 0.0f, W), Clamp(pos.y + rad, 0.0f, H));
    if (AllFinite(lo.x, lo.y, hi.x, hi.y)) {
        b.x = static_cast<int>(lo.x);
        b.y = static_cast<int>(lo.y);
        // Rounding the size can reach one pixel past a clipped edge; keep it inside.
        b.w = std::min(RoundToInt(hi.x - lo.x), tex.width() - b.x);
        b.h = std::min(RoundToInt(hi.y - lo.y), tex.height() - b.y);
    }
    std::vector<Color>& block = Scratch();
    ReadBlock(tex, b, block);

    const float reach = (rad + 1) * (rad + 1);
    const Pattern pat = PatternOf(NumSamples);
    const float invCount = 1.0f / static_cast<float>(pat.count);
    for (int j = 0; j < b.h; ++j) {
        for (int i = 0; i < b.w; ++i) {
            // The dab is placed at the unrounded lower corner, as the block read started.
            const Vector2 p = lo + Vector2(static_cast<float>(i), static_cast<float>(j));
            if ((p + Vector2(0.5f, 0.5f) - pos).sqrMagnitude() > reach) continue;
            Color& pixel = block[static_cast<size_t>(j * b.w + i)];
            const Color orig = pixel;
            Color sum = kOpaqueBlack;
            for (int k = 0; k < pat.count; ++k) {
                const float f = Mathfx::GaussFalloff(Vector2::Distance(p + pat.offsets[k], pos), rad) * hardness;
                sum += f > 0.0f ? Color::Lerp(orig, col, f) : orig;
            }
            pixel = sum * invCount;
        }
    }
    WriteBlock(tex, b, block);
    return tex;
}

void DrawBezier(std::vector<BezierPoint>& points, float rad, Color col, Texture2D& tex) {
    const float rR = static_cast<float>(RoundToInt(rad));
    if (points.size() < 2) return;

    constexpr float kInf = std::numeric_limits<float>::infinity();
    Vector2 lo(kInf, kInf), hi(0, 0);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        auto curve = std::make_shared<BezierCurve>(points[k].main, points[k].control2, points[k + 1].control1,
                                                   points[k + 1].main);
        points[k].curve2 = curve;
        points[k + 1].curve1 = curve;
        const Rect& r = curve->rect;
        lo = Vector2(std::min(lo.x, r.x), std::min(lo.y, r.y));
        hi = Vector2(std::max(hi.x, r.x + r.width), std::max(hi.y, r.y + r.height));
    }
    lo -= Vector2(rR, rR);
    hi += Vector2(rR, rR);
    // Chain points are not whole numbers: the block takes every pixel the box touches, where
    // truncating its size would cut the last column or row of the drawn edge.
    const Block b = CoverBlock(lo.x, lo.y, hi.x, hi.y, tex);
    std::vector<Color>& block = Scratch();
    ReadBlock(tex, b, block);

    const Pattern pat = PatternOf(NumSamples);
    const float invCount = 1.0f / static_cast<float>(pat.count);
    for (int j = 0; j < b.h; ++j) {
        for (int i = 0; i < b.w; ++i) {
            const Vector2 p(static_cast<float>(b.x + i), static_cast<float>(b.y + j));
            // The corner against a radius two larger covers every sample of the pixel.
            if (!Mathfx::IsNearBeziers(p, points, rR + 2)) continue;
            Color& pixel = block[static_cast<size_t>(j * b.w + i)];
            const Color orig = pixel;
            Color sum = kOpaqueBlack;
            for (int k = 0; k < pat.count; ++k)
                sum += Mathfx::IsNearBeziers(p + pat.offsets[k], points, rR) ? col : orig;
            pixel = sum * invCount;
        }
    }
    WriteBlock(tex, b, block);
    tex.Apply();
}

void FillRect(Texture2D& tex, int x, int y, int w, int h, Color col) {
    const int x0 = Clamp(x, 0, tex.width()), y0 = Clamp(y, 0, tex.height());
    const int x1 = Clamp(x + w, 0, tex.width()), y1 = Clamp(y + h, 0, tex.height());
    if (x1 <= x0 || y1 <= y0) return;
    std::vector<Color>& block = Scratch();
    block.assign(static_cast<size_t>((x1 - x0) * (y1 - y0)), col);
    tex.SetPixels(x0, y0, x1 - x0, y1 - y0, block);
}

}  // namespace gloop::Drawing
