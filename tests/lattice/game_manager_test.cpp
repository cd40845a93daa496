// The lattice slime on the engine: fingers from the touch package, the panel fade, the
// texture set-up, the dump and the frame's allocations.
#include "lattice/game_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/alloc_counter.h"
#include "common/engine_fixture.h"
#include "lattice/register.h"
#include "lattice/texture_readable.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

// Builds a small scene by hand and drives a GameManager through it with made-up input frames.
// Tests project sheet points to screen pixels, pass them as fingers to Engine::Frame, and then
// read the sheet, the panel, the sound volume or the log. The texture tests instead give the
// renderer a material before Init and read back its pixels. The final test loads a whole scene and
// checks the state that the manager dumps.
class GameManagerTest : public test::EngineTest {
public:
    void SetUp() override {
        test::EngineTest::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // The camera sits on the negative z side of the sheet, which is why the drag test takes
        // normals with z <= 0 as facing it, and why a press gives positive depth.
        cam->transform()->localPosition = Vector3(0, 0, -16);
        cam->AddComponent<Camera>();
        panel = GameObject::Create("DownPanel")->AddComponent<FadeGroup>();
        slime = GameObject::Create("Slime");
        slime->AddComponent<MeshFilter>();
        renderer = slime->AddComponent<MeshRenderer>();
        GameObject* sound = GameObject::Create("SlimeMove");
        sound->transform()->SetParent(slime->transform(), false);
        auto* source = sound->AddComponent<AudioSource>();
        source->clip = std::make_shared<AudioClip>();
        // The clip is pure silence; the drag test judges the source by its volume and isPlaying.
        source->clip->samples.assign(4410, 0);
        source->loop = true;
        GameObject::Create("Childrens")->transform()->SetParent(slime->transform(), false);
    }

    // Attaches the component without calling Init, so a test can still change fields that Init
    // reads, such as sheet.xmax or overrideTextureHue. Until this has run, gm is null.
    GameManager* AddManager() {
        gm = slime->AddComponent<GameManager>();
        gm->_downPanelCanvas = panel;
        return gm;
    }

    // Screen pixel of a point of the sheet (the slime sits at the origin, unrotated).
    Vector2 Screen(float x, float y) const {
        // Goes through the main camera, so it can't be used once a test has destroyed that camera.
        const Vector3 s = Camera::main()->WorldToScreenPoint(Vector3(x, y, 0));
        return Vector2(s.x, s.y);
    }

    // The frame holds this one finger only. A drag is a Began frame followed by Moved frames with
    // the same id at successive points.
    static InputFrame Touch(int id, TouchPhase phase, Vector2 at) {
        InputFrame f;
        f.fingers.push_back({id, phase, at, at, false});
        return f;
    }

