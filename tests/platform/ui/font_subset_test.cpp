// The shipped font is a subset: every text the scenes and records can show must still have
// its glyphs, and kerning must survive the cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>
// The widgets keep their rasteriser private; the test reads the font file with its own copy.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "common/engine_fixture.h"
#include "platform/ui/detail/font.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every "text" value (labels) and every string of a caption-like field in a JSON tree.
void CollectTexts(const json& j, std::set<uint32_t>& cps, const std::string& key = "") {
    if (j.is_string() && (key == "text" || key == "caption" || key == "title" || key == "message"))
        for (uint32_t cp : ui_detail::DecodeUtf8(j.get<std::string>())) cps.insert(cp);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) CollectTexts(it.value(), cps, it.key());
    if (j.is_array())
        for (const json& e : j) CollectTexts(e, cps, key);
}

TEST(FontSubset, EveryTextInTheAssetsHasItsGlyphsAndKerningSurvives) {
    const fs::path assets = test::AssetsRoot();
    auto bytes = ReadFile(assets / "Fonts" / "DejaVuSans.ttf");
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_LT(bytes.size(), 200u * 1024u) << "the subset, not the whole font";
    stbtt_fontinfo font;
    ASSERT_TRUE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)));

    std::set<uint32_t> used;
    // Texts the code itself puts on labels.
    for (const char* s : {"Loading...", "0123456789", "+-%:,.!?'\"()", "Nothing was changed."})
        for (uint32_t cp : ui_detail::DecodeUtf8(s)) used.insert(cp);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        if (entry.path().extension() != ".json") continue;
        auto text = ReadFile(entry.path());
        json j = json::parse(text.begin(), text.end(), nullptr, false);
        if (j.is_discarded()) continue;
        CollectTexts(j, used);
        ++files;
    }
    EXPECT_GT(files, 10u);
    for (uint32_t cp : used) {
        if (cp < 0x20) continue;  // line breaks and tabs are layout, not glyphs
        EXPECT_NE(stbtt_FindGlyphIndex(&font, static_cast<int>(cp)), 0) << "no glyph for U+" << std::hex << cp;
    }
    for (int cp : {0xE9, 0x2026, 0x2014, 0x20AC, 0x142})
        EXPECT_NE(stbtt_FindGlyphIndex(&font, cp), 0) << "U+" << std::hex << cp;
    // A pair every Latin font kerns, and an accented letter built from parts.
    EXPECT_LT(stbtt_GetCodepointKernAdvance(&font, 'A', 'V'), 0);
    int x0, y0, x1, y1;
    EXPECT_TRUE(stbtt_GetCodepointBox(&font, 0xC5, &x0, &y0, &x1, &y1)) << "composite glyph (A ring) has an outline";
    EXPECT_GT(y1, 1400) << "the ring sits above the A";
}

}  // namespace
}  // namespace gloop
