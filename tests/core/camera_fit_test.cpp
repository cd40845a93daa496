// The sandbox on every screen shape: the slime fits with its margin between the label and
// the buttons, and the buttons are finger-sized but never a big slice of a small screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "common/engine_fixture.h"
#include "core/camera_fit.h"
#include "core/register.h"
#include "deform/register.h"
#include "lattice/register.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "util/register.h"

namespace gloop {
namespace {

// Loads the sandbox and menu scenes at many screen sizes, densities and insets, and compares the
// projected box of the slime or the sheet with the boxes of the widgets around it. Each case sets
// the screen first, then loads the scene, runs three frames and measures. UiScreenRect gives the
// widget boxes and ScreenBox the mesh boxes, both in pixels with y growing upwards, so a widget's
// y is its lower edge and the label lies above the buttons.
class CameraFitTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        RegisterPlatformComponents();
        RegisterUiComponents();
        RegisterUtilComponents();
        RegisterDeformComponents();
        RegisterLatticeComponents();
        RegisterCoreComponents();
    }
    // The projected screen box of a renderer's rest mesh.
    static Rect ScreenBox(const GameObject* go) {
        // The object must carry one of these two components with a mesh set, since the loop reads
        // through the pointer. Where both exist, the MeshFilter's mesh wins because it is looked
        // up last.
        std::shared_ptr<Mesh> mesh;
        if (auto* s = go->GetComponent<SkinnedMeshRenderer>()) mesh = s->sharedMesh;
        if (auto* f = go->GetComponent<MeshFilter>()) mesh = f->sharedMesh;
        // The box starts inside out so that the first vertex sets all four edges. A mesh without
        // vertices would come back with a width of -2e9 and fail the size checks.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        const Matrix4 m = go->transform()->localToWorldMatrix();
        for (const Vector3& v : mesh->vertices) {
            // The main camera is looked up at the time of the call, so after the switch to the
            // sheet the box is measured through the camera that shows the sheet.
            const Vector3 s = Camera::main()->WorldToScreenPoint(m.MultiplyPoint3x4(v));
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_F(CameraFitTest, SlimeAndSheetFitBetweenTheWidgetsOnEveryScreen) {
    const struct {
        int w, h;
        float dpi;
    } screens[] = {{540, 1260, 320}, {720, 1280, 320}, {390, 844, 96},    {1080, 2340, 440},
                   {960, 720, 160},  {1280, 720, 96},  {2340, 1080, 440}, {768, 1024, 132}};
    for (const auto& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        Engine::SetScreenSize(sc.w, sc.h);
        Engine::SetScreenDpi(sc.dpi);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Sandbox"));
        Engine::Frames(3);
        Rect label, buttons;
        ASSERT_TRUE(UiScreenRect(GameObject::Find("/UI/PresetLabel"), label));
        ASSERT_TRUE(UiScreenRect(GameObject::Find("/UI/Buttons"), buttons));
        // Finger-sized buttons: 10 mm, or 15 % of the short side where that is less.
        const float mm = sc.dpi / 25.4f;
        Rect button;
        ASSERT_TRUE(UiScreenRect(GameObject::Find("/UI/Buttons/Next"), button));
        // The expected height takes either branch. At 540x1260 and 320 dpi, 10 mm is 126 px but 15
        // % of 540 is 81 px, so 81 wins. At 390x844 and 96 dpi, 10 mm is about 38 px, less than
        // 58.5, and wins.
        EXPECT_NEAR(button.height, std::min(10 * mm, 0.15f * std::min(sc.w, sc.h)), 1.0f);
        EXPECT_GE(button.x, 0.0f);
        EXPECT_LE(button.x + button.width, static_cast<float>(sc.w));
        EXPECT_GE(button.y, 0.0f);
        EXPECT_LE(label.y + label.height, static_cast<float>(sc.h));

        for (const char* target : {"/Slime", "/LatticeRoot/Sheet"}) {
            SCOPED_TRACE(target);
            // The slime is measured first, in the view the scene loads with. The toggle then hides
            // it and shows the sheet, so the order of the targets matters; reloading for the next
            // screen size starts again from the slime.
            if (std::string(target) == "/LatticeRoot/Sheet") {
                GameObject::Find("/Sandbox")->SendMessage("ToggleLattice", MessageArg());
                Engine::Frames(2);
            }
            const Rect box = ScreenBox(GameObject::Find(target));
            // The height between the top of the button row and the lower edge of the label. With
            // buttons ending at 200 and the label starting at 1000 it is 800, and the box must lie
            // between 232 and 968.
            const float free = label.y - (buttons.y + buttons.height);
            // Inside the screen's width and the free band, each with at least 4 % to spare
            // (the fit aims at 5 %), and filling one of them up to its margins.
            EXPECT_GE(box.x, 0.04f * sc.w);
            EXPECT_LE(box.x + box.width, 0.96f * sc.w);
            EXPECT_GE(box.y, buttons.y + buttons.height + 0.04f * free);
            EXPECT_LE(box.y + box.height, label.y - 0.04f * free);
            // Without a lower limit a tiny slime would pass the margin checks above. One direction
            // is enough, because the mesh keeps its proportions and the other direction may have
            // room left over.
            EXPECT_TRUE(box.width > 0.85f * sc.w || box.height > 0.85f * free);
        }
    }
}

TEST_F(CameraFitTest, MenuSlimeFitsBetweenTheTaglineAndTheButtonsOnEveryScreen) {
    for (const auto& [w, h] : {std::pair{540, 1260}, {720, 1280}, {390, 844}, {768, 1024}, {1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Engine::SetScreenSize(w, h);
        ASSERT_TRUE(SceneManager::LoadSceneNow("MainMenuScene"));
        Engine::Frames(3);
        Rect tagline, buttons;
        ASSERT_TRUE(UiScreenRect(GameObject::Find("/Canvas/Tagline"), tagline));
        ASSERT_TRUE(UiScreenRect(GameObject::Find("/Canvas/Buttons"), buttons));
        const Rect box = ScreenBox(GameObject::Find("/Slime"));
        EXPECT_GE(box.x, 0.04f * w);
        EXPECT_LE(box.x + box.width, 0.96f * w);
        // Upwards and downwards the menu only asks for no overlap with the widgets; the 4 % margin
        // applies sideways, which at 390 px wide means from 15.6 to 374.4.
        EXPECT_GE(box.y, buttons.y + buttons.height);
        EXPECT_LE(box.y + box.height, tagline.y);
    }
}

TEST_F(CameraFitTest, WidgetsAndSlimeKeepClearOfTheNotchAndTheSystemBars) {
    // A phone with a notch at the top and a gesture bar at the bottom, upright and sideways.
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        const int w = sideways ? 2340 : 1080, h = sideways ? 1080 : 2340;
        const float left = sideways ? 130 : 0, bottom = sideways ? 40 : 60, right = sideways ? 130 : 0,
                    top = sideways ? 0 : 140;
        Engine::SetScreenSize(w, h);
        Engine::SetScreenDpi(440);
        // The order is left, bottom, right, top, in pixels. Upright this leaves y from 60 to 2200
        // for the widgets; sideways it leaves x from 130 to 2210 and y from 40 up.
        Engine::SetSafeInsets(left, bottom, right, top);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Sandbox"));
        Engine::Frames(3);
        for (const char* path :
             {"/UI/PresetLabel", "/UI/Buttons/Previous", "/UI/Buttons/Next", "/UI/Buttons/Lattice"}) {
            SCOPED_TRACE(path);
            Rect r;
            ASSERT_TRUE(UiScreenRect(GameObject::Find(path), r));
            EXPECT_GE(r.x, left);
            EXPECT_LE(r.x + r.width, w - right);
            EXPECT_GE(r.y, bottom);
            EXPECT_LE(r.y + r.height, h - top);
        }
        const Rect box = ScreenBox(GameObject::Find("/Slime"));
        // Upright both side insets are 0, so these two checks only compare with the screen edges;
        // the sideways pass is the one that tests the insets.
        EXPECT_GE(box.x, left);
        EXPECT_LE(box.x + box.width, w - right);
    }
    Engine::SetSafeInsets(0, 0, 0, 0);
}

}  // namespace
}  // namespace gloop
