// Grid layout, scrolling, alpha tweens and fade groups.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/time.h"
#include "platform/ui/ui_draw.h"
#include "ui_fixture.h"

namespace gloop::test {
namespace {

// Base fixture for the widget tests. Each test builds its widgets by hand, sets component fields
// directly and advances the engine frame by frame, so expected positions and alphas follow from
// frame counts at 60 frames a second. Where a test does not run a frame before checking, the
// effect has to be immediate.
class UiWidgets : public UiTest {
protected:
    // Every cell starts at the origin, so a cell found anywhere else was moved there by a layout.
    // The size leaves gaps in a 100-unit grid but plays no part in the expected positions.
    std::vector<GameObject*> Cells(GameObject* parent, int n, Vector2 size = {90, 90}) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) out.push_back(Widget("Cell" + std::to_string(i), parent, {0, 0}, size));
        return out;
    }
    static Vector2 Pos(const GameObject* go) {
        return {go->transform()->localPosition.x, go->transform()->localPosition.y};
    }
};

// Layout must happen inside SetEnabled(true), because no frame runs between that call and the
// checks. Lines wrap after maxPerLine cells, and 0 means no wrapping. Rows go down, so y is
// negative.
TEST_F(UiWidgets, GridPlacesActiveChildrenByArrangement) {
    struct Case {
        const char* name;
        UiGrid::Arrangement arrangement;
        int maxPerLine;
        std::vector<Vector2> expected;  // in cells (x cellWidth, y cellHeight), for the active cells
    };
    // Five entries for six cells, since the inactive one is skipped. In the vertical case the
    // third active cell starts a new column: {1, 0} becomes position (100, 0), and the fourth sits
    // under it at (100, -50).
    const Case cases[] = {
        {"horizontal, 3 per row", UiGrid::Arrangement::Horizontal, 3, {{0, 0}, {1, 0}, {2, 0}, {0, -1}, {1, -1}}},
        {"vertical, 2 per column", UiGrid::Arrangement::Vertical, 2, {{0, 0}, {0, -1}, {1, 0}, {1, -1}, {2, 0}}},
        {"horizontal, one line", UiGrid::Arrangement::Horizontal, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = Widget("Grid", nullptr, {0, 0}, {0, 0});
        auto cells = Cells(g, 6);
        cells[2]->SetActive(false);  // takes no cell, keeps its old place
        cells[2]->transform()->localPosition = {7, 7, 0};
        auto* grid = g->AddComponent<UiGrid>();
        // Switched off while the fields are filled in, so that the layout under test sees all four
        // settings together.
        grid->SetEnabled(false);
        grid->arrangement = c.arrangement;
        grid->maxPerLine = c.maxPerLine;
        grid->cellWidth = 100;
        grid->cellHeight = 50;
        grid->SetEnabled(true);
        int k = 0;
        // Two counters: i walks all six cells, while k advances only for active ones and so picks
        // the matching expected place.
        for (int i = 0; i < 6; ++i) {
            if (i == 2) continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(Pos(cells[static_cast<size_t>(i)]),
                      Vector2(c.expected[static_cast<size_t>(k)].x * 100, c.expected[static_cast<size_t>(k)].y * 50));
            ++k;
        }
        EXPECT_EQ(Pos(cells[2]), Vector2(7, 7));
        DestroyImmediate(g);
    }
}

// CellSnap works from where each child already is, not from its order. Each axis is divided by the
// cell size, rounded to the nearest whole number and multiplied back.
TEST_F(UiWidgets, CellSnapRoundsEachChildToTheNearestCell) {
    GameObject* g = Widget("Grid", nullptr, {0, 0}, {0, 0});
    auto cells = Cells(g, 3);
    auto* grid = g->AddComponent<UiGrid>();
    grid->SetEnabled(false);
    // The values sit just either side of the halfway points: 149 / 100 = 1.49 gives column 1, 151
    // gives column 2, -26 / 50 = -0.52 gives row -1 and 24 / 50 = 0.48 gives row 0.
    cells[0]->transform()->localPosition = {149, -26, 0};
    cells[1]->transform()->localPosition = {151, 24, 0};
    cells[2]->transform()->localPosition = {-60, 80, 0};
    grid->arrangement = UiGrid::Arrangement::CellSnap;
    grid->cellWidth = 100;
    grid->cellHeight = 50;
    grid->SetEnabled(true);
    EXPECT_EQ(Pos(cells[0]), Vector2(100, -50));
    EXPECT_EQ(Pos(cells[1]), Vector2(200, 0));
    EXPECT_EQ(Pos(cells[2]), Vector2(-100, 100));
}

// The loaders add cells and then enable the grid to have them laid out.
TEST_F(UiWidgets, GridLaysOutAgainEachTimeItIsEnabled) {
    // Here the grid stays enabled after being added, so its first layout comes from running frames
    // rather than from SetEnabled.
    GameObject* g = Widget("Grid", nullptr, {0, 0}, {0, 0});
    auto first = Cells(g, 2);
    auto* grid = g->AddComponent<UiGrid>();
    grid->cellWidth = 100;
    grid->maxPerLine = 2;
    Engine::Frames(2);
    EXPECT_FALSE(grid->enabled()) << "the grid turns itself off once laid out";
    EXPECT_EQ(Pos(first[1]), Vector2(100, 0));

    auto more = Cells(g, 2);  // new cells sit at the origin until the next layout
    Engine::Frames(1);
    EXPECT_EQ(Pos(more[1]), Vector2(0, 0));
    // Hiding the first cell moves the others up one place: first[1] takes slot 0, more[0] slot 1,
    // and more[1] wraps to the second row because a line holds two.
    first[0]->SetActive(false);
    grid->SetEnabled(true);
    EXPECT_EQ(Pos(first[1]), Vector2(0, 0));
    EXPECT_EQ(Pos(more[0]), Vector2(100, 0));
    EXPECT_EQ(Pos(more[1]), Vector2(0, -grid->cellHeight));
}

// A 400 x 400 view over a column of ten 100-unit cells (1000 units of content).
class UiScroll : public UiWidgets {
protected:
    void SetUp() override {
        UiWidgets::SetUp();
        view = Widget("View", nullptr, {0, 0}, {400, 400});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollView>();
        // The content's own rect is only 100 high. The scroll range has to come from the cells
        // under it, which reach down 1000 units.
        content = Widget("Content", view, {0, 0}, {400, 100});
        auto* rt = content->GetComponent<UiRect>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};  // hangs from the view's top edge
        for (int i = 0; i < 10; ++i) {
            GameObject* cell = Widget("Cell" + std::to_string(i), content, {0, -100.0f * i}, {100, 100});
            auto* cr = cell->GetComponent<UiRect>();
            cr->anchorMin = cr->anchorMax = cr->pivot = {0.5f, 1};
            cell->AddComponent<Image>();
            cells.push_back(cell->AddComponent<Button>());
            cells.back()->AddOnClick([this] { ++clicks; });
        }
        Engine::Frames(1);
    }
    // Zero when the content's top meets the view's top, growing as the content moves up. The
    // largest valid value is 1000 - 400 = 600.
    float ContentY() const { return content->transform()->localPosition.y; }
    // Drags from the view's centre by dy screen pixels over `frames` frames.
    void Drag(float dy, int frames, bool release) {
        Vector2 start{360, 640};
        // Press first, then move in equal steps: 150 over 5 frames is 30 pixels a frame. The step
        // size matters to tests that read the velocity afterwards.
        Engine::Frame(Pointer(true, true, false, start));
        for (int i = 1; i <= frames; ++i)
            Engine::Frame(Pointer(false, true, false, {start.x, start.y + dy * i / frames}));
        // Released where the last move ended, so letting go adds no movement. Without release the
        // pointer stays held and the caller must send the release itself.
        if (release) Engine::Frame(Pointer(false, false, true, {start.x, start.y + dy}));
    }

    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollView* scroll = nullptr;
    std::vector<Button*> cells;
    int clicks = 0;
};

