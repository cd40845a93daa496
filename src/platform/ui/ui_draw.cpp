// Turning the widget trees into the renderer's quad list.
#include "platform/ui/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/detail/font.h"
#include "platform/ui/detail/ui_tree.h"
#include "platform/ui/widgets.h"

namespace gloop {

// Builds the frame's quad list by walking the canvas trees and turning enabled images and labels
// into tinted quads, back to front. BuildUiDrawList visits the nodes, EmitImage and EmitLabel work
// out geometry from the node's screen rectangle and inherited alpha, and Push is the one gate into
// the list, where empty, transparent and fully clipped quads drop out. Text takes an extra step:
// glyphs come from a font atlas picked by on-screen size, and the broken lines stay cached on the
// label until its text, atlas size or wrap width changes.
struct LabelLayout {
    std::string text;
    int atlasPx = 0;
    float width = 0;
    std::vector<ui_detail::TextLine> lines;
};

struct LabelLayoutAccess {
    // Most labels keep their text for many frames; decoding and breaking it once saves the
    // per-frame allocations.
    static const std::vector<ui_detail::TextLine>& Lines(const Label& label, ui_detail::FontAtlas& atlas, int atlasPx,
                                                         float width) {
        // The cache hangs off the label and is refilled in place, so the returned reference holds
        // good only until a later call for the same label arrives with different inputs.
        auto* cache = static_cast<LabelLayout*>(label.layout_.get());
        if (!cache) {
            auto fresh = std::make_shared<LabelLayout>();
            cache = fresh.get();
            label.layout_ = fresh;
        } else if (cache->text == label.text && cache->atlasPx == atlasPx && cache->width == width) {
            return cache->lines;
        }
        cache->text = label.text;
        cache->atlasPx = atlasPx;
        cache->width = width;
        cache->lines = ui_detail::LayoutLines(atlas, ui_detail::DecodeUtf8(label.text), width);
        return cache->lines;
    }
};

namespace {

using ui_detail::Node;

// Appends a quad unless the clip hides it entirely; an invisible quad costs the GPU a draw.
void Push(UiDrawList& out, const Node& n, UiQuad q) {
    if (q.color.a <= 0.0f || q.rect.width <= 0 || q.rect.height <= 0) return;
    // A partly hidden quad keeps its full rect and uv and carries the clip along, which leaves the
    // actual cutting to the renderer.
    if (n.clipped) {
        Rect vis = ui_detail::Intersect(q.rect, n.clip);
        if (vis.width <= 0 || vis.height <= 0) return;
        q.clipped = true;
        q.clipRect = n.clip;
    }
    out.quads.push_back(std::move(q));
}

// Nine quads: fixed corners, edges stretched one way, the middle stretched both ways.
void EmitSliced(UiDrawList& out, const Node& n, const UiQuad& whole, const Image& img) {
    const Texture2D& tex = *img.sprite->texture;
    const Rect& r = whole.rect;
    // The border is counted in texture pixels and needed in two measures. A border of 10 in a
    // texture 100 wide is 0.1 in u, and at 2 pixels per unit it covers 20 screen pixels.
    float bu = img.sliceBorder / tex.width(), bv = img.sliceBorder / tex.height();
    float b = img.sliceBorder * n.pixelsPerUnit;
    // On a rectangle 30 pixels wide, with height to spare, a 20-pixel border is scaled by 30 / 40
    // = 0.75 to 15. The two sides then just meet, and Push drops the middle column for its zero
    // width.
    float scale = std::min({1.0f, r.width / (2 * b), r.height / (2 * b)});  // borders never overlap
    b *= scale;
    const float xs[4] = {r.x, r.x + b, r.x + r.width - b, r.x + r.width};
    const float ys[4] = {r.y, r.y + b, r.y + r.height - b, r.y + r.height};
    const Rect& uv = whole.uv;
    const float us[4] = {uv.x, uv.x + bu, uv.x + uv.width - bu, uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + bv, uv.y + uv.height - bv, uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            UiQuad q = whole;
            q.rect = {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            q.uv = {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
            Push(out, n, std::move(q));
        }
}

void EmitImage(UiDrawList& out, const Node& n, const Image& img) {
    UiQuad q;
    q.rect = n.screenRect;
    q.color = img.color * img.stateTint;
    q.color.a *= n.alpha;
    if (img.sprite && img.sprite->texture) {
        const Texture2D& tex = *img.sprite->texture;
        q.texture = img.sprite->texture;
        Rect r = img.sprite->rect;
        // A sprite rectangle without area leaves uv at the whole texture; the texture size checks
        // keep the divisions off zero.
        if (r.width > 0 && r.height > 0 && tex.width() > 0 && tex.height() > 0)
            q.uv = {r.x / tex.width(), r.y / tex.height(), r.width / tex.width(), r.height / tex.height()};
    }
    if (img.type == Image::Type::Sliced && q.texture && img.sliceBorder > 0) {
        EmitSliced(out, n, q, img);
        return;
    }
    if (img.type == Image::Type::Filled) {
        float f = img.fillAmount();
        bool fromEnd = img.fillOrigin == 1;
        if (img.fillMethod == Image::FillMethod::Horizontal) {
            if (fromEnd) {
                // With f = 0.25, an image 200 pixels wide filled from the far end moves its left
                // edge by 150 and keeps 50. The uv is cut by the same share, so the picture is
                // uncovered rather than squeezed.
                q.rect.x += q.rect.width * (1 - f);
                q.uv.x += q.uv.width * (1 - f);
            }
            q.rect.width *= f;
            q.uv.width *= f;
        } else {
            if (fromEnd) {
                q.rect.y += q.rect.height * (1 - f);
                q.uv.y += q.uv.height * (1 - f);
            }
            q.rect.height *= f;
            q.uv.height *= f;
        }
    }
    Push(out, n, std::move(q));
}

void EmitLabel(UiDrawList& out, const Node& n, const Label& label) {
    if (label.text.empty()) return;
    ui_detail::Font* font = ui_detail::Font::Default();
    if (!font) return;
    // Rasterise at the size the text covers on this screen, so glyphs map 1:1 to pixels.
    ui_detail::FontAtlas* atlas = font->AtlasFor(label.fontSize * n.pixelsPerUnit);
    float lineHeight = (atlas->ascent - atlas->descent + atlas->lineGap) * label.lineSpacing;
    const Rect& r = n.screenRect;
    const auto& lines = LabelLayoutAccess::Lines(label, *atlas, atlas->pixelHeight(), label.wrap ? r.width : 0.0f);

    int a = static_cast<int>(label.alignment);
    // Relies on TextAnchor running row by row from the upper left: value 5 gives column 2, row 1,
    // which is middle right.
    int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float blockHeight = (atlas->ascent - atlas->descent) + lineHeight * (static_cast<float>(lines.size()) - 1);
    // The upper edge of the first line. As y grows upwards, a 40-pixel block centred in a
    // rectangle from 0 to 100 starts at 70 and ends at 30.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockHeight) * 0.5f : r.y + blockHeight;

    Color color = label.color * label.stateTint;
    color.a *= n.alpha;
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - line.width) * 0.5f : r.x + r.width - line.width;
        // Whole-pixel glyph origins and baselines keep every glyph on the pixel grid it was
        // rasterised for; the pen itself advances by exact amounts so spacing stays even.
        float baseline = std::round(top - atlas->ascent - lineHeight * static_cast<float>(li));
        for (size_t i = 0; i < line.chars.size(); ++i) {
            const ui_detail::Glyph& g = atlas->Get(line.chars[i]);
            // A glyph with no picture in the atlas adds no quad but still moves the pen below.
            if (g.inAtlas) {
                UiQuad q;
                q.texture = atlas->texture;
                q.rect = {std::round(x) + g.x0, baseline + g.y0, g.x1 - g.x0, g.y1 - g.y0};
                q.uv = g.uv;
                q.color = color;
                Push(out, n, std::move(q));
            }
            x += g.advance;
            if (i + 1 < line.chars.size()) x += atlas->Kerning(line.chars[i], line.chars[i + 1]);
        }
    }
}

}  // namespace

void BuildUiDrawList(UiDrawList& out) {
    out.Clear();
    ui_detail::Walk([&out](const Node& n) {
        // This skips only the one node, yet its children inherit the alpha as a factor and so come
        // out at zero too.
        if (n.alpha <= 0.0f) return;
        for (auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->alive() || !g->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(g)) EmitImage(out, n, *img);
            else if (auto* label = dynamic_cast<Label*>(g)) EmitLabel(out, n, *label);
        }
    });
}

}  // namespace gloop
