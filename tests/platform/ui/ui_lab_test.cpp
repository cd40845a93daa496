// The widget lab scene: loads cleanly, and its buttons, grid and scroll view work together.
#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui_draw.h"
#include "ui_fixture.h"
#include "util/register.h"
#include "util/ui_components.h"

namespace gloop::test {
namespace {

// Loads the real UiLab scene in place of the fixture's canvas and uses it as a player would,
// finding widgets by path and tapping their centres. Most results are read from the toasts that
// button clicks put under /Canvas/Toasts. SetUp must register the component types before loading,
// since the scene is built from them.
class UiLab : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The scene brings its own object at /Canvas, and a second one would make path lookups
        // ambiguous. canvasObject and canvas are dangling from here on, so tests in this class
        // must not call Widget with a null parent.
        DestroyImmediate(canvasObject);
        RegisterPlatformComponents();
        RegisterUtilComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("UiLab"));
        Engine::Frames(2);
    }
    // A missing container gives -1, which keeps it apart from an existing but empty one.
    static int ToastCount() {
        GameObject* toasts = FindByPath("/Canvas/Toasts");
        return toasts ? toasts->transform()->childCount() : -1;
    }
};

TEST_F(UiLab, LoadsWithoutWarningsAndLaysTheCatalogueOut) {
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    EXPECT_TRUE(Log::Errors().empty());
    // 12 cells, 3 per row, 200 units apart: the grid laid them out and switched itself off.
    GameObject* cell4 = FindByPath("/Canvas/Catalogue/Content/Cell4");
    ASSERT_NE(cell4, nullptr);
    // Cells count from zero: 4 / 3 is row 1 and 4 % 3 is column 1, one step right and one step
    // down.
    EXPECT_EQ(cell4->transform()->localPosition.x, 200);
    EXPECT_EQ(cell4->transform()->localPosition.y, -200);
    EXPECT_FALSE(FindByPath("/Canvas/Catalogue/Content")->GetComponent<UiGrid>()->enabled());
    auto* fill = FindByPath("/Canvas/Progress/Fill")->GetComponent<Image>();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.65f);
    ASSERT_NE(fill->sprite, nullptr);
    EXPECT_EQ(fill->sprite->texture->width(), 256);
}

TEST_F(UiLab, ButtonsMakeToastsThatFadeAway) {
    EXPECT_EQ(ToastCount(), 0);
    Tap(Center(FindByPath("/Canvas/LockedButton")));
    EXPECT_EQ(ToastCount(), 0) << "the locked button is not interactable";
    Tap(Center(FindByPath("/Canvas/ToastButton")));
    ASSERT_EQ(ToastCount(), 1);
    GameObject* toast = FindByPath("/Canvas/Toasts")->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(toast->GetComponent<Label>()->text, "Hello from Gloop!");
    EXPECT_TRUE(toast->activeInHierarchy());
    Engine::Frames(60);
    EXPECT_NEAR(toast->GetComponent<Label>()->alpha(), 0.5f, 0.02f);  // fades over 2 s
    // 60 + 62 = 122 frames, just past the 120 that two seconds take.
    Engine::Frames(62);
    EXPECT_EQ(ToastCount(), 0);
}

TEST_F(UiLab, CatalogueScrollsAndItsCellsStillTap) {
    GameObject* content = FindByPath("/Canvas/Catalogue/Content");
    float y0 = content->transform()->localPosition.y;
    // Drag up by 150 pixels across the catalogue, then let it coast to rest.
    Engine::Frame(Pointer(true, true, false, {360, 900}));
    for (int i = 1; i <= 5; ++i) Engine::Frame(Pointer(false, true, false, {360, 900 + 30.0f * i}));
    Engine::Frame(Pointer(false, false, true, {360, 1050}));
    // Four seconds let the coasting end, so the cell does not move between finding its centre and
    // tapping it.
    Engine::Frames(240);
    float y1 = content->transform()->localPosition.y;
    // The drag alone moves 5 * 30 = 150, so going strictly beyond that proves that the content
    // coasted after release.
    EXPECT_GT(y1, y0 + 150);
    EXPECT_LE(y1, y0 + 260 + 0.01f) << "800 units of cells in a 560-unit view scroll at most 260";
    EXPECT_EQ(ToastCount(), 0) << "the drag was not a tap";

    // Cell10 is in the fourth row, out of view before the scroll, so this tap also checks that hit
    // positions follow the content.
    Tap(Center(FindByPath("/Canvas/Catalogue/Content/Cell10")));
    ASSERT_EQ(ToastCount(), 1);
    EXPECT_EQ(FindByPath("/Canvas/Toasts")->transform()->GetChild(0)->gameObject()->GetComponent<Label>()->text,
              "Slime 11 picked");
}

}  // namespace
}  // namespace gloop::test
