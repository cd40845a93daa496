// The shipped font, rasterised on demand into one atlas texture per pixel size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace gloop::ui_detail {

struct Glyph {
    bool inAtlas = false;  ///< false for blanks and glyphs that did not fit
    Rect uv;               ///< within the atlas
    float x0 = 0, y0 = 0;  ///< quad corners relative to the pen on the baseline, pixels, y up
    float x1 = 0, y1 = 0;
    float advance = 0;  ///< pixels
};

class FontAtlas {
public:
    std::shared_ptr<Texture2D> texture;
    float ascent = 0, descent = 0, lineGap = 0;  ///< pixels; descent is negative

    const Glyph& Get(uint32_t codepoint);
    /// The whole-pixel height this atlas is rasterised for.
    int pixelHeight() const { return px_; }
    float Kerning(uint32_t a, uint32_t b) const;

private:
    friend class Font;
    void NewTexture(int size);
    const void* info_ = nullptr;
    float scale_ = 1;
    int px_ = 0, size_ = 0;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool full_ = false;
    std::unordered_map<uint32_t, Glyph> glyphs_;
};

class Font {
public:
    /// The UI font ("Fonts/DejaVuSans.ttf" under the assets root); null (warned once) when
    /// it cannot be read.
    static Font* Default();
    /// Atlas for text of this height in pixels (rounded; at least 4).
    FontAtlas* AtlasFor(float pixelHeight);

    ~Font();

private:
    std::vector<uint8_t> bytes_;
    void* info_ = nullptr;
    std::unordered_map<int, std::unique_ptr<FontAtlas>> atlases_;
};

/// Decodes UTF-8; malformed bytes become U+FFFD so damaged text still shows.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

struct TextLine {
    std::vector<uint32_t> chars;
    float width = 0;  ///< pixels
};
/// Splits text into lines at "\n" and, with a positive maxWidth, at spaces before the line
/// would overflow (a single word wider than the line stays whole).
std::vector<TextLine> LayoutLines(FontAtlas& atlas, const std::vector<uint32_t>& text, float maxWidth);

}  // namespace gloop::ui_detail