    GameObject* slime = nullptr;
    MeshRenderer* renderer = nullptr;
    FadeGroup* panel = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, DragPressesTheSheetAndHidesThePanelUntilShortlyAfterRelease) {
    AddManager()->Init();
    ASSERT_EQ(GameManager::Instance, gm);
    ASSERT_EQ(gm->mesh, slime->GetComponent<MeshFilter>()->sharedMesh);
    ASSERT_EQ(gm->mesh->vertexCount(), 41 * 41);
    Engine::Frame(Touch(0, TouchPhase::Began, Screen(0, 0)));
    // Ten steps of 0.1 carry the finger from the centre to x = 1, where it is later lifted.
    for (int k = 1; k <= 10; ++k) Engine::Frame(Touch(0, TouchPhase::Moved, Screen(0.1f * k, 0)));
    EXPECT_GT(gm->sheet.CentreDepth(), 0.05f);
    // The border alone accounts for 2 * 41 + 2 * 41 - 4 = 160 fixed points, so anything above 160
    // means that a finger is holding inner points. The other tests use the same number.
    EXPECT_GT(gm->sheet.FixedCount(), 160);
    EXPECT_FLOAT_EQ(gm->lastFingerTouchTime, Time::time());
    EXPECT_NEAR(panel->alpha, 0.0f, 1e-6f);
    EXPECT_FALSE(panel->interactable);
    EXPECT_GT(gm->audioSlimeMove->volume, 0.2f);
    EXPECT_TRUE(gm->audioSlimeMove->isPlaying());
    // The mesh shows the current shape with camera-facing normals.
    EXPECT_EQ(gm->mesh->vertices, gm->sheet.newPos());
    for (const Vector3& n : gm->mesh->normals) ASSERT_LE(n.z, 0.0f);

    Engine::Frame(Touch(0, TouchPhase::Ended, Screen(1, 0)));
    const float released = Time::time();
    // Runs frames without fingers until more than 0.3 s have passed. The break comes before the
    // check, so the panel must stay blocked up to the limit and be usable again in the very frame
    // that crosses it.
    for (;;) {
        Engine::Frame(InputFrame{});
        if (Time::time() - released > 0.3f) break;
        EXPECT_FALSE(panel->interactable);
    }
    EXPECT_TRUE(panel->interactable);
    // Leaves time for the fade, which must end on exactly 1 and not just close to it.
    Engine::Frames(12);
    EXPECT_EQ(panel->alpha, 1.0f);
    EXPECT_EQ(gm->sheet.BorderMaxOffset(), 0.0f);
}

// A finger the sheet must ignore: it never presses, sounds or keeps the panel hidden.
void ExpectIgnored(GameManagerTest& t, GameManager* gm, bool startsOverUi) {
    Input::SetOverUiQuery([=](Vector2) { return startsOverUi; });
    Engine::Frame(t.Touch(1, TouchPhase::Began, t.Screen(0, 0)));
    // Read after the Began frame: a finger that starts on the sheet has set the time by now, and
    // the later moves must not renew it.
    const float firstTouch = gm->lastFingerTouchTime;
    // Called while the finger is already down, so the ban has to catch a touch in progress and not
    // only new ones.
    if (!startsOverUi) GameManager::DisableFingers();
    Input::SetOverUiQuery([](Vector2) { return false; });  // sliding onto the sheet changes nothing
    for (int k = 1; k <= 8; ++k) {
        Engine::Frame(t.Touch(1, TouchPhase::Moved, t.Screen(0.2f * k, 0.1f * k)));
        EXPECT_EQ(gm->sheet.FixedCount(), 160);
        EXPECT_EQ(gm->targetSlimeMoveAudioVol, 0.0f);
    }
    // -9999 is the value before any touch has counted. A finger that began over the interface
    // leaves it there, while a disabled one leaves the time of its first frame.
    EXPECT_EQ(gm->lastFingerTouchTime, startsOverUi ? -9999.0f : firstTouch);
}

TEST_F(GameManagerTest, FingerThatStartedOverTheInterfaceNeverActs) {
    AddManager()->Init();
    ExpectIgnored(*this, gm, true);
    EXPECT_EQ(gm->sheet.MaxDepth(), 0.0f);
    EXPECT_TRUE(panel->interactable);
}

TEST_F(GameManagerTest, DisabledFingersAreIgnoredUntilLifted) {
    AddManager()->Init();
    ExpectIgnored(*this, gm, false);
    // The same id is lifted and put down again, which shows that the ban belongs to the touch and
    // not to the id.
    Engine::Frame(Touch(1, TouchPhase::Ended, Screen(1, 1)));
    Engine::Frame(Touch(1, TouchPhase::Began, Screen(0, 0)));  // a new touch counts again
    EXPECT_GT(gm->sheet.FixedCount(), 160);
}

