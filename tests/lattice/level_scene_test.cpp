// The level scene: its start-up loads the stored level into the sheet, light and
// material; the decoration buttons' video locks; the way back with the advert pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "host/external_interface_handler.h"
#include "lattice/game_manager.h"
#include "lattice/level_keys.h"
#include "lattice/level_records.h"
#include "lattice/register.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

// Drives the level scene from outside: a test puts values into the store, loads the scene, runs
// frames, and then reads the controller, the scene objects, the log and the store. The stored
// level number is the input of start-up, so it has to be written before the scene is loaded. Video
// and advert requests go through the external interface handler, whose request list shows what was
// asked of the host. The store outlives a scene load, which lets a test open the scene again and
// see what was kept.
class LevelSceneTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        RegisterUiComponents();
        RegisterLatticeComponents();
    }
    // A negative level skips the write, so the scene starts with no level stored by this call. The
    // one frame after loading lets start-up finish before the controller is handed back.
    GameManager* Open(int level) {
        if (level >= 0) Store::SetInt(LevelKeys::kSlimeIndex, level);
        EXPECT_TRUE(SceneManager::LoadSceneNow("DefaultSlimeScene"));
        Engine::Frames(1);
        return GameManager::Instance;
    }
    static Button* Deco(int k) {
        return GameObject::Find("/Canvas/DownPanel/Deco" + std::to_string(k))->GetComponent<Button>();
    }
    // The lock is a button of its own, placed as the first child of the decoration button, so the
    // order of children in the scene matters here.
    static Button* LockOf(int k) { return Deco(k)->transform()->GetChild(0)->gameObject()->GetComponent<Button>(); }
    static std::string Label() {
        return GameObject::Find("/Canvas/DownPanel/Level/Number")->GetComponent<gloop::Label>()->text;
    }
    static const std::vector<std::string>& Requests() { return ExternalInterfaceHandler::Instance()->requests(); }
};

TEST_F(LevelSceneTest, EveryShippedLevelOpensWithItsParametersAndWithoutAWarning) {
    // Levels must be numbered from 1 without a gap, because the loop ends at the first number that
    // has no file.
    for (int n = 1; std::filesystem::exists(test::AssetsRoot() + "/DefaultLevelData/" + std::to_string(n) + ".json");
         ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // The log would otherwise carry lines over from the level before, and the two checks at
        // the end of the loop are meant for this level alone.
        Log::Clear();
        GameManager* gm = Open(n);
        ASSERT_TRUE(gm);
        // The record is read a second time, apart from the scene, so the expected values follow
        // the data files and need no edit when a level is retuned.
        const SlimeScriptableData want = SlimeScriptableData::Load("DefaultLevelData/" + std::to_string(n));
        EXPECT_EQ(gm->level, n);
        EXPECT_EQ(Label(), std::to_string(n));
        EXPECT_TRUE(gm->sheet.built());
        EXPECT_FLOAT_EQ(gm->sheet.velocityDecay, want.velocityDecay);
        EXPECT_FLOAT_EQ(gm->sheet.stretchFactor, want.stretchFactor);
        EXPECT_FLOAT_EQ(gm->sheet.physicsSpeed, want.physicsSpeed);
        EXPECT_FLOAT_EQ(gm->sheet.materialStickiness, want.materialStickiness);
        EXPECT_FLOAT_EQ(gm->sheet.fingerPressStrength, want.fingerPressStrength);
        EXPECT_EQ(gm->sheet.flipProtectionLevel, want.flipProtectionLevel);
        EXPECT_EQ(gm->ambientLightColor, static_cast<Color>(want.ambientLightColor));
        auto* renderer = gm->GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer->sharedMaterial());
        // The suffix shows that the renderer holds a private copy, so changes made for one level
        // do not reach the shared material.
        EXPECT_EQ(renderer->sharedMaterial()->name, "LevelSlime (Instance)");
        ASSERT_TRUE(renderer->sharedMaterial()->mainTexture());
        EXPECT_EQ(renderer->sharedMaterial()->mainTexture()->name, want.slimeMat->mainTx);
        EXPECT_FLOAT_EQ(renderer->sharedMaterial()->GetFloat("_Glossiness"), want.slimeMat->smoothness);
        EXPECT_EQ(Application::targetFrameRate(), 60);
        EXPECT_EQ(Application::vSyncCount(), 0);
        Engine::Frames(30);
        EXPECT_LT(gm->sheet.MaxDepth(), 1.0f) << "the level settles";
        // The streamed text is evaluated only when the check fails, which means the list has an
        // entry and front() is valid.
        EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
        EXPECT_TRUE(Log::Errors().empty());
    }
}

