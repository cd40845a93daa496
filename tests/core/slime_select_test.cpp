// The mode loader in the play scene: what each mode applies, dressing a made slime, the
// drawing mode's scale and centring, and the screens.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/play_fixture.h"
#include "core/slime_game.h"
#include "core/slime_select.h"
#include "deform/slime_settings.h"
#include "economy/optimization_parms.h"
#include "economy/rewarded_video_controller.h"
#include "economy/tabs.h"
#include "maker/child_objects_controller.h"
#include "maker/maker_buttons.h"
#include "maker/slime_maker.h"
#include "paint/painter.h"
#include "paint/painter_game.h"
#include "paint/picture_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop::test {
namespace {

// Both helpers look their value up anew on each call, so a test that loads another mode has to
// call SlimeMaterial again to see the material now worn.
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
    // Mode 3 ignores the preset passed in, so 5 and 0 both give 31, while modes 4 and 7 apply none
    // here. Each row needs a fresh scene, because the -1 rows follow rows that applied 31 and a
    // number left over from those would hide the result.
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
    // The size has to be set before the load, since the scale is worked out from it there: 720 /
    // 1440 is 0.5, and the height of 1.28 times 0.5 gives the width of 0.64.
    Engine::SetScreenSize(720, 1440);
    GameObject* centre = select->meshCenter.get();
    ASSERT_NE(centre, nullptr);
    // The centre starts off the middle on both axes, so a load that did no centring would fail the
    // checks below.
    centre->transform()->localPosition = {0.8f, -0.5f, 0.3f};
    select->LoadGame(3, -1, 0, -1);
    const Vector3 s = slime->transform()->localScale;
    EXPECT_FLOAT_EQ(s.x, 0.64f);
    EXPECT_FLOAT_EQ(s.y, 1.28f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);
    Transform* parent = slime->transform()->parent();
    const Vector3 world = centre->transform()->position();
    // Centring is judged in the space of the slime's parent; without a parent, local and world
    // positions are the same. Depth is left out, as only x and y are centred.
    const Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    EXPECT_NEAR(local.x, 0, 1e-5f);
    EXPECT_NEAR(local.y, 0, 1e-5f);
    EXPECT_NEAR(spawner->transform()->position().x, slime->transform()->position().x, 1e-5f);
}

TEST_F(SlimeSelectTest, MadeSlimeIsDressedWithItsPlainColourOrItsGradient) {
    const int n = maker->plainColorCount();
    ASSERT_GT(n, 0);
    // The arguments are the texture, the colour number, the item number and the preset. Item -1
    // means no items, and colour 3 is looked up directly in the maker's plain colours.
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
    // 17 differs from both the mini item count and the item numbers in the rows, so a count of 17
    // can only have come from this field.
    maker->countSpawnItems2d = 17;
    // Items -10 and -19 are mini items and give 300 whatever the maker's count is; 4 is an
    // ordinary item and uses that count; -1 spawns nothing.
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
    // The key is read while the scene loads, so it is written before LoadPlayScene. The row with
    // -1 deletes the key instead of storing a number, which covers a first start.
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
    // A Ref turns false once its object is destroyed, which a plain pointer could not show. That
    // makes this one entry the witness of whether the collection was rebuilt.
    Ref<GameObject> entry = content->transform()->GetChild(0)->gameObject();
    select->ShowSelect_04();
    // Destroyed objects go at the end of a frame, so a frame has to pass before the handle can
    // tell a reload from none.
    Frames(1);
    EXPECT_TRUE(entry) << "the entry was destroyed by a reload";
    // Leaving for play is what makes the next ShowSelect_04 count as a new showing, in contrast to
    // the repeated call above.
    select->LoadGame(1, -1, 0, -1);
    select->ShowSelect_04();
    Frames(1);
    EXPECT_FALSE(entry) << "coming back from play rebuilds the collection";
}

// One round trip: the maker takes the background away and changes the camera's field of view, and
// going back to the collection must restore the background and put the slime away.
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
    // Warnings from loading the scene are dropped first, so that whatever is in the log afterwards
    // came from the check itself.
    Log::Clear();
    select->CheckAllMaterials();
    // The message after << is evaluated only when the expectation fails, and then the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    EXPECT_GE(select->CountTexturesMode4(), 12);
    // These are the nearest values outside the list on either side. Both must give null, not the
    // first or last entry.
    for (int bad : {-1, select->CountTexturesMode4()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(select->GetMaterialLizunWhiteMode4(bad), nullptr);
        EXPECT_EQ(select->GetSpriteLizunWhiteMode4(bad), nullptr);
    }
}

// --- catalogues and the drawing mode ----------------------------------------------------------

