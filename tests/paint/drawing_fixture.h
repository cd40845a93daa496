// The drawing mode built from scene data: "/Drawing" with the painter, the drawing-mode
// controller and the picture manager; a canvas with the toast template, the controls that a
// screenshot hides, the webcam hint, two mixing-colour rows, the third-colour panel, the
// slide buttons and the outline view.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "audio/register.h"
#include "common/engine_fixture.h"
#include "economy/register.h"
#include "paint/painter.h"
#include "paint/painter_game.h"
#include "paint/picture_manager.h"
#include "paint/register.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "util/register.h"

namespace gloop::test {

// SetUp only registers component types; a test calls Build itself, so it can choose PainterGame
// fields and colour counts first. Until then game_, pictures_ and painter_ are null.
class DrawingTest : public EngineTest {
protected:
    // The scene records name their components by string, such as "UiCanvas", so registration has
    // to come before Build. The base set-up runs first.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterUiComponents();
        RegisterUtilComponents();
        RegisterAudioComponents();
        RegisterEconomyComponents();
        RegisterPaintComponents();
    }

    /// Colour records of one kind (0 Up, 1 Down, 2 Additional): `n` greys and blues.
    static nlohmann::json Colours(int kind, int n) {
        // Starts as an explicit array so that n = 0 gives an empty list and not a JSON null.
        nlohmann::json list = nlohmann::json::array();
        // Record 0 is (0, 0.6, 1) and record 3 is (0.15, 0.6, 0.88); kind 1 has green 0.2 instead.
        // Channels stay within 0 to 1 up to n = 21, where the last red is 1.0.
        for (int i = 0; i < n; ++i)
            list.push_back({{"IsEnableItem", true},
                            {"IsEnableLockItem", false},
                            {"customPath", "Drawing/MixingColors/Swatch"},
                            {"type", kind},
                            {"color", {0.05f * i, kind == 1 ? 0.2f : 0.6f, 1.0f - 0.04f * i, 1}}});
        return list;
    }

    // The grid path is built from the name, so the row must be a direct child of "/Canvas" and its
    // name unique there. The Grid child the path points to is part of the same record.
    static nlohmann::json Row(const std::string& name, const nlohmann::json& records, bool active = true) {
        return {{"name", name},
                {"active", active},
                {"components",
                 {{{"type", "OptimizationMixingColors"},
                   {"gridItems", "/Canvas/" + name + "/Grid"},
                   {"cellTemplate", "Prefabs/Catalogue/MixingCell"},
                   {"gridItemsSettings", {{"cellWidth", 120}, {"cellHeight", 120}, {"rowLimit", 0}}},
                   {"info", records}}}},
                {"children", {{{"name", "Grid"}, {"components", {{{"type", "UiRect"}}, {{"type", "UiGrid"}}}}}}}};
    }

