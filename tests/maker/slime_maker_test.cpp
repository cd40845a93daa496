// The maker's three timed stages in the play scene: bar speeds, what each stage blends in,
// the stage machine and its panels, and the entry that starts a new slime.
#include <gtest/gtest.h>

#include "common/play_fixture.h"
#include "core/slime_game.h"
#include "core/slime_select.h"
#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "maker/child_objects_controller.h"
#include "maker/color_gradient.h"
#include "maker/maker_buttons.h"
#include "maker/slime_maker.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop::test {
namespace {

// Walks the maker through its texture, colour and item stages by making choices and letting the
// bar run, then checks what each stage blends in, shows and saves. A choice starts the bar, frames
// fill it, faster while the slime is kneaded, and a full bar moves on to the next stage. Stages
// build on each other, so a test of a later one first passes those before it. Leaving to the
// select screen and opening the maker again starts a new round within one test. These values name
// the kind of choice handed to Choose.
enum Kind { kTexture = 0, kColor = 1, kItem = 2 };

// Each test starts with the maker already open on its texture stage. The stage helpers must run in
// order, texture before colour.
class MakerTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        select->OpenMaker();
    }
    // Frames until the running bar completes; kneading or not.
    int FramesToFill(bool knead) {
        int frames = 0;
        // The cap of 3000 frames is 50 seconds at 60 a second, well past the slowest bar, so a
        // stuck bar ends in a failed check and not in an endless loop.
        while (maker->isProgress && frames < 3000) {
            if (knead) Knead(1);
            else Frames(1);
            ++frames;
            EXPECT_LE(maker->progress(), 1.0f);
        }
        // Fingers are lifted so that the next stage does not begin with the slime still touched.
        if (knead) Release();
        return frames;
    }
    std::shared_ptr<Material> SlimeMaterial() { return slime->GetComponent<SkinnedMeshRenderer>()->material(); }
    // Texture chosen and its bar run out, so the colour stage is next.
    void PassTextureStage(int texture = 0, int preset = 0) {
        Choose(kTexture, texture, preset);
        FramesToFill(true);
        // A failed ASSERT leaves only this helper; the calling test carries on and its own checks
        // fail after it.
        ASSERT_EQ(maker->stage, StageMaking::S2_ChangeColor);
    }
    // Expects the colour stage to be current, so PassTextureStage has to come first.
    void PassColorStage(int color = 2) {
        Choose(kColor, color);
        FramesToFill(true);
        ASSERT_EQ(maker->stage, StageMaking::S3_AddObjects);
    }
    // Runs the bar to `fill` (kneading holds the pace steady at 0.2 per second).
    void FillTo(float fill) {
        while (maker->isProgress && maker->progress() < fill) Frames(1);
    }
};

TEST_F(MakerTest, BarTakesTwentySecondsUntouchedAndFiveWhileKneaded) {
    struct Row {
        bool knead;
        float seconds;
    };
    // The bar gains 0.05 a second untouched and 0.2 kneaded, so at 60 frames a second it needs
    // about 1200 and 300 frames.
    for (const Row& row : {Row{false, 20.0f}, Row{true, 5.0f}}) {
        SCOPED_TRACE(row.knead);
        // Leaves and reopens the maker, so the second row does not start in the stage where the
        // first one ended.
        select->ShowSelect_04();
        select->OpenMaker();
        Choose(kTexture, 0, 0);
        ASSERT_TRUE(maker->isProgress);
        const int frames = FramesToFill(row.knead);
        // Up to a few frames more: the deformer comes on two frame ends after the choice, and
        // the touched flag reaches the maker one frame late.
        EXPECT_GE(frames / 60.0f, row.seconds - 1 / 60.0f);
        EXPECT_LE(frames / 60.0f, row.seconds + 5 / 60.0f);
        // On completion the bar is emptied and hidden in the same step that moves the stage on.
        EXPECT_EQ(maker->progress(), 0.0f);
        EXPECT_FALSE(maker->progressBar->activeSelf());
        EXPECT_EQ(maker->stage, StageMaking::S2_ChangeColor);
    }
}