class CatalogueScreenTest : public SlimeSelectTest {
protected:
    // The number in a cell's name is also the index of its record in optim_Select->info. The tests
    // show the catalogue with ShowSelect_01 before asking for a cell.
    GameObject* SlimeCell(int i) const {
        return GameObject::Find("/Canvas/SelectContainer/Select_1/Scroll/Grid/Cell" + std::to_string(i));
    }
    static bool TabOn(const char* name) {
        return GameObject::Find(std::string("/Canvas/SelectContainer/ModeBar/") + name)
            ->GetComponent<TabMode>()
            ->isOn();
    }
};

TEST_F(CatalogueScreenTest, CatalogueSlimeWearsItsLookPresetAndItems) {
    select->ShowSelect_01();
    const auto& rec = select->optim_Select->info[6];  // Galaxy, with star sequins
    // The item count expected below holds only for a mini item number, so a catalogue edit that
    // changes this record stops the test here with a clear cause.
    ASSERT_EQ(rec.itemsNum, -13);
    SlimeCell(6)->GetComponent<SelectLizun>()->OnClick();
    Frames(1);
    EXPECT_EQ(game->mode, rec.mode);
    EXPECT_EQ(SlimeSettings::Instance->currentSettingsIndex, rec.settingsNum);
    auto m = SlimeMaterial();
    ASSERT_TRUE(m && m->mainTexture());
    EXPECT_EQ(m->mainTexture()->name, "Galaxy");
    EXPECT_EQ(spawner->GetCountItems(), ChildObjectsController::kMiniItemsCount);
    EXPECT_EQ(Screen(), "GameContainer");
}

TEST_F(CatalogueScreenTest, EveryCataloguePictureAndSlimeLookResolves) {
    Log::Clear();
    select->CheckAllMaterials();
    std::vector<OptimizationParms*> loaders;
    // The second argument takes in inactive objects too; without it the loaders on closed pages
    // would be passed over.
    GameObject::Find("/Canvas")->GetComponentsInChildren(loaders, true);
    EXPECT_GE(loaders.size(), 10u) << "the ready slimes, six maker pages, three colour rows";
    for (OptimizationParms* l : loaders) {
        SCOPED_TRACE(l->gameObject()->path());
        EXPECT_GT(l->RecordCount(), 0);
        // CheckAllSprites returns a count of failures, so zero means that every picture of this
        // loader was found.
        EXPECT_EQ(l->CheckAllSprites(), 0);
    }
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    EXPECT_GE(select->optim_Select->RecordCount(), 24);
    // The material names and the records run in parallel by index, so the two lists must grow
    // together.
    EXPECT_EQ(select->materialsNames_Catalogue.size(), select->optim_Select->info.size());
}

TEST_F(CatalogueScreenTest, OpeningAndClosingTheCatalogueAHundredTimesKeepsTextureMemoryFlat) {
    // Each cycle also shows another colouring-in outline and opens the maker's pages, so
    // pictures that nothing shows any more pile up unless the catalogue's refill lets them go.
    PainterGame* drawing = PainterGame::Instance;
    auto cycle = [&](int i) {
        drawing->LoadLevel({i % 7});
        PictureManager::Instance->NextSlide();
        select->OpenMaker();
        // Clicking each tab of the three bars opens every page in turn, which loads the pictures
        // of pages that would otherwise stay closed.
        for (auto* tabs : {&maker->tabs_textures, &maker->tabs_colors, &maker->tabs_items})
            for (auto& tab : *tabs) tab->OnClick();
        maker->StopMaking();
        select->ShowSelect_01();
        Frames(1);
        select->ShowSelect_04();
        Frames(1);
    };
    // The first cycle fills the caches and sets the baseline. Cycle 99 shows outline 99 % 7 = 1
    // where cycle 0 showed outline 0, so the totals match only if the old outline was released and
    // the new one takes as much memory.
    cycle(0);
    const Resources::CacheStats first = Resources::cacheStats();
    for (int i = 1; i < 100; ++i) cycle(i);
    const Resources::CacheStats last = Resources::cacheStats();
    EXPECT_EQ(last.textures, first.textures);
    EXPECT_EQ(last.textureBytes, first.textureBytes);
    EXPECT_EQ(last.assets, first.assets);
    // Thirty pictures of 200 by 200 pixels at 4 bytes each come to 4,800,000 bytes. The figure
    // guards against a flat result that is flat only because nothing was loaded.
    EXPECT_GT(first.textureBytes, 30u * 200 * 200 * 4) << "the thirty previews are held while their cells show them";
    EXPECT_EQ(GameObject::Find("/Canvas/SelectContainer/Select_1/Scroll/Grid")->transform()->childCount(),
              select->optim_Select->RecordCount())
        << "cells are reused";
}