    /// Builds the scene and runs its first frame (wake and start). `game` adds fields to the
    /// PainterGame record.
    void Build(const nlohmann::json& game = nlohmann::json::object(), int upColours = 3, int downColours = 3) {
        // These paths must match the names in the canvas record below. "/Canvas/Third" serves two
        // fields, so renaming that row means changing both.
        nlohmann::json pg = {{"type", "PainterGame"},
                             {"productName", "Gloop"},
                             {"toastTemplate", "/Canvas/ToastTemplate"},
                             {"toastContainer", "/Canvas/Toasts"},
                             {"switchoffObjects", {"/Canvas/Tools", "/Canvas/Back"}},
                             {"webcamControls", {"/Canvas/Hint"}},
                             {"paintControls", {"/Canvas/Tools"}},
                             {"selectColors", {"/Canvas/RowUp", "/Canvas/RowDown"}},
                             {"thirdColorSelect", "/Canvas/Third"},
                             {"selectMode3", "/Canvas/Third"},
                             {"btnOpenThirdColorSelect", "/Canvas/BtnThird"}};
        // Overrides replace a whole value and do not merge into it: passing "selectColors" with
        // one path drops both default rows. An empty object leaves the defaults as they are.
        for (auto& [k, v] : game.items()) pg[k] = v;
        // In these nested lists, a list made up entirely of pairs that start with a string becomes
        // a JSON object, and other lists become arrays. That is why a single component still needs
        // its own extra pair of braces.
        nlohmann::json canvas = {
            {"name", "Canvas"},
            {"components", {{{"type", "UiCanvas"}}}},
            {"children",
             {{{"name", "Toasts"}},
              {{"name", "ToastTemplate"},
               {"active", false},
               {"components", {{{"type", "Toast"}, {"fadeTime", 30}}}},
               {"children", {{{"name", "Text"}, {"components", {{{"type", "Label"}}}}}}}},
              {{"name", "Tools"}},
              {{"name", "Back"}},
              {{"name", "Hint"}},
              Row("RowUp", Colours(0, upColours)),
              Row("RowDown", Colours(1, downColours)),
              Row("Third", Colours(2, 4), false),
              {{"name", "BtnThird"}, {"active", false}},
              {{"name", "Prev"}, {"active", false}},
              {{"name", "Next"}},
              {{"name", "View"}, {"active", false}, {"components", {{{"type", "UiRect"}}, {{"type", "Image"}}}}}}}};
        nlohmann::json drawing = {
            {"name", "Drawing"},
            {"components",
             {{{"type", "Painter"}, {"tool", "Brush"}, {"canDraw", 1}},
              pg,
              {{"type", "PictureManager"},
               {"prevButton", "/Canvas/Prev"},
               {"nextButton", "/Canvas/Next"},
               {"pictureView", "/Canvas/View"},
               {"pictureSet1",
                {"Drawing/Pictures/Animals/Cat", "Drawing/Pictures/Animals/Bunny", "Drawing/Pictures/Animals/Bear"}},
               {"pictureSet3", {"Drawing/Pictures/Vehicles/Car"}}}}}};
        // The canvas goes first, so the objects named by the paths in the drawing record already
        // exist when that record is built.
        BuildObject(canvas, nullptr);
        BuildObject(drawing, nullptr);
        Engine::Frames(1);
        game_ = PainterGame::Instance;
        pictures_ = PictureManager::Instance;
        painter_ = FindByPath("/Drawing")->GetComponent<Painter>();
        // A fatal assertion needs a function returning void, and it leaves Build, not the test
        // that called it.
        ASSERT_TRUE(game_ && pictures_ && painter_);
    }

    // The path must lead to an existing object.
    static bool Shown(const char* path) { return FindByPath(path)->activeSelf(); }
    /// Canvas pixels are 8 bits a channel.
    static bool Near(const Color& a, const Color& b) {
        // Rounding to the nearest of 255 steps moves a channel by at most half a step. 0.3 is 76.5
        // steps, so it lands a full half step off, and the extra 1e-6 absorbs float error in such
        // ties. Colours a whole step apart still differ.
        const float e = 0.5f / 255.0f + 1e-6f;
        return std::fabs(a.r - b.r) <= e && std::fabs(a.g - b.g) <= e && std::fabs(a.b - b.b) <= e &&
               std::fabs(a.a - b.a) <= e;
    }
    /// A fresh folder for pictures, removed with the test's world.
    std::string TempFolder() {
        // mkdtemp writes the unique name over the X's, so this must be a writable array. The
        // result points into it and is copied to a string before the function returns.
        char pattern[] = "/tmp/gloop_pictures_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        folders_.push_back(made ? made : "");
        return folders_.back();
    }
    void TearDown() override {
        // The world goes first, so its objects are torn down before the folders they may have used
        // are deleted.
        EngineTest::TearDown();
        // The error_code overload reports a failed removal without throwing, so the loop goes on
        // to the remaining folders.
        std::error_code ec;
        for (const auto& f : folders_) std::filesystem::remove_all(f, ec);
    }

    // Set by Build after the first frame; the fixture does not delete them.
    PainterGame* game_ = nullptr;
    PictureManager* pictures_ = nullptr;
    Painter* painter_ = nullptr;
    // Grows by one with each TempFolder call, so a test may ask for several folders.
    std::vector<std::string> folders_;
};

}  // namespace gloop::test
