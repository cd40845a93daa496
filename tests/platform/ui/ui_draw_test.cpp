// The quad list handed to the renderer: order, fills, sprites and text.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/detail/font.h"
#include "platform/ui/ui_draw.h"
#include "ui_fixture.h"

namespace gloop::test {
namespace {

// Builds small widget trees, calls BuildUiDrawList and compares the resulting quads with positions
// worked out by hand; no renderer is involved. Rects are in screen pixels with y pointing up, so a
// 400 x 40 widget at the centre of the 720 x 1280 screen starts at (160, 620). Several tests
// change a widget and build into the same list again, which works only because each build replaces
// the old quads. The text tests also go below the draw list, to UTF-8 decoding, the glyph atlas
// and line breaking.
class UiDraw : public UiTest {};

TEST_F(UiDraw, QuadsComeBackToFrontAcrossCanvases) {
    GameObject* top = GameObject::Create("Top");
    // This canvas gets its image before the other widgets exist, yet blue must come last:
    // sortOrder decides between canvases. Within one canvas a parent comes first, then its child,
    // then the next sibling.
    top->AddComponent<UiCanvas>()->sortOrder = 1;
    GameObject* topImg = GameObject::Create("TopImg");
    topImg->transform()->SetParent(top->transform(), false);
    topImg->AddComponent<UiRect>();
    topImg->AddComponent<Image>()->color = Color::blue();

    GameObject* parent = Widget("Parent", nullptr, {0, 0}, {100, 100});
    parent->AddComponent<Image>()->color = Color::red();
    Widget("Child", parent, {0, 0}, {50, 50})->AddComponent<Image>()->color = Color::green();
    Widget("Sibling", nullptr, {0, 0}, {10, 10})->AddComponent<Image>()->color = Color::white();

    UiDrawList list;
    BuildUiDrawList(list);
    ASSERT_EQ(list.quads.size(), 4u);
    EXPECT_EQ(list.quads[0].color, Color::red());
    EXPECT_EQ(list.quads[1].color, Color::green());
    EXPECT_EQ(list.quads[2].color, Color::white());
    EXPECT_EQ(list.quads[3].color, Color::blue());
    // An image without a sprite is a plain coloured quad with no texture.
    EXPECT_EQ(list.quads[0].texture, nullptr);
}

TEST_F(UiDraw, FilledImagesCutRectAndTextureTogether) {
    auto tex = std::make_shared<Texture2D>(200, 100);
    auto sprite = Sprite::Create(tex, {100, 0, 100, 100});  // the right half of the texture
    GameObject* bar = Widget("Bar", nullptr, {0, 0}, {400, 40});
    Image* img = bar->AddComponent<Image>();
    img->sprite = sprite;
    img->type = Image::Type::Filled;
    img->SetFillAmount(0.25f);

    struct Case {
        Image::FillMethod method;
        int origin;
        Rect rect;
        Rect uv;
    };
    // A fill of 0.25 keeps 100 of the 400 units. The sprite covers u from 0.5 to 1, so the kept
    // part is 0.5 * 0.25 = 0.125 wide in the texture. Origin 0 keeps the left or lower end; origin
    // 1 keeps the other, which moves x to 160 + 300 = 460 and u to 0.5 + 0.375 = 0.875.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, {160, 620, 100, 40}, {0.5f, 0, 0.125f, 1}},
        {Image::FillMethod::Horizontal, 1, {460, 620, 100, 40}, {0.875f, 0, 0.125f, 1}},
        {Image::FillMethod::Vertical, 0, {160, 620, 400, 10}, {0.5f, 0, 0.5f, 0.25f}},
        {Image::FillMethod::Vertical, 1, {160, 650, 400, 10}, {0.5f, 0.75f, 0.5f, 0.25f}},
    };
    UiDrawList list;
    for (const auto& c : cases) {
        // Gives each pair of method and origin its own number in a failure message.
        SCOPED_TRACE(static_cast<int>(c.method) * 2 + c.origin);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        BuildUiDrawList(list);
        ASSERT_EQ(list.quads.size(), 1u);
        const UiQuad& q = list.quads[0];
        EXPECT_EQ(q.texture, tex);
        EXPECT_NEAR(q.rect.x, c.rect.x, 1e-3f);
        EXPECT_NEAR(q.rect.y, c.rect.y, 1e-3f);
        EXPECT_NEAR(q.rect.width, c.rect.width, 1e-3f);
        EXPECT_NEAR(q.rect.height, c.rect.height, 1e-3f);
        EXPECT_NEAR(q.uv.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(q.uv.y, c.uv.y, 1e-5f);
        EXPECT_NEAR(q.uv.width, c.uv.width, 1e-5f);
        EXPECT_NEAR(q.uv.height, c.uv.height, 1e-5f);
    }
    img->SetFillAmount(3);  // clamped
    EXPECT_EQ(img->fillAmount(), 1);
    // An empty fill must give no quad at all, not one of zero width.
    img->SetFillAmount(0);
    BuildUiDrawList(list);
    EXPECT_TRUE(list.quads.empty());
}

TEST_F(UiDraw, SlicedImagesKeepTheirCornersAndStretchTheMiddle) {
    auto tex = std::make_shared<Texture2D>(64, 32);
    GameObject* go = Widget("Panel", nullptr, {0, 0}, {300, 100});
    Image* img = go->AddComponent<Image>();
    img->sprite = Sprite::Create(tex, {0, 0, 64, 32});
    img->type = Image::Type::Sliced;
    img->sliceBorder = 10;
    UiDrawList list;
    BuildUiDrawList(list);
    // The pieces run row by row from the lower left, so index 4 is the middle: 300 - 2 * 10 = 280
    // wide and 100 - 2 * 10 = 80 high. Borders keep their 10 units on screen and 10 texels in the
    // sprite.
    ASSERT_EQ(list.quads.size(), 9u);
    const UiQuad& corner = list.quads[0];  // lower left
    EXPECT_FLOAT_EQ(corner.rect.x, 210);
    EXPECT_FLOAT_EQ(corner.rect.width, 10);
    EXPECT_FLOAT_EQ(corner.rect.height, 10);
    EXPECT_FLOAT_EQ(corner.uv.width, 10.0f / 64);
    EXPECT_FLOAT_EQ(corner.uv.height, 10.0f / 32);
    const UiQuad& middle = list.quads[4];
    EXPECT_FLOAT_EQ(middle.rect.width, 280);
    EXPECT_FLOAT_EQ(middle.rect.height, 80);
    EXPECT_FLOAT_EQ(middle.uv.x, 10.0f / 64);
    EXPECT_FLOAT_EQ(middle.uv.width, 44.0f / 64);
    float area = 0;
    for (const auto& q : list.quads) area += q.rect.width * q.rect.height;
    EXPECT_FLOAT_EQ(area, 300 * 100) << "the nine pieces tile the rect";

    // Each border shrinks to 12 / 2 = 6, which leaves nothing for the middle column: two columns
    // of three rows remain.
    go->GetComponent<UiRect>()->SetSize(12, 100);  // narrower than two borders: corners shrink
    BuildUiDrawList(list);
    ASSERT_EQ(list.quads.size(), 6u) << "the empty middle column is dropped";
    EXPECT_FLOAT_EQ(list.quads[0].rect.width, 6);
}

// Crisp text: glyphs are rasterised at the size they cover on this screen, so every glyph
// quad spans exactly as many pixels as it has texels and starts on a whole pixel.
TEST_F(UiDraw, TextGlyphsMapOneTexelToOnePixelAtEveryScale) {
    GameObject* go = Widget("Caption", nullptr, {0, 0}, {600, 100});
    auto* label = go->AddComponent<Label>();
    label->text = "Gloop 100";
    label->fontSize = 40;
    float heightAt[2] = {0, 0};
    const int widths[] = {720, 1440};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(widths[k]);
        // Multiplying before dividing keeps the integer maths exact: 720 gives 1280 and 1440 gives
        // 2560, so the canvas scale is 1 and then 2.
        Engine::SetScreenSize(widths[k], widths[k] * 16 / 9);
        UiDrawList list;
        BuildUiDrawList(list);
        ASSERT_EQ(list.quads.size(), 8u) << "one quad per visible character, none for the blank";
        auto atlas = list.quads[0].texture;
        ASSERT_NE(atlas, nullptr);
        for (const auto& q : list.quads) {
            EXPECT_EQ(q.texture, atlas);
            // The uv width times the atlas width is the glyph's width in texels, which must equal
            // its width in pixels.
            EXPECT_FLOAT_EQ(q.rect.width, q.uv.width * atlas->width());
            EXPECT_FLOAT_EQ(q.rect.height, q.uv.height * atlas->height());
            EXPECT_EQ(q.rect.x, std::round(q.rect.x));
            EXPECT_EQ(q.rect.y, std::round(q.rect.y));
        }
        heightAt[k] = list.quads[0].rect.height;  // the "G"
        // The text is centred in its rect.
        float left = list.quads.front().rect.x, right = list.quads.back().rect.x + list.quads.back().rect.width;
        // Measured on the outer glyph quads, which need not fill the full advance of their
        // characters, hence a tolerance of 3 pixels that doubles with the screen.
        EXPECT_NEAR((left + right) / 2, widths[k] / 2.0f, 3.0f * widths[k] / 720);
    }
    // Glyph bitmaps are whole texels high, so the ratio can miss 2 by a little.
    EXPECT_NEAR(heightAt[1] / heightAt[0], 2.0f, 0.1f);
}

TEST_F(UiDraw, LabelAlphaAndColourTintTheGlyphs) {
    GameObject* go = Widget("Caption", nullptr, {0, 0}, {600, 100});
    auto* label = go->AddComponent<Label>();
    label->text = "ok";
    label->color = {0.2f, 0.4f, 0.6f, 0.5f};
    UiDrawList list;
    BuildUiDrawList(list);
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].color, label->color);
    // A changed text or a narrower rect is laid out again, not drawn from the last layout.
    label->SetText("okay then");
    BuildUiDrawList(list);
    ASSERT_EQ(list.quads.size(), 8u);
    float oneLineY = list.quads[0].rect.y;
    // Only the rect changes here, not the text, so a layout remembered by text alone would wrongly
    // stay on one line.
    go->GetComponent<UiRect>()->SetSize(90, 100);
    BuildUiDrawList(list);
    ASSERT_EQ(list.quads.size(), 8u);
    EXPECT_GT(list.quads[0].rect.y, oneLineY) << "two lines: the first sits higher";
    EXPECT_LT(list.quads[7].rect.y, oneLineY);
    // Fully transparent text gives no quads.
    label->SetAlpha(0);
    BuildUiDrawList(list);
    EXPECT_TRUE(list.quads.empty());
}