TEST_F(CatalogueScreenTest, ShopLockedSlimeIsBoughtOnceAndThenPlays) {
    // The later checks expect exactly 150 minus the price, so they rely on the wallet being empty
    // before this line.
    wallet->AddCurrency(150, -1);
    select->ShowSelect_01();
    Frames(1);
    const auto& rec = select->optim_Select->info[3];
    ASSERT_TRUE(rec.IsEnableLockItem);
    ASSERT_EQ(rec.typeLock, TypeOfLock::Shop);
    GameObject* overlay = FindByPath(SlimeCell(3)->path() + "/Lock/Overlay");
    ASSERT_TRUE(overlay && overlay->activeInHierarchy());
    // Buying and playing are two separate clicks: this one on the lock's overlay pays and stores
    // the unlock, and the later one on the cell loads the slime.
    overlay->GetComponent<Button>()->Click();
    EXPECT_EQ(Store::GetInt(LockItem::StoredKey(rec.itemIndex)), 1);
    EXPECT_EQ(Coins(), 150 - rec.price);
    EXPECT_FALSE(overlay->activeInHierarchy());
    SlimeCell(3)->SendMessage("OnClick");
    EXPECT_EQ(SlimeSettings::Instance->currentSettingsIndex, rec.settingsNum);
    // Back in the catalogue the slime stays open and costs nothing more.
    select->ShowSelect_01();
    EXPECT_FALSE(FindByPath(SlimeCell(3)->path() + "/Lock/Overlay")->activeInHierarchy());
    EXPECT_EQ(Coins(), 150 - rec.price);
}

TEST_F(CatalogueScreenTest, TabBarFollowsTheShownScreenAndHidesInTheMaker) {
    struct Row {
        const char* message;
        const char* on;
    };
    for (const Row& r : {Row{"ShowSelect_01", "SlimesTab"}, Row{"ShowSelect_04", "MySlimesTab"},
                         Row{"OpenSelectContainer_Mode3", "DrawTab"}}) {
        SCOPED_TRACE(r.on);
        // SendMessage finds the method by its name at run time, so renaming one of these methods
        // breaks this test and not the build.
        GameObject::Find("/Game")->SendMessage(r.message);
        // All three tabs are compared for each screen, which also catches a tab that stays on
        // after its screen has gone.
        for (const char* tab : {"SlimesTab", "MySlimesTab", "DrawTab"}) EXPECT_EQ(TabOn(tab), std::string(tab) == r.on);
    }
    select->OpenMaker();
    EXPECT_FALSE(GameObject::Find("/Canvas/SelectContainer/ModeBar")->activeSelf());
}

TEST_F(CatalogueScreenTest, DrawingCameraFramesTheCanvasSoTheWholeScreenMapsOntoIt) {
    // Taken before the drawing mode moves the camera, as the position that other modes must get
    // back at the end.
    const Vector3 playCamera = Camera::main()->transform()->position();
    // The first and third sizes share the shape 9:16 but not the pixel count, while the second is
    // narrower at 1:2. Framing therefore has to follow both the shape and the resolution.
    for (Vector2 screen : {Vector2(720, 1280), Vector2(720, 1440), Vector2(1080, 1920)}) {
        SCOPED_TRACE(screen.y);
        Engine::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        select->ShowSelect_03_JustDraw();
        const Mesh& mesh = *slime->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
        const Transform* t = slime->transform();
        // The two opposite corners of the mesh's bounds are projected to pixels. Either may land
        // left or right, above or below, depending on how the slime is turned, hence the min and
        // max in the checks, which allow one pixel of rounding.
        const Vector3 lo = Camera::main()->WorldToScreenPoint(t->TransformPoint(mesh.bounds.min()));
        const Vector3 hi = Camera::main()->WorldToScreenPoint(t->TransformPoint(mesh.bounds.max()));
        EXPECT_NEAR(std::min(lo.x, hi.x), 0, 1.0f);
        EXPECT_NEAR(std::max(lo.x, hi.x), screen.x, 1.0f);
        EXPECT_NEAR(std::min(lo.y, hi.y), 0, 1.0f);
        EXPECT_NEAR(std::max(lo.y, hi.y), screen.y, 1.0f);
        EXPECT_EQ(SlimeMaterial()->mainTexture(), PictureManager::Instance->drawTexture)
            << "the slime shows the canvas";
        select->OpenSelectContainer_Mode3();
    }
    select->LoadGame(1, 0, 0, -1);
    EXPECT_EQ(Camera::main()->transform()->position(), playCamera) << "other modes get the camera back";
    EXPECT_EQ(Camera::main()->fieldOfView, game->basicFOV);
}