TEST_F(MakerTest, BarWidgetAlwaysShowsTheProgressAndNeverOverfills) {
    Choose(kTexture, 0, 0);
    Image* bar = maker->progressBarUI.get();
    ASSERT_NE(bar, nullptr);
    // 200 kneaded frames are fewer than the 300 or so of a full bar, so the whole loop runs while
    // it is filling.
    for (int i = 0; i < 200; ++i) {
        Knead(1);
        ASSERT_EQ(bar->fillAmount(), maker->progress());
    }
    // Values outside 0 to 1 are clamped: 7 becomes 1 and -3 becomes 0.
    maker->SetProgress(7);
    EXPECT_EQ(maker->progress(), 1.0f);
    maker->SetProgress(-3);
    EXPECT_EQ(maker->progress(), 0.0f);
}

TEST_F(MakerTest, TextureStageMovesTheSpringForceFromFiftyToThePresets) {
    const float preset = SlimeSettings::Instance->slimeSettings[1].springForce;
    Choose(kTexture, 3, 1);
    EXPECT_EQ(maker->endSpringForce, preset);
    // Read before any frame has run: the choice itself puts the force at its starting value.
    EXPECT_EQ(deformer->springForce, 50.0f);
    EXPECT_TRUE(slime->activeSelf());
    EXPECT_TRUE(maker->finger->activeSelf());
    EXPECT_EQ(maker->currentSetting, 1);
    FillTo(0.5f);
    // Uses the actual progress, since FillTo stops on the first frame at or past one half. A
    // preset of 30 would give 40 at exactly 0.5.
    EXPECT_NEAR(deformer->springForce, Lerp(50.0f, preset, maker->progress()), 1e-4f);
    const Color grey = SlimeMaterial()->color();
    EXPECT_FLOAT_EQ(grey.r, 0.7f);
}

TEST_F(MakerTest, PresetEffectsAreKeptOnlyWhenTheChoiceAsksForThem) {
    // A preset with an effect set (the table's "Lively", number 18).
    ASSERT_TRUE(SlimeSettings::Instance->slimeSettings[18].additionalSettings);
    // The last argument decides whether the preset's effects are applied; the same preset is
    // chosen both times, so nothing else differs.
    Choose(kTexture, 0, 18, false);
    EXPECT_FALSE(deformer->adds);
    select->ShowSelect_04();
    select->OpenMaker();
    Choose(kTexture, 0, 18, true);
    EXPECT_TRUE(deformer->adds);
}

TEST_F(MakerTest, PlainColourFadesFromGreyAndAGradientFadesItsTextureIn) {
    PassTextureStage();
    const Color pick = maker->S2_colors[5];
    Choose(kColor, 5);
    FillTo(0.5f);
    const float t = maker->progress();
    Color c = SlimeMaterial()->color();
    // Each channel runs from 0.7 to the chosen colour: a red of 1 stands at 0.85 when the bar is
    // half full.
    EXPECT_NEAR(c.r, 0.7f + (pick.r - 0.7f) * t, 1e-4f);
    EXPECT_NEAR(c.g, 0.7f + (pick.g - 0.7f) * t, 1e-4f);
    EXPECT_NEAR(c.a, 1.0f, 1e-6f);

    select->ShowSelect_04();
    select->OpenMaker();
    PassTextureStage();
    // Numbers past the plain colours are gradients, so this one is gradient 2.
    const int gradient = maker->plainColorCount() + 2;
    Choose(kColor, gradient);
    EXPECT_EQ(SlimeMaterial()->mainTexture(), maker->GetS2Gradient(2)->texture);
    FillTo(0.5f);
    c = SlimeMaterial()->color();
    // A gradient fades in through alpha over white, so its texture keeps its own colours, while a
    // plain colour stays opaque and changes its tint.
    EXPECT_NEAR(c.a, maker->progress(), 1e-4f);
    EXPECT_EQ(c.r, 1.0f);
}

TEST_F(MakerTest, ItemStageScattersItemsWithTheBar) {
    struct Row {
        int item;
        int full;
    };
    // Fixed here so that the expected full count of ordinary items does not hang on the scene's
    // value; mini items have their own count of 300.
    maker->countSpawnItems2d = 20;
    for (const Row& row : {Row{4, 20}, Row{-14, 300}}) {
        SCOPED_TRACE(row.item);
        select->ShowSelect_04();
        Frames(1);
        select->OpenMaker();
        PassTextureStage();
        PassColorStage();
        EXPECT_EQ(SlimeMaterial()->effectiveRenderQueue(), 2000) << "opaque from the item stage on";
        Choose(kItem, row.item);
        FillTo(0.5f);
        Frames(1);  // requested items are made at the frame's end and counted in the next
        const int atHalf = spawner->GetCountItems();
        // Integer arithmetic sets the tolerance: 20 items give 10 plus or minus 1, and 300 give
        // 150 plus or minus 8.
        EXPECT_NEAR(atHalf, row.full / 2, row.full / 40 + 1);
        FillTo(1.0f);
        // Time for the last requested items to be made and for the finished stage to be reached;
        // the count must then be exact, with none lost to rounding.
        Frames(2);
        EXPECT_EQ(spawner->GetCountItems(), row.full);
        EXPECT_EQ(maker->stage, StageMaking::S4_Finished);
        EXPECT_TRUE(maker->btnPlay->activeSelf());
    }
}