// With no stored number the controller falls back on level 0, which has no record. That costs
// exactly one warning, and the sheet is still built from its own defaults, such as a stretch
// factor of 0.49.
TEST_F(LevelSceneTest, WithoutAStoredLevelLevelZeroIsAskedForAndTheDefaultSheetPlays) {
    GameManager* gm = Open(-1);
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->level, 0);
    EXPECT_EQ(Label(), "0");
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_EQ(Log::Warnings()[0], "Missing level record: DefaultLevelData/0");
    EXPECT_TRUE(gm->sheet.built()) << "a missing level still opens";
    EXPECT_FLOAT_EQ(gm->sheet.stretchFactor, 0.49f);
    // The scene's own material and light stay as the scene has them.
    EXPECT_EQ(gm->GetComponent<MeshRenderer>()->sharedMaterial()->mainTexture()->name, "LatticeSwirl");
    Engine::Frames(10);
    EXPECT_TRUE(std::isfinite(gm->sheet.MaxDepth()));
}

TEST_F(LevelSceneTest, APointLightRecordTurnsTheSceneLightAndKeepsItsType) {
    GameManager* gm = Open(6);  // stored as a point light, unturned
    Light* light = gm->DirectionalLight.get();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type, LightType::Directional);
    const Quaternion want = Quaternion::Euler(10, -8, 0), got = light->transform()->localRotation;
    // A quaternion and its negative describe the same turn, so the test takes the absolute value
    // of the dot product: 1 means equal rotations, whichever sign came out.
    EXPECT_NEAR(std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1.0f, 1e-5f);
    EXPECT_GE(light->intensity, 0.5f);
    EXPECT_LE(light->intensity, 1.7f);
}

TEST_F(LevelSceneTest, DecorationButtonsOpenForGoodAfterOneVideo) {
    // Button 3 is marked as opened before the scene loads, so start-up has one open button to tell
    // apart from the three locked ones.
    Store::SetInt(LevelKeys::ChildItem(3), 1);
    Open(2);
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE("button " + std::to_string(k));
        EXPECT_EQ(Deco(k)->interactable, k == 3);
        EXPECT_EQ(LockOf(k)->gameObject()->activeSelf(), k != 3);
    }
    LockOf(4)->Click();  // stand-alone host: the video is watched at once
    EXPECT_EQ(Requests().back(), "Show_Video_Ads");
    // The click has already run the whole round trip by this point: request, answer, stored mark,
    // opened button. No frame is needed in between.
    EXPECT_EQ(Store::GetInt(LevelKeys::ChildItem(4)), 1);
    EXPECT_TRUE(Deco(4)->interactable);
    EXPECT_FALSE(LockOf(4)->gameObject()->activeSelf());
    // The second argument carries the button number and the third the answer as text, so a refused
    // video for button 5 must leave that button as it was.
    GameManager::Instance->VideoAdsCallBack(eEXTERNAL_REQ_TYPE::Show_Video_Ads, "5", "false");
    EXPECT_FALSE(Deco(5)->interactable) << "only a true answer opens";
    Open(2);  // the next visit
    EXPECT_TRUE(Deco(4)->interactable);
    EXPECT_FALSE(Deco(5)->interactable);
    Deco(4)->Click();
    // The kind is one less than the button's number, so button 4 selects kind 3.
    EXPECT_EQ(GameManager::Instance->decoKind, 3);
    EXPECT_EQ(GameManager::Instance->childObjects.size(), 170u);
}