TEST_F(GameManagerTest, FingerNinetyNinePressesButKeepsThePanelVisible) {
    AddManager()->Init();
    Engine::Frame(Touch(99, TouchPhase::Began, Screen(0, 0)));
    Engine::Frame(Touch(99, TouchPhase::Moved, Screen(0.3f, 0)));
    EXPECT_GT(gm->sheet.FixedCount(), 160);
    EXPECT_GT(gm->sheet.CentreDepth(), 0.0f);
    // The press goes through without setting the touch time, so the panel sees no recent finger
    // and stays fully shown.
    EXPECT_EQ(gm->lastFingerTouchTime, -9999.0f);
    EXPECT_TRUE(panel->interactable);
    EXPECT_EQ(panel->alpha, 1.0f);
}

TEST_F(GameManagerTest, FrameAllocatesNothingOnceTheFingerListHasRoom) {
    AddManager()->Init();
    InputFrame two = Touch(0, TouchPhase::Began, Screen(-1, 0));
    two.fingers.push_back({1, TouchPhase::Began, Screen(1, 1), Screen(1, 1), false});
    // This frame and the Moved one below let the lists grow to two fingers before counting starts.
    Engine::Frame(two);
    two.fingers[0].phase = two.fingers[1].phase = TouchPhase::Moved;
    two.fingers[0].position = Screen(-0.5f, 0.3f);
    two.fingers[1].position = Screen(2, 0);
    Engine::Frame(two);
    test::AllocationScope scope;
    // Update is called directly so that only the manager's own allocations are counted, not those
    // of the rest of an engine frame.
    gm->Update();
    gm->Update();
    EXPECT_EQ(scope.count(), 0u);
    // Confirms that the fingers were still pressing, so the count of zero does not come from an
    // idle Update.
    EXPECT_GT(gm->sheet.FixedCount(), 160);
}

// With 8 x 4 = 32 pixels of one colour, any single pixel stands for the average, so the tests can
// sample wherever they like.
std::shared_ptr<Texture2D> Uniform(Color c) {
    auto t = std::make_shared<Texture2D>(8, 4, c);
    t->name = "Uniform";
    return t;
}

float Hue(const Color& c, float* sat = nullptr) {
    float h, s, v;
    Color::RGBToHSV(c, h, s, v);
    if (sat) *sat = s;
    return h;
}

TEST_F(GameManagerTest, TextureSetUpMakesARewritableCopyAndRehuesIt) {
    auto material = std::make_shared<Material>();
    const auto original = Uniform(Color(0.8f, 0.4f, 0.2f));
    material->SetMainTexture(original);
    renderer->SetSharedMaterial(material);
    AddManager()->Init();
    // Init must have given the renderer another material: this one holds the copy, while the
    // material set above still holds the original.
    const auto copy = renderer->sharedMaterial()->mainTexture();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(material->mainTexture(), original);  // the shared material is left alone
    EXPECT_EQ(gm->sheet.reusablePixels.size(), 32u);
    EXPECT_NEAR(gm->sheet.defaultTextureHue, Hue(original->GetPixel(0, 0)), 1e-6f);

    struct Case {
        const char* name;
        Color tint;
        float saturation;
    };
    // Middle saturation and value only turn the hue; a saturated tint saturates fully.
    float loadedSat;
    // For (0.8, 0.4, 0.2) this is (0.8 - 0.2) / 0.8 = 0.75, which the middle tint must leave as it
    // is.
    Hue(original->GetPixel(0, 0), &loadedSat);
    for (Case c : {Case{"middle tint", Color::HSVToRGB(0.6f, 0.5f, 0.5f), loadedSat},
                   Case{"saturated tint", Color::HSVToRGB(0.3f, 1, 0.5f), 1}}) {
        SCOPED_TRACE(c.name);
        const uint64_t version = copy->version();
        gm->ChangeTextureHueSaturation(c.tint);
        EXPECT_GT(copy->version(), version);
        float sat;
        const float h = Hue(copy->GetPixel(3, 2), &sat);
        // The pixel may be off by two steps of 1/255, about 0.008, whereas the hue remembered by
        // the sheet must match to 1e-6.
        EXPECT_NEAR(h, Hue(c.tint), 2.0f / 255);
        EXPECT_NEAR(sat, c.saturation, 2.0f / 255);
        EXPECT_NEAR(gm->sheet.currentTextureHue, Hue(c.tint), 1e-6f);
    }
}