TEST_F(MakerTest, NoItemsFillsTheBarAtOnceAndSavesWithItemMinusOne) {
    PassTextureStage(4, 2);
    PassColorStage(3);
    Choose(kItem, -1);
    // The choice alone fills the bar, before any frame; the stage moves on in the next one.
    EXPECT_EQ(maker->progress(), 1.0f);
    Frames(1);
    EXPECT_EQ(maker->stage, StageMaking::S4_Finished);
    Frames(1);
    EXPECT_EQ(spawner->GetCountItems(), 0);
    // The default of 99 differs from each expected value, so a key that was never written cannot
    // pass.
    EXPECT_EQ(Store::GetInt(SlimeMaker::UserSlimeKey(0, UserSlimeField::Item), 99), -1);
    EXPECT_EQ(Store::GetInt(SlimeMaker::UserSlimeKey(0, UserSlimeField::Texture), 99), 4);
    EXPECT_EQ(Store::GetInt(SlimeMaker::UserSlimeKey(0, UserSlimeField::Color), 99), 3);
    EXPECT_EQ(Store::GetInt(SlimeMaker::UserSlimeKey(0, UserSlimeField::Settings), 99), 2);
    EXPECT_EQ(Store::GetInt(SlimeMaker::kCountUserSlimesKey), 1);
}

TEST_F(MakerTest, StageMachineShowsOnlyTheCurrentStagesPanel) {
    // Accepts an empty reference as not shown, and asks for the whole chain of parents, since a
    // page may be hidden by its container.
    auto shown = [](const Ref<GameObject>& g) { return g && g->activeInHierarchy(); };
    GameObject* colourPage = maker->tabs_colors[0]->container.get();
    ASSERT_NE(colourPage, nullptr);
    EXPECT_TRUE(shown(maker->S1_container));
    EXPECT_FALSE(shown(maker->S3_container));
    EXPECT_FALSE(shown(maker->btnPlay));
    Choose(kTexture, 0, 0);
    // While a bar runs, the panels give way to it; they come back when the next stage begins.
    EXPECT_FALSE(shown(maker->globalContainer));
    EXPECT_TRUE(shown(maker->progressBar));
    FramesToFill(true);
    EXPECT_TRUE(shown(maker->globalContainer));
    EXPECT_TRUE(colourPage->activeInHierarchy());
    Choose(kColor, 1);
    FramesToFill(true);
    EXPECT_TRUE(shown(maker->S3_container));
    // Looks at the page's own flag, so a hidden parent cannot make this pass.
    EXPECT_FALSE(colourPage->activeSelf()) << "the colour page closes when the item stage opens";

    // Starting over from any stage opens the texture panel with no bar running.
    maker->BtnMakeSlime();
    // Called here from the finished stage, the restart must also close pages left from later
    // stages.
    EXPECT_EQ(maker->stage, StageMaking::S1_ChangeTexture);
    EXPECT_FALSE(maker->isProgress);
    EXPECT_FALSE(colourPage->activeSelf());
    EXPECT_TRUE(maker->tabs_textures[0]->container->activeSelf());
}

TEST_F(MakerTest, NextStageDoesNothingBeforeStartAndAfterTheEnd) {
    for (StageMaking s : {StageMaking::S0_DontStart, StageMaking::S4_Finished}) {
        SCOPED_TRACE(StageMakingName(s));
        // The stage is set directly, since these two have no bar that would lead to NextStage. The
        // store is compared as text, so any write at all shows.
        maker->stage = s;
        const std::string before = Store::ToJson();
        maker->NextStage();
        EXPECT_EQ(maker->stage, s);
        EXPECT_EQ(Store::ToJson(), before);
    }
}