// The stored count alternates between 1 and 0. Visit 1 leaves it at 1 without an advert, visit 2
// shows the advert and sets it back to 0, and visit 3 starts the pair again.
TEST_F(LevelSceneTest, LeavingShowsAFullScreenAdvertOnEverySecondReturnByButtonOrBackKey) {
    InputFrame back;
    back.keysDown.push_back(KeyCode::Escape);
    for (int visit = 1; visit <= 6; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        Open(1);
        // Odd visits leave through the method and even visits through the Escape key. Both ways
        // have to move the same counter, or the alternation breaks.
        if (visit % 2) GameManager::Instance->BackToMainMenu();
        else Engine::Frame(back);
        int adverts = 0;
        for (const auto& r : Requests()) adverts += r == "Show_FullScreen_Ads";
        EXPECT_EQ(adverts, visit % 2 == 0 ? 1 : 0);
        EXPECT_EQ(Store::GetInt(LevelKeys::kFullScreenAdsCount), visit % 2);
        EXPECT_FALSE(Store::dirty()) << "saved on the way out";
        // Until the main menu exists the change is refused with a warning; once it does,
        // the menu opens at the frame's end.
        if (!std::filesystem::exists(test::AssetsRoot() + "/Scenes/MainMenuScene.json")) {
            ASSERT_FALSE(Log::Warnings().empty());
            EXPECT_NE(Log::Warnings().back().find("'MainMenuScene'"), std::string::npos) << Log::Warnings().back();
        } else {
            Engine::Frames(1);
            EXPECT_EQ(SceneManager::activeSceneName(), "MainMenuScene");
        }
        // The handler keeps its request list for as long as it lives. Removing it and running a
        // frame gives the next visit an empty list, so the advert count stays per visit.
        Destroy(ExternalInterfaceHandler::Instance()->gameObject());
        Engine::Frames(1);
    }
}

TEST_F(LevelSceneTest, ASecondControllerIsReportedAndTakesOver) {
    GameManager* first = Open(1);
    GameObject* other = GameObject::Create("Other");
    // No frame runs between adding the component and the checks, so the takeover and the error
    // have to happen while the component is being added.
    auto* second = other->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance, second);
    EXPECT_NE(first, second);
    ASSERT_FALSE(Log::Errors().empty());
    // The text is compared letter by letter, spelling included, so the message and this literal
    // must change together.
    EXPECT_EQ(Log::Errors().back(), "Muliple GameManager instances detected");
}

TEST_F(LevelSceneTest, TheDumpShowsTheLevelItsParametersAndTheDecorations) {
    GameManager* gm = Open(17);
    // Kind 2 is chosen directly, without a button or its lock, and on this level it places the 220
    // decorations expected below.
    gm->OnLoadChildElements(2);
    nlohmann::json state;
    DumpWriter out(state);
    ASSERT_TRUE(gm->DumpState(out));
    EXPECT_EQ(state["level"], 17);
    EXPECT_EQ(state["decorations"], 220);
    EXPECT_EQ(state["decoKind"], 2);
    const SlimeScriptableData want = SlimeScriptableData::Load("DefaultLevelData/17");
    EXPECT_FLOAT_EQ(state["materialStickiness"].get<float>(), want.materialStickiness);
    EXPECT_EQ(state["flipProtectionLevel"], static_cast<int>(want.flipProtectionLevel));
    // These keys are checked for presence only; a renamed or dropped key is what fails here.
    for (const char* key : {"ambientLightColor", "overrideTextureHue", "textureOverrideColor", "applyInitialForces",
                            "refractionLevel", "velocityDecay", "stretchFactor", "tightnessFactor", "physicsSpeed",
                            "materialStickiness", "pokeEffect", "relativeMovementConstraint", "isFixedDuringSwipe",
                            "flipProtectionLevel", "fingerPressStrength", "fingerRadius", "fingerStrength"})
        EXPECT_TRUE(state.contains(key)) << key;
}

}  // namespace
}  // namespace gloop
