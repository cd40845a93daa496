// Anchored layout on screens of different shapes.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace gloop::test {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

struct AspectCase {
    const char* name;
    int width, height;
    float match;
    float scale;  // expected pixels per reference unit
    bool expand = false;
};

class UiLayout : public UiTest {};

// One layout, several phones: a corner badge pinned to the top right, a bar stretched over the
// bottom edge and a centred panel whose scaled child shrinks with it.
TEST_F(UiLayout, AnchorsKeepWidgetsOnTheirEdgesAtEveryAspect) {
    const AspectCase cases[] = {
        {"reference 9:16", 720, 1280, 0.0f, 1.0f},
        {"tall 9:20 matched by width", 1080, 2400, 0.0f, 1.5f},
        {"tall 9:20 matched by height", 1080, 2400, 1.0f, 2400.0f / 1280.0f},
        {"wide 4:3 halfway", 1536, 2048, 0.5f, std::sqrt((1536.0f / 720) * (2048.0f / 1280))},
        // Expanding keeps the whole reference on screen: the smaller scale wins either way.
        {"tall 9:20 expanded", 1080, 2400, 1.0f, 1.5f, true},
        {"sideways 16:9 expanded", 1280, 720, 0.0f, 720.0f / 1280.0f, true},
    };
    GameObject* badge = Widget("Badge", nullptr, {-10, -20}, {100, 50});
    auto* br = badge->GetComponent<UiRect>();
    br->anchorMin = br->anchorMax = br->pivot = {1, 1};

    GameObject* bar = Widget("Bar", nullptr, {0, 0}, {0, 120});
    auto* barRect = bar->GetComponent<UiRect>();
    barRect->anchorMin = {0, 0};
    barRect->anchorMax = {1, 0};
    barRect->pivot = {0.5f, 0};

    GameObject* panel = Widget("Panel", nullptr, {0, 0}, {400, 300});
    panel->transform()->localScale = {0.5f, 0.5f, 1};
    GameObject* inner = Widget("Inner", panel, {100, 0}, {100, 100});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SetScreenSize(c.width, c.height);
        canvas->matchWidthOrHeight = c.match;
        canvas->expand = c.expand;
        float s = c.scale;
        ASSERT_NEAR(canvas->scaleFactor(), s, 1e-4f);
        float cw = c.width / s, ch = c.height / s;  // canvas size in reference units

        Rect r;
        ASSERT_TRUE(UiScreenRect(badge, r));
        ExpectRect(r, (cw - 10 - 100) * s, (ch - 20 - 50) * s, 100 * s, 50 * s);
        ASSERT_TRUE(UiScreenRect(bar, r));
        ExpectRect(r, 0, 0, static_cast<float>(c.width), 120 * s);
        ASSERT_TRUE(UiScreenRect(panel, r));
        ExpectRect(r, (cw / 2 - 100) * s, (ch / 2 - 75) * s, 200 * s, 150 * s);
        // The child is laid out in the panel's unscaled frame, then shrinks with it about the
        // panel's centre: offset 100 becomes 50, size 100 becomes 50.
        ASSERT_TRUE(UiScreenRect(inner, r));
        ExpectRect(r, (cw / 2 + 50 - 25) * s, (ch / 2 - 25) * s, 50 * s, 50 * s);
    }
}

TEST_F(UiLayout, TapCenterNeedsAShownWidgetUnderACanvas) {
    GameObject* w = Widget("W", nullptr, {100, -200}, {80, 40});
    Vector2 c;
    ASSERT_TRUE(TapCenterOf(w, c));
    EXPECT_NEAR(c.x, 360 + 100, 0.01f);
    EXPECT_NEAR(c.y, 640 - 200, 0.01f);

    w->SetActive(false);
    EXPECT_FALSE(TapCenterOf(w, c));
    GameObject* loose = GameObject::Create("NotUi");
    EXPECT_FALSE(TapCenterOf(loose, c));
    EXPECT_FALSE(TapCenterOf(nullptr, c));
}

}  // namespace
}  // namespace gloop::test