TEST_F(CatalogueScreenTest, SlimeInPlayFitsTheScreenBelowTheTopBarOnEveryShapeAndAfterDrawing) {
    // A failed ASSERT inside this lambda returns from the lambda alone, so the loop below still
    // goes on to its next step.
    const auto fitted = [&](int w, int h) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Frames(2);
        const Mesh& mesh = *slime->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
        const Matrix4 m = slime->transform()->localToWorldMatrix();
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        // Each vertex is projected on its own, because the corners of a bounding box can lie well
        // outside a rounded mesh and would make it look larger than it is.
        for (const Vector3& v : mesh.vertices) {
            const Vector3 p = Camera::main()->WorldToScreenPoint(m.MultiplyPoint3x4(v));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        Rect back;
        ASSERT_TRUE(UiScreenRect(GameObject::Find("/Canvas/GameContainer/BtnBack"), back));
        // The side margins are 3 percent of the width: at 540 pixels the slime has to stay between
        // 16.2 and 523.8.
        EXPECT_GE(x0, 0.03f * w);
        EXPECT_LE(x1, 0.97f * w);
        EXPECT_GE(y0, 0.0f);
        // Screen y grows upwards, so back.y is the lower edge of the back button and the slime's
        // top must not pass it.
        EXPECT_LE(y1, back.y);
        // One axis limits the size, so filling 80 percent of either is enough: at a width of 540
        // that is more than 432 pixels across.
        EXPECT_TRUE(x1 - x0 > 0.8f * w || y1 - y0 > 0.8f * back.y) << "as large as the screen allows";
    };
    for (Vector2 screen : {Vector2(540, 1260), Vector2(540, 1170), Vector2(768, 1024), Vector2(1280, 720)}) {
        const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
        Engine::SetScreenSize(w, h);
        select->ShowSelect_01();
        SlimeCell(0)->GetComponent<SelectLizun>()->OnClick();
        fitted(w, h);
        // The drawing mode frames its canvas itself; play framed again afterwards.
        select->ShowSelect_03_JustDraw();
        Frames(1);
        select->OpenSelectContainer_Mode3();
        select->ShowSelect_01();
        SlimeCell(0)->GetComponent<SelectLizun>()->OnClick();
        fitted(w, h);
    }
}

TEST_F(CatalogueScreenTest, JustDrawAndMixColoursOpenTheirOwnPanels) {
    struct Row {
        bool mixing;
        bool simple, mixPanel, drawButton;
    };
    // Both rows open the same screen and mode 3; only the flag decides between the mixing panel
    // and the simple colours with their drawing button.
    for (const Row& r : {Row{true, false, true, false}, Row{false, true, false, true}}) {
        SCOPED_TRACE(r.mixing);
        select->ShowSelect_03(r.mixing);
        EXPECT_EQ(Screen(), "Select_3");
        EXPECT_EQ(game->mode, 3);
        EXPECT_EQ(select->mode3_simpleColors->activeSelf(), r.simple);
        EXPECT_EQ(select->mode3_mixingGame->activeSelf(), r.mixPanel);
        EXPECT_EQ(select->btnDrawUI->activeSelf(), r.drawButton);
        EXPECT_EQ(PainterGame::Instance->isMixing, r.mixing);
        // A white corner pixel shows that opening either panel starts from a blank canvas.
        const Color corner = PictureManager::Instance->drawTexture->GetPixel(0, 0);
        EXPECT_EQ(corner, Color::white());
        select->OpenSelectContainer_Mode3();
    }
}

TEST_F(CatalogueScreenTest, DrawingButtonTogglesTheToolsAndShowingThemTurnsPaintingOn) {
    select->ShowSelect_03_JustDraw();
    Painter* painter = PainterGame::Instance->GetComponent<Painter>();
    Tab* tab = select->btnDrawUI->GetComponent<Tab>();
    ASSERT_TRUE(painter && tab);
    EXPECT_TRUE(tab->isOn());
    // The tools are already open after ShowSelect_03_JustDraw, so the first press hides them and
    // the second brings them back.
    GameObject::Find("/Game")->SendMessage("BtnDrawing");
    EXPECT_FALSE(select->select_3->activeSelf());
    EXPECT_FALSE(tab->isOn());
    // Set by hand to a value other than 2, so that the 2 checked at the end can only come from the
    // tools being shown again.
    painter->canDraw = 1;
    GameObject::Find("/Game")->SendMessage("BtnDrawing");
    EXPECT_TRUE(select->select_3->activeSelf());
    EXPECT_TRUE(tab->isOn());
    EXPECT_EQ(painter->canDraw, 2);
}

}  // namespace
}  // namespace gloop::test