TEST(UiText, Utf8DecodingReplacesMalformedBytes) {
    struct Case {
        const char* name;
        std::string in;
        std::vector<uint32_t> out;
    };
    // Each byte that cannot be part of a valid sequence becomes one U+FFFD and decoding goes on at
    // the next byte, so a sequence cut after two bytes gives two. The overlong pair would
    // otherwise decode to "/", and the surrogate to U+D800, which UTF-8 does not allow.
    const Case cases[] = {
        {"ascii", "Hi", {'H', 'i'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"cut short at the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        {"stray continuation", "\x80z", {0xFFFD, 'z'}},
        {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui_detail::DecodeUtf8(c.in), c.out);
    }
}

// Large text fills the first atlas quickly: it grows, and every glyph gets its own texels.
TEST_F(UiDraw, GlyphAtlasGrowsAndNeverOverlapsGlyphs) {
    ui_detail::FontAtlas* atlas = ui_detail::Font::Default()->AtlasFor(120);
    // Read before any glyph is requested here, to compare with the width after growth.
    const int firstSize = atlas->texture->width();
    std::vector<Rect> boxes;
    // The first pass only makes the atlas grow. Growth changes the texture size and with it the uv
    // of glyphs already placed, so boxes collected during this pass could not be compared with
    // later ones.
    for (uint32_t c = '!'; c <= '~'; ++c) atlas->Get(c);
    for (uint32_t c = '!'; c <= '~'; ++c) {  // read back after the last growth
        const ui_detail::Glyph& g = atlas->Get(c);
        ASSERT_TRUE(g.inAtlas) << char(c);
        // Turns the uv back into texels using the final texture size.
        boxes.push_back({g.uv.x * atlas->texture->width(), g.uv.y * atlas->texture->height(),
                         g.uv.width * atlas->texture->width(), g.uv.height * atlas->texture->height()});
    }
    EXPECT_GT(atlas->texture->width(), firstSize);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rect& a = boxes[i];
        EXPECT_GE(a.x, 0);
        EXPECT_LE(a.x + a.width, atlas->texture->width());
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Rect& b = boxes[j];
            // Two boxes are apart if a gap separates them on either axis; sharing an edge is
            // allowed.
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << char('!' + i) << " overlaps " << char('!' + j);
        }
    }
}

