// The mode loader in the play scene: what each mode applies, dressing a made slime, the
// drawing mode's scale and centring, and the screens.
#include <gtest/gtest.h>

#include "common/play_fixture.h"
#include "core/slime_game.h"
#include "core/slime_select.h"
#include "deform/slime_settings.h"
#include "maker/child_objects_controller.h"
#include "maker/slime_maker.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"

namespace gloop::test {
namespace {

class SlimeSelectTest : public PlayTest {
protected:
    std::shared_ptr<Material> SlimeMaterial() { return slime->GetComponent<SkinnedMeshRenderer>()->material(); }
    std::string Screen() const { return select->ShownScreen(); }
};

TEST_F(SlimeSelectTest, ModesApplyTheirPresetsAndTheDrawingModeAlwaysUsesPresetThirtyOne) {
    struct Row {
        int mode;
        int preset;
        int applied;  // -1: nothing applied
    };
    for (const Row& row : {Row{1, 5, 5}, Row{10, 7, 7}, Row{3, 5, 31}, Row{3, 0, 31}, Row{4, 5, -1}, Row{7, 5, -1}}) {
        SCOPED_TRACE(row.mode);
        LoadPlayScene();
        select->LoadGame(row.mode, -1, row.preset, -1);
        EXPECT_EQ(SlimeSettings::Instance->currentSettingsIndex, row.applied);
        EXPECT_EQ(game->mode, row.mode);
        EXPECT_EQ(Store::GetInt(SlimeGame::kModeKey), row.mode);
        EXPECT_TRUE(game->isStarted);
        EXPECT_EQ(Screen(), "GameContainer");
        EXPECT_TRUE(slime->activeSelf());
    }
}

TEST_F(SlimeSelectTest, DrawingModeScalesTheSlimeWidthByTheScreensAspectAndCentresIt) {
    Engine::SetScreenSize(720, 1440);
    GameObject* centre = select->meshCenter.get();
    ASSERT_NE(centre, nullptr);
    centre->transform()->localPosition = {0.8f, -0.5f, 0.3f};
    select->LoadGame(3, -1, 0, -1);
    const Vector3 s = slime->transform()->localScale;
    EXPECT_FLOAT_EQ(s.x, 0.64f);
    EXPECT_FLOAT_EQ(s.y, 1.28f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);
    Transform* parent = slime->transform()->parent();
    const Vector3 world = centre->transform()->position();
    const Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    EXPECT_NEAR(local.x, 0, 1e-5f);
    EXPECT_NEAR(local.y, 0, 1e-5f);
    EXPECT_NEAR(spawner->transform()->position().x, slime->transform()->position().x, 1e-5f);
}

TEST_F(SlimeSelectTest, MadeSlimeIsDressedWithItsPlainColourOrItsGradient) {
    const int n = maker->plainColorCount();
    ASSERT_GT(n, 0);
    select->LoadGame_Mode4(2, 3, -1, 1);
    auto m = SlimeMaterial();
    EXPECT_EQ(SlimeSettings::Instance->currentSettingsIndex, 1);
    EXPECT_FLOAT_EQ(m->color().r, maker->S2_colors[3].r);
    EXPECT_EQ(m->effectiveRenderQueue(), 2000) << "switched to opaque";
    EXPECT_EQ(game->mode, 4);

    // A colour number equal to the plain-colour count is gradient 0, with a white tint.
    select->ShowSelect_04();
    select->LoadGame_Mode4(2, n, -1, 1);
    m = SlimeMaterial();
    auto gradient = maker->GetS2Gradient(0);
    ASSERT_TRUE(gradient && gradient->texture);
    EXPECT_EQ(m->mainTexture(), gradient->texture);
    EXPECT_EQ(m->color().r, 1.0f);
    EXPECT_EQ(m->color().a, 1.0f);
    // The cached white material every later slime starts from stays untouched.
    EXPECT_NE(select->GetMaterialLizunWhiteMode4(2)->mainTexture(), gradient->texture);
}

TEST_F(SlimeSelectTest, ReplayedSlimeGetsThreeHundredMiniItemsOrTheMakersItemCount) {
    struct Row {
        int items;
        int expected;
    };
    maker->countSpawnItems2d = 17;
    for (const Row& row : {Row{-10, 300}, Row{-19, 300}, Row{4, 17}, Row{-1, 0}}) {
        SCOPED_TRACE(row.items);
        select->ShowSelect_04();
        Frames(1);  // leaving play cleared the items at the frame's end
        select->LoadGame_Mode4(0, 0, row.items, 0);
        Frames(1);
        EXPECT_EQ(spawner->GetCountItems(), row.expected);
    }
}

TEST_F(SlimeSelectTest, LastSelectThreeOpensTheDrawingChoiceAnythingElseTheCollection) {
    struct Row {
        int stored;  // -1: no key
        const char* screen;
    };
    for (const Row& row : {Row{-1, "Select_4"}, Row{1, "Select_4"}, Row{3, "SelectContainer_3"}, Row{4, "Select_4"},
                           Row{0, "Select_4"}}) {
        SCOPED_TRACE(row.stored);
        if (row.stored < 0) Store::DeleteKey(SlimeSelect::kLastSelectKey);
        else Store::SetInt(SlimeSelect::kLastSelectKey, row.stored);
        LoadPlayScene();
        EXPECT_EQ(Screen(), row.screen);
    }
}

TEST_F(SlimeSelectTest, ShowingTheCollectionAgainWhileShownDoesNotReloadIt) {
    GameObject* content = maker->userSlimesParent.get();
    ASSERT_NE(content, nullptr);
    Ref<GameObject> entry = content->transform()->GetChild(0)->gameObject();
    select->ShowSelect_04();
    Frames(1);
    EXPECT_TRUE(entry) << "the entry was destroyed by a reload";
    select->LoadGame(1, -1, 0, -1);
    select->ShowSelect_04();
    Frames(1);
    EXPECT_FALSE(entry) << "coming back from play rebuilds the collection";
}

TEST_F(SlimeSelectTest, MakerHidesTheSelectionBackgroundAndSetsTheMakersFieldOfView) {
    select->OpenMaker();
    EXPECT_EQ(Screen(), "MakerContainer");
    EXPECT_FALSE(select->selectBackGround->activeSelf());
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, game->mode4FOV);
    EXPECT_EQ(maker->stage, StageMaking::S1_ChangeTexture);
    select->ShowSelect_04();
    EXPECT_TRUE(select->selectBackGround->activeSelf());
    EXPECT_FALSE(slime->activeSelf());
}

TEST_F(SlimeSelectTest, EveryMakerMaterialAndIconResolvesAndAnIndexPastTheListIsRefused) {
    Log::Clear();
    select->CheckAllMaterials();
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    EXPECT_GE(select->CountTexturesMode4(), 12);
    for (int bad : {-1, select->CountTexturesMode4()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(select->GetMaterialLizunWhiteMode4(bad), nullptr);
        EXPECT_EQ(select->GetSpriteLizunWhiteMode4(bad), nullptr);
    }
}

}  // namespace
}  // namespace gloop::test