TEST_F(UiScroll, DragMovesContentWithinBoundsAndNeverClicks) {
    scroll->inertia = false;  // positions right after each release
    Drag(150, 5, true);
    EXPECT_NEAR(ContentY(), 150, 0.01f);
    EXPECT_EQ(clicks, 0) << "a drag that started on a cell is not a tap on it";

    Drag(5000, 5, true);  // far past the end: the last cell stops at the view's bottom edge
    EXPECT_NEAR(ContentY(), 600, 0.01f);
    Drag(-5000, 5, true);  // and back past the start: the first cell at the top edge
    EXPECT_NEAR(ContentY(), 0, 0.01f);
}

TEST_F(UiScroll, FlickCoastsAndSlowsDownOnTheRealClock) {
    Time::SetTimeScale(0);  // the game clock stands still; scrolling must not
    Drag(60, 3, true);
    float released = ContentY();
    float v0 = scroll->velocity().y;
    ASSERT_GT(v0, 0);
    Engine::Frames(10);
    EXPECT_GT(ContentY(), released);
    EXPECT_LT(scroll->velocity().y, v0);
    // decelerationRate is the share of speed left after one second, so ten frames leave v0 *
    // rate^(10/60). The tolerance scales with v0 to stay relative.
    EXPECT_NEAR(scroll->velocity().y, v0 * std::pow(scroll->decelerationRate, 10.0f / 60.0f), v0 * 1e-3f);
    Engine::Frames(600);
    // Exactly zero, not merely small: pure exponential decay would never get there, so the
    // coasting has to be cut off at some low speed.
    EXPECT_EQ(scroll->velocity().y, 0);
    EXPECT_LE(ContentY(), 600.01f);
    Time::SetTimeScale(1);
}

