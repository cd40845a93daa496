// Text: UTF-8 decoding, the glyph atlas and line breaking.
#include <algorithm>
#include <cmath>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC  // private copy; other parts of the build may compile their own
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/ui/detail/font.h"

namespace gloop::ui_detail {

namespace {
// Atlases start small (most labels use a few dozen characters) and double when full.
constexpr int kFirstAtlasSize = 256;
// Doubling from 256 passes through 512 and 1024 to this size; after that, glyphs that do not fit
// are left out.
constexpr int kLargestAtlasSize = 2048;
constexpr const char* kFontFile = "Fonts/DejaVuSans.ttf";
}  // namespace

// The lead byte gives the number of continuation bytes and the top bits; each continuation byte
// adds six more. E2 82 AC starts with 2, becomes 130 and then 8364, which is U+20AC.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        uint8_t b = static_cast<uint8_t>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07u;
        } else {
            // A stray continuation byte, or one from F8 up, cannot start a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Tests that the last continuation byte lies inside the string, so a sequence cut off at
        // the end is malformed and is not read past.
        bool ok = i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            uint8_t c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms and surrogates are as malformed as a broken sequence.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF, for example, decodes to 0x2F, below the two-byte minimum 0x80. It yields two
        // U+FFFD, because AF is then met on its own.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Keeps one font, tied to the resources root it was read from. Loading under another root destroys
// the old font with its atlases, so pointers obtained earlier must not be kept across such a
// change.
Font* Font::Default() {
    static std::unique_ptr<Font> font;
    static std::string loadedFrom;
    static std::string failedFrom;
    const std::string& root = Resources::root();
    if (font && loadedFrom == root) return font.get();
    if (failedFrom == root) return nullptr;  // warned once; no file reads every frame
    auto f = std::make_unique<Font>();
    auto* info = new stbtt_fontinfo{};
    // Handed over before anything can fail, so the destructor frees it on the early return as
    // well.
    f->info_ = info;
    // The bytes must be read first, and stb keeps a pointer into them instead of a copy: bytes_
    // must stay unchanged for as long as info_ is used.
    if (!Resources::ReadBytes(kFontFile, f->bytes_) ||
        !stbtt_InitFont(info, f->bytes_.data(), stbtt_GetFontOffsetForIndex(f->bytes_.data(), 0))) {
        Log::Warning(std::string("UI font not found: ") + kFontFile);
        failedFrom = root;
        return nullptr;
    }
    font = std::move(f);
    loadedFrom = root;
    return font.get();
}

// The header holds this as void*, so it must be cast back to its real type before it is deleted.
Font::~Font() { delete static_cast<stbtt_fontinfo*>(info_); }

// Heights that round alike share an atlas: 15.6 and 16.3 both use 16, and 2 is raised to 4. The
// atlases sit behind unique_ptr, so their addresses survive growth of the map.
FontAtlas* Font::AtlasFor(float pixelHeight) {
    int px = std::max(4, static_cast<int>(std::lround(pixelHeight)));
    auto& slot = atlases_[px];
    if (slot) return slot.get();
    slot = std::make_unique<FontAtlas>();
    auto* info = static_cast<stbtt_fontinfo*>(info_);
    slot->info_ = info;
    // Converts font units to pixels so that ascent minus descent equals px. With ascent 1900,
    // descent -500 and px 24 the scale is 0.01, giving 19 and -5.
    slot->scale_ = stbtt_ScaleForPixelHeight(info, static_cast<float>(px));
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    slot->ascent = ascent * slot->scale_;
    slot->descent = descent * slot->scale_;
    slot->lineGap = gap * slot->scale_;
    slot->px_ = px;
    slot->NewTexture(kFirstAtlasSize);
    return slot.get();
}

void FontAtlas::NewTexture(int size) {
    // A fresh texture rather than a resize: quads already built this frame keep the old one
    // (and their texture coordinates into it) alive until the renderer has drawn them.
    texture = std::make_shared<Texture2D>(size, size, Color(1, 1, 1, 0));
    texture->name = "UiFontAtlas" + std::to_string(px_);
    texture->filterMode = FilterMode::Bilinear;
    size_ = size;
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    // The cached coordinates point into the previous texture, so every glyph must be rasterised
    // again in the new one.
    glyphs_.clear();
}

// Looks the glyph up or rasterises it on first use, caching blanks too. Adding a glyph can grow
// the atlas, which replaces the texture and clears the cache: references and coordinates from
// earlier calls then no longer belong to the current texture.
const Glyph& FontAtlas::Get(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    auto* info = static_cast<const stbtt_fontinfo*>(info_);
    Glyph g;
    int advance, lsb;
    stbtt_GetCodepointHMetrics(info, static_cast<int>(cp), &advance, &lsb);
    g.advance = advance * scale_;
    int ix0, iy0, ix1, iy1;
    stbtt_GetCodepointBitmapBox(info, static_cast<int>(cp), scale_, scale_, &ix0, &iy0, &ix1, &iy1);
    int w = ix1 - ix0, h = iy1 - iy0;
    // Once the atlas is full, a new glyph is still cached with its advance but with inAtlas false,
    // so the text keeps its spacing.
    if (w > 0 && h > 0 && !full_) {
        // Shelf packing with a one-pixel gutter so bilinear sampling never bleeds.
        if (penX_ + w + 1 > size_) {
            // Starts a new shelf above the tallest glyph of this one. In a 256 atlas, a glyph 10
            // wide at pen 250 would need 261 and so moves on.
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (penY_ + h + 1 > size_ || w + 2 > size_) {
            if (size_ < kLargestAtlasSize) {
                NewTexture(size_ * 2);  // the glyphs drawn so far come back on demand
                // The recursion ends because each round doubles the size until the largest, where
                // full_ is set instead.
                return Get(cp);
            }
            full_ = true;
            Log::Warning("UI font atlas is full; some characters are not drawn");
        } else {
            std::vector<unsigned char> bitmap(static_cast<size_t>(w * h));
            stbtt_MakeCodepointBitmap(info, bitmap.data(), w, h, w, scale_, scale_, static_cast<int>(cp));
            Color32* px = texture->data();
            // stb writes rows top first; the texture keeps row 0 at the bottom.
            for (int r = 0; r < h; ++r) {
                // The bitmap's top row goes to the highest texture row: with h 10, r 0 lands at
                // penY_ + 9.
                Color32* row = px + static_cast<size_t>(penY_ + (h - 1 - r)) * static_cast<size_t>(size_) + penX_;
                // Coverage goes into alpha over constant white, matching the clear white fill, so
                // filtering at the edges does not darken the colour.
                for (int c = 0; c < w; ++c) row[c] = Color32(255, 255, 255, bitmap[static_cast<size_t>(r * w + c)]);
            }
            texture->Apply();
            float inv = 1.0f / static_cast<float>(size_);
            g.uv = {penX_ * inv, penY_ * inv, w * inv, h * inv};
            g.x0 = static_cast<float>(ix0);
            g.x1 = static_cast<float>(ix1);
            // Negating also swaps the ends: a box from -12 to 3 in stb's direction becomes y0 -3
            // and y1 12.
            g.y0 = static_cast<float>(-iy1);  // stb's y grows downward
            g.y1 = static_cast<float>(-iy0);
            g.inAtlas = true;
            penX_ += w + 1;
            rowHeight_ = std::max(rowHeight_, h);
        }
    }
    return glyphs_.emplace(cp, g).first->second;
}

float FontAtlas::Kerning(uint32_t a, uint32_t b) const {
    auto* info = static_cast<const stbtt_fontinfo*>(info_);
    return stbtt_GetCodepointKernAdvance(info, static_cast<int>(a), static_cast<int>(b)) * scale_;
}

namespace {

// Measures the half-open range [from, to), adding kerning only between neighbours inside it. It
// goes through Get, so measuring text can itself rasterise glyphs and grow the atlas.
float RunWidth(FontAtlas& atlas, const std::vector<uint32_t>& s, size_t from, size_t to) {
    float w = 0;
    for (size_t i = from; i < to; ++i) {
        w += atlas.Get(s[i]).advance;
        if (i + 1 < to) w += atlas.Kerning(s[i], s[i + 1]);
    }
    return w;
}

}  // namespace

// Handles one paragraph per pass. The loop also runs when start equals the size, so empty text
// gives one empty line and a trailing newline adds one.
std::vector<TextLine> LayoutLines(FontAtlas& atlas, const std::vector<uint32_t>& text, float maxWidth) {
    std::vector<TextLine> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::find(text.begin() + static_cast<long>(start), text.end(), uint32_t('\n')) - text.begin();
        // One paragraph: greedy word wrap.
        size_t lineStart = start;
        size_t i = start;
        while (true) {
            size_t wordEnd = i;
            while (wordEnd < end && text[wordEnd] != ' ') ++wordEnd;
            // Measures from the line's start through the new word. The test i > lineStart keeps
            // the first word on its line however wide it is, so no empty line is pushed before it.
            bool overflow = maxWidth > 0 && i > lineStart && RunWidth(atlas, text, lineStart, wordEnd) > maxWidth;
            if (overflow) {
                // That space goes to neither line. If "aa bb cc" overflows at "cc", i is 6 and cut
                // is 5: "aa bb" is pushed and the next line starts at 6.
                size_t cut = i - 1;  // the space before this word
                lines.push_back({std::vector<uint32_t>(text.begin() + static_cast<long>(lineStart),
                                                       text.begin() + static_cast<long>(cut)),
                                 RunWidth(atlas, text, lineStart, cut)});
                lineStart = i;
            }
            if (wordEnd >= end) break;
            i = wordEnd + 1;
        }
        // The rest of the paragraph after the last break, which is the whole of it when nothing
        // wrapped.
        lines.push_back(
            {std::vector<uint32_t>(text.begin() + static_cast<long>(lineStart), text.begin() + static_cast<long>(end)),
             RunWidth(atlas, text, lineStart, end)});
        start = end + 1;
    }
    return lines;
}

}  // namespace gloop::ui_detail