TEST_F(MakerTest, LeavingHalfWayStopsTheBarAndSavesNothing) {
    PassTextureStage();
    PassColorStage();
    Choose(kItem, 3);
    FillTo(0.5f);
    GameObject::Find("/Game")->SendMessage("StopMaking");
    select->ShowSelect_04();
    // 25 seconds at 60 frames a second, longer than the 20 an untouched bar needs, so a bar still
    // running in secret would have finished and saved.
    Frames(1500);
    EXPECT_FALSE(Store::HasKey(SlimeMaker::kCountUserSlimesKey));
    EXPECT_EQ(maker->stage, StageMaking::S0_DontStart);
}

TEST_F(MakerTest, TabsOpenTheirPageAndFillItFromTheRecords) {
    MakeTab* second = maker->tabs_textures[1].get();
    ASSERT_NE(second, nullptr);
    second->OnClick();
    EXPECT_FALSE(maker->tabs_textures[0]->container->activeSelf());
    GameObject* page = second->container.get();
    ASSERT_TRUE(page->activeSelf());
    std::vector<Mode4_Button*> cells;
    page->GetComponentsInChildren(cells);
    ASSERT_FALSE(cells.empty());
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->type, Mode4_Button::Mode4_TypeBtn::Texture);
        // Texture numbers have to index the texture list, so they run from 0 to one below its
        // count.
        EXPECT_GE(cells[i]->NUM, 0);
        EXPECT_LT(cells[i]->NUM, select->CountTexturesMode4());
    }
}

TEST_F(MakerTest, NewSlimeEntryDimsAndIgnoresTapsWhileTheCollectionIsFull) {
    select->ShowSelect_04();
    maker->maxUserSlimes = 2;
    // Saved directly as texture, colour, item and settings, so the limit of 2 is reached without
    // playing through the stages.
    maker->SaveNewSlime(0, 0, -1, 0);
    maker->SaveNewSlime(1, 1, -1, 0);
    maker->LoadUserSlimes();
    Frames(2);
    GameObject* entry = GameObject::Find("/Canvas/SelectContainer/Select_4/Scroll/Content/NewSlime");
    ASSERT_NE(entry, nullptr);
    auto* button = entry->GetComponent<BtnMakeNewSlime>();
    const Graphic* look = button->parentSprite.get();
    // The graphic that dims is the entry's own image.
    ASSERT_EQ(look, entry->GetComponent<Image>());
    EXPECT_FLOAT_EQ(look->alpha(), BtnMakeNewSlime::kFullCollectionAlpha);
    button->OnClick();
    EXPECT_EQ(select->ShownScreen(), "Select_4");

    maker->SellSlime(0);
    // Just over a second at 60 frames a second, after which the entry must have noticed the free
    // place.
    Frames(61);
    EXPECT_FLOAT_EQ(look->alpha(), BtnMakeNewSlime::kFullAlpha);
    button->OnClick();
    EXPECT_EQ(select->ShownScreen(), "MakerContainer");
}

TEST(ColorGradient, EvaluatesBetweenKeysAndHoldsTheEndsOutside) {
    ColorGradient g;
    // The colour keys are given out of order, so the gradient has to sort them. Alpha has keys of
    // its own at other times, and the two are evaluated apart.
    g.SetKeys({{Color(1, 0, 0), 1}, {Color(0, 0, 1), 0}}, {{0, 0.25f}, {1, 0.75f}});
    struct Row {
        float t;
        Color expected;
    };
    // At 0.5 the colour is halfway from blue to red, and alpha is (0.5 - 0.25) / (0.75 - 0.25) =
    // 0.5. Before the first key and after the last, the end values hold.
    for (const Row& r : {Row{-1, Color(0, 0, 1, 0)}, Row{0, Color(0, 0, 1, 0)}, Row{0.5f, Color(0.5f, 0, 0.5f, 0.5f)},
                         Row{0.75f, Color(0.75f, 0, 0.25f, 1)}, Row{2, Color(1, 0, 0, 1)}}) {
        SCOPED_TRACE(r.t);
        const Color c = g.Evaluate(r.t);
        EXPECT_NEAR(c.r, r.expected.r, 1e-6f);
        EXPECT_NEAR(c.b, r.expected.b, 1e-6f);
        EXPECT_NEAR(c.a, r.expected.a, 1e-6f);
    }
    ColorGradient noAlpha;
    noAlpha.SetKeys({{Color(0.2f, 0.2f, 0.2f), 0}}, {});
    // Without alpha keys the result is opaque, and without any keys the red channel is 1.
    EXPECT_EQ(noAlpha.Evaluate(0.3f).a, 1.0f);
    EXPECT_EQ(ColorGradient().Evaluate(0.3f).r, 1.0f);
}

}  // namespace
}  // namespace gloop::test