TEST_F(UiScroll, ResetPositionReturnsToTheStartAndStopsCoasting) {
    // Held at the end of the drag, then released by hand at 640 + 300 = 940, so the velocity can
    // be checked straight after the release frame.
    Drag(300, 3, false);
    Engine::Frame(Pointer(false, false, true, {360, 940}));
    ASSERT_GT(scroll->velocity().y, 0);
    scroll->ResetPosition();
    EXPECT_NEAR(ContentY(), 0, 0.01f);
    EXPECT_EQ(scroll->velocity().y, 0);
    // Leftover velocity would show up here as content drifting away from the start again.
    Engine::Frames(5);
    EXPECT_NEAR(ContentY(), 0, 0.01f);

    // Content shorter than the view sits at the top, wherever it was left.
    for (size_t i = 2; i < cells.size(); ++i) cells[i]->gameObject()->SetActive(false);
    // Two active cells make 200 units of content in a 400-unit view, so there is no range to
    // scroll and any offset must return to 0. This relies on inactive cells not counting towards
    // the content's size.
    content->transform()->localPosition.y = -123;
    scroll->ResetPosition();
    EXPECT_NEAR(ContentY(), 0, 0.01f);
}

TEST_F(UiScroll, TapWithoutDragClicksTheCellAndContentClipsToTheView) {
    Tap(Center(cells[1]->gameObject()));
    EXPECT_EQ(clicks, 1);
    // Cell 5 lies below the view: neither drawn nor tappable.
    Vector2 hidden = Center(cells[5]->gameObject());
    Tap(hidden);
    EXPECT_EQ(clicks, 1);
    UiDrawList list;
    BuildUiDrawList(list);
    size_t clipped = 0;
    for (const auto& q : list.quads)
        if (q.clipped) {
            ++clipped;
            // The view is 400 high and centred at y = 640, so its bottom edge is 640 - 200 = 440.
            EXPECT_EQ(q.clipRect.y, 440);
            EXPECT_EQ(q.clipRect.height, 400);
        }
    // Cells 0 to 3 fill the view. Cell 4 starts exactly at the bottom edge, and touching the edge
    // does not count as being inside.
    EXPECT_EQ(clipped, 4u) << "only the four cells inside the view are drawn";
}