TEST_F(GameManagerTest, OverrideHueIsAppliedWhenTheSheetIsBuilt) {
    auto material = std::make_shared<Material>();
    material->SetMainTexture(Uniform(Color(0.2f, 0.6f, 0.3f)));
    renderer->SetSharedMaterial(material);
    AddManager();
    gm->overrideTextureHue = true;
    gm->textureOverrideColor = Color::HSVToRGB(0.9f, 0.5f, 0.5f);
    gm->Init();
    // The loaded green has a hue of 0.375, so 0.9 can only come from the override, applied by Init
    // without a separate call to change the hue.
    EXPECT_NEAR(Hue(renderer->sharedMaterial()->mainTexture()->GetPixel(0, 0)), 0.9f, 2.0f / 255);
}

TEST_F(GameManagerTest, NoTextureNoSheetNoCameraAreNotFatal) {
    AddManager();
    gm->sheet.xmax = 0;  // nothing can be built
    gm->Init();
    EXPECT_FALSE(gm->sheet.built());
    gm->ChangeTextureHueSaturation(Color::red());
    DestroyImmediate(GameObject::Find("Main Camera"));
    // Raw pixels, since there is no camera left to project with. Two frames are sent so that a
    // camera warning repeated per frame would raise the count to three.
    Engine::Frame(Touch(0, TouchPhase::Began, {300, 600}));
    Engine::Frame(Touch(0, TouchPhase::Moved, {320, 600}));
    EXPECT_EQ(Log::Warnings().size(), 2u);  // the size, and the missing camera once
}

TEST_F(GameManagerTest, LatticeLabSceneBuildsAndDumpsTheSheetState) {
    // The component types are registered before the load, which has to create the scene's objects
    // from them.
    RegisterPlatformComponents();
    RegisterUiComponents();
    RegisterLatticeComponents();
    ASSERT_TRUE(SceneManager::LoadSceneNow("LatticeLab"));
    Engine::Frame(InputFrame{});
    ASSERT_TRUE(GameManager::Instance);
    // AddManager is not called in this test, so Instance is the scene's own manager and gm stays
    // null.
    GameManager* lab = GameManager::Instance;
    ASSERT_TRUE(lab->sheet.built());
    ASSERT_FALSE(lab->sheet.defaultHSVs.empty()) << "the scene's texture did not load";
    EXPECT_NE(lab->sheet.refractionLevel, 0.0f);
    // The scene decides where the slime stands, so the finger is aimed at its actual position
    // instead of at the origin that Screen assumes.
    const Vector3 screen = Camera::main()->WorldToScreenPoint(lab->transform()->position());
    const Vector2 centre(screen.x, screen.y);
    Engine::Frame(Touch(2, TouchPhase::Began, centre));
    for (int k = 1; k <= 6; ++k) Engine::Frame(Touch(2, TouchPhase::Moved, centre + Vector2(8.0f * k, 0)));
    nlohmann::json state;
    DumpWriter out(state);
    ASSERT_TRUE(lab->DumpState(out));
    EXPECT_EQ(state["points"], 41 * 41);
    EXPECT_GT(state["centreDepth"].get<float>(), 0.0f);
    EXPECT_GE(state["maxDepth"].get<float>(), state["centreDepth"].get<float>());
    EXPECT_EQ(state["borderMaxOffset"].get<float>(), 0.0f);
    EXPECT_GT(state["fixedCount"].get<int>(), 160);
    EXPECT_FLOAT_EQ(state["currentPhysicsSpeed"].get<float>(), lab->sheet.currentPhysicsSpeed);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
}

}  // namespace
}  // namespace gloop