TEST_F(UiDraw, LinesBreakAtSpacesAndNewlines) {
    ui_detail::Font* font = ui_detail::Font::Default();
    ASSERT_NE(font, nullptr);
    ui_detail::FontAtlas* atlas = font->AtlasFor(20);
    auto text = ui_detail::DecodeUtf8("one two three\nfour supercalifragilistic");
    // A width of 0 turns wrapping off, so this measures the phrase on one line. One unit more than
    // that fits "one two" but not "three" after it.
    float oneTwo = ui_detail::LayoutLines(*atlas, ui_detail::DecodeUtf8("one two"), 0)[0].width;
    auto lines = ui_detail::LayoutLines(*atlas, text, oneTwo + 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].chars, ui_detail::DecodeUtf8("one two"));
    EXPECT_EQ(lines[1].chars, ui_detail::DecodeUtf8("three"));
    EXPECT_EQ(lines[2].chars, ui_detail::DecodeUtf8("four"));
    EXPECT_EQ(lines[3].chars, ui_detail::DecodeUtf8("supercalifragilistic")) << "a long word stays whole";
    // Leaves out the last line, whose single word is wider than the limit.
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_LE(lines[i].width, oneTwo + 1);
    // The newline still splits the text, hence two lines and not one.
    EXPECT_EQ(ui_detail::LayoutLines(*atlas, text, 0).size(), 2u) << "no wrapping without a width";
}

}  // namespace
}  // namespace gloop::test