// A horizontal strip: five 100-unit cells from the view's left edge in a 300-unit view.
TEST_F(UiWidgets, HorizontalScrollKeepsTheStripWithinTheView) {
    GameObject* view = Widget("Strip", nullptr, {0, 0}, {300, 100});
    view->AddComponent<Image>();
    auto* sv = view->AddComponent<ScrollView>();
    sv->horizontal = true;
    sv->vertical = false;
    sv->inertia = false;
    GameObject* content = Widget("Content", view, {0, 0}, {100, 100});
    auto* rt = content->GetComponent<UiRect>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
    // Starts at 1 because the content's own 100-unit rect takes the first place. It must count
    // towards the bounds, otherwise the strip would begin at 100 and the resting position would
    // not be 0.
    for (int i = 1; i < 5; ++i) {
        GameObject* c = Widget("C" + std::to_string(i), content, {100.0f * i, 0}, {100, 100});
        auto* cr = c->GetComponent<UiRect>();
        cr->anchorMin = cr->anchorMax = cr->pivot = {0, 0.5f};
    }
    auto x = [&] { return content->transform()->localPosition.x; };
    struct Step {
        float scroll;
        float x;
    };
    // Steps add up, each starting where the last one ended. The strip is 500 wide in a 300 view,
    // so x stays within -200 to 0: -150 - 150 = -300 stops at -200, and +500 from there stops at
    // 0.
    const Step steps[] = {{-150, -150}, {-150, -200}, {500, 0}, {30, 0}, {-60, -60}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.scroll);
        sv->Scroll({st.scroll, 40});  // the vertical part is ignored
        EXPECT_NEAR(x(), st.x, 1e-3f);
        EXPECT_EQ(content->transform()->localPosition.y, 0);
    }
    content->transform()->localPosition.x = 37;  // left with a gap at the start
    sv->ResetPosition();
    EXPECT_NEAR(x(), 0, 1e-3f);
}

TEST_F(UiWidgets, TabLookSwapsSpriteButtonPictureAndMarker) {
    auto tex = std::make_shared<Texture2D>(4, 4);
    auto on = Sprite::Create(tex, {0, 0, 4, 4}), off = Sprite::Create(tex, {0, 0, 2, 2});
    auto pressed = Sprite::Create(tex, {2, 2, 2, 2});
    Button* b = MakeButton("Tab", nullptr, {0, 0}, {100, 50}, nullptr);
    b->pressedSprite = pressed;
    // Active when created, so finding it hidden after one frame shows that the tab applied its off
    // look at start.
    GameObject* marker = Widget("Marker", b->gameObject(), {0, 0}, {10, 10});
    auto* tab = b->gameObject()->AddComponent<TabLook>();
    tab->spriteOn = on;
    tab->spriteOff = off;
    tab->marker = marker;
    Engine::Frames(1);  // starts off
    Image* img = b->GetComponent<Image>();
    EXPECT_EQ(img->sprite, off);
    EXPECT_FALSE(marker->activeSelf());
    tab->SetOn(true);
    EXPECT_EQ(img->sprite, on);
    // The button's normal sprite must change along with the image. The button goes back to it
    // after a press, and a stale one would bring the off picture back.
    EXPECT_EQ(b->normalSprite, on);
    EXPECT_TRUE(marker->activeSelf());
    // Pressing shows the pressed picture; letting go returns to the tab's current look.
    Engine::Frame(Pointer(true, true, false, {360, 640}));
    EXPECT_EQ(img->sprite, pressed);
    Engine::Frame(Pointer(false, false, true, {360, 640}));
    EXPECT_EQ(img->sprite, on);
}

TEST_F(UiWidgets, TweenRunsOnTheGameClockUnlessToldToIgnoreTimeScale) {
    GameObject* a = Widget("A", nullptr, {0, 0}, {10, 10});
    Image* imgA = a->AddComponent<Image>();
    auto* game = a->AddComponent<AlphaTween>();
    GameObject* b = Widget("B", nullptr, {0, 0}, {10, 10});
    Image* imgB = b->AddComponent<Image>();
    auto* real = b->AddComponent<AlphaTween>();
    real->ignoreTimeScale = true;
    for (AlphaTween* t : {game, real}) {
        t->from = 1;
        t->to = 0;
        t->duration = 1;
    }
    Engine::Frames(1);  // starts: alpha = from
    EXPECT_FLOAT_EQ(imgA->alpha(), 1);
    Time::SetTimeScale(0.5f);
    // 30 frames are 0.5 s of real time but 0.25 s of game time at half speed, so the one-second
    // fades stand at 0.5 and 0.75.
    Engine::Frames(30);
    EXPECT_NEAR(imgA->alpha(), 0.75f, 1e-3f);
    EXPECT_NEAR(imgB->alpha(), 0.5f, 1e-3f);
    // One frame more than the second half needs, so rounding cannot leave the real-time tween just
    // short of its end. The game-clock tween has then run about 0.508 s, which the wider tolerance
    // allows for.
    Engine::Frames(31);
    EXPECT_FLOAT_EQ(imgB->alpha(), 0);
    EXPECT_FALSE(real->playing());
    EXPECT_NEAR(imgA->alpha(), 0.5f, 0.01f);
    Time::SetTimeScale(1);
}

// How a sold cup fades: restart from the beginning and play forward, after a delay.
TEST_F(UiWidgets, TweenResetAndPlayForwardWithDelay) {
    GameObject* a = Widget("A", nullptr, {0, 0}, {10, 10});
    auto* group = a->AddComponent<FadeGroup>();
    Image* img = a->AddComponent<Image>();
    auto* t = a->AddComponent<AlphaTween>();
    t->playOnStart = false;
    t->from = 1;
    t->to = 0.2f;
    t->duration = 0.5f;
    t->delay = 0.25f;
    // Neither the tween's start nor its end value, so any early write by the tween would show.
    group->alpha = 0.6f;
    Engine::Frames(5);
    EXPECT_FLOAT_EQ(group->alpha, 0.6f) << "does nothing until played";
    t->ResetToBeginning();
    t->PlayForward();
    // Checked before any frame runs: the start value has to be in place during the delay, not only
    // once the fade begins.
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    Engine::Frames(15);  // the delay
    EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);
    Engine::Frames(15);  // half the run
    // 0.25 s into a 0.5 s run from 1 to 0.2 gives 1 - 0.8 * 0.5 = 0.6.
    EXPECT_NEAR(group->alpha, 0.6f, 1e-3f);
    Engine::Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0.2f);
    EXPECT_FLOAT_EQ(img->alpha(), 1.0f) << "with a fade group the tween leaves the images alone";
}

TEST_F(UiWidgets, FadeGroupsMultiplyAlphaAndGateButtonsBelowThem) {
    GameObject* outer = Widget("Outer", nullptr, {0, 0}, {300, 300});
    auto* og = outer->AddComponent<FadeGroup>();
    GameObject* inner = Widget("Inner", outer, {0, 0}, {200, 200});
    auto* ig = inner->AddComponent<FadeGroup>();
    int clicks = 0;
    Button* b = MakeButton("B", inner, {0, 0}, {100, 100}, &clicks);
    b->GetComponent<Image>()->color = {1, 0, 0, 0.8f};
    og->alpha = 0.5f;
    ig->alpha = 0.5f;
    Engine::Frames(1);

    UiDrawList list;
    BuildUiDrawList(list);
    ASSERT_EQ(list.quads.size(), 1u);
    // The image's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(list.quads[0].color.a, 0.8f * 0.25f, 1e-5f);

    // Set on the outer group only, so the button has to look past its nearest group to every one
    // above it.
    og->interactable = false;
    EXPECT_FALSE(b->IsInteractable());
    Tap({360, 640});
    EXPECT_EQ(clicks, 0);
    og->interactable = true;
    EXPECT_TRUE(b->IsInteractable());
    Tap({360, 640});
    EXPECT_EQ(clicks, 1);

    og->alpha = 0;  // fully faded: nothing drawn, though still tappable
    // The list still holds the quad from the first build, so building must replace the old
    // contents rather than add to them.
    BuildUiDrawList(list);
    EXPECT_TRUE(list.quads.empty());
}

}  // namespace
}  // namespace gloop::test
