// The drawing mode: its opening brush, levels, webcam mode, the mixing game's colour rows
// (filled eight cells a frame), the third colour, the way back to plain drawing, and
// screenshots saved, named and refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "paint/drawing_fixture.h"
#include "platform/engine/log.h"
#include "platform/engine/pictures.h"
#include "platform/engine/time.h"
#include "util/select_lizun.h"

namespace gloop::test {
namespace {

namespace fs = std::filesystem;

// 2024-03-05 14:07:09 in local time, whatever the machine's zone.
std::time_t FixedTime() {
    // The tm fields are offsets: years count from 1900, so 124 is 2024, and months count from
    // zero, so 2 is March.
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    // A negative value lets mktime work out whether daylight saving applies, so formatting the
    // result as local time gives 14:07:09 again in any zone.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Returns paths relative to the folder, so a file in a subfolder shows up as "Gloop/name.png". The
// list is sorted because directory iteration has no fixed order and callers compare whole lists.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code forms of the constructor and of increment report through ec instead of
    // throwing, so a folder that cannot be opened gives an empty list.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

class PainterGameTest : public DrawingTest {
protected:
    // The clock is a static member and would outlive the fixture, so a test that pins it to
    // FixedTime would otherwise pass that time on to later tests.
    void TearDown() override {
        PainterGame::localClock = [] { return std::time(nullptr); };
        DrawingTest::TearDown();
    }
    // Reads the label of the last child under Toasts, which is taken to be the newest message.
    // With no toast the result is empty, and that fails the text checks of the callers.
    std::string ToastText() const {
        GameObject* toasts = FindByPath("/Canvas/Toasts");
        if (toasts->transform()->childCount() == 0) return "";
        return toasts->transform()
            ->GetChild(toasts->transform()->childCount() - 1)
            ->gameObject()
            ->GetComponentInChildren<Label>(true)
            ->text;
    }
    /// Captures, then plays the frames the capture takes (its end of frame and one second).
    void CaptureAndWait() {
        // The 62 frames are the same span that the first screenshot test walks in two parts, 1 and
        // then 61.
        game_->CapturePicture();
        Engine::Frames(62);
    }
};

// The value of canDraw is a state and not a flag: 2 lets touches paint and 1 turns them off, as
// the webcam test below shows.
TEST_F(PainterGameTest, StartGivesThePainterItsOpeningBrush) {
    Build();
    EXPECT_EQ(painter_->col, Color(1, 0, 0, 0.8f));
    EXPECT_EQ(painter_->canDraw, 2);
    EXPECT_EQ(painter_->brush.width, 4);
    EXPECT_EQ(painter_->brush.hardness, 10);
    EXPECT_TRUE(Screen::neverSleeps());
    EXPECT_FALSE(Shown("/Canvas/Hint")) << "webcam controls start hidden";
}

// The time scale is set to 0.25 before each of the two calls, so each has to restore it by itself.
// The message without arguments keeps the level from Build and leaves the picture set at -1, while
// {2, 7} uses its first number for both.
TEST_F(PainterGameTest, LoadLevelPicksThePictureSetOnlyWhenGivenOneAndAlwaysResetsTheTimeScale) {
    Build({{"levelIndex", 5}});
    Time::SetTimeScale(0.25f);
    FindByPath("/Drawing")->SendMessage("LoadLevel");
    EXPECT_EQ(game_->levelIndex, 5);
    EXPECT_EQ(pictures_->pictureSetIndex(), -1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Time::SetTimeScale(0.25f);
    game_->LoadLevel({2, 7});
    EXPECT_EQ(game_->levelIndex, 2);
    EXPECT_EQ(pictures_->pictureSetIndex(), 2);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(PainterGameTest, ToggleWebcamTwiceSwitchesPaintingOffAndOnAndSwapsTheControlsBack) {
    Build();
    struct Row {
        bool webcam;
        int canDraw;
        bool hint, tools;
    };
    // The rows are successive states of one game, not independent cases: the first toggle enters
    // webcam mode and the second leaves it, so their order matters.
    for (const Row& r : {Row{true, 1, true, false}, Row{false, 2, false, true}}) {
        SCOPED_TRACE(r.webcam);
        FindByPath("/Drawing")->SendMessage("ToggleWebcam");
        EXPECT_EQ(game_->webCamActive, r.webcam);
        EXPECT_EQ(painter_->canDraw, r.canDraw);
        EXPECT_EQ(Shown("/Canvas/Hint"), r.hint);
        EXPECT_EQ(Shown("/Canvas/Tools"), r.tools);
    }
}

TEST_F(PainterGameTest, MixingColoursFillCellZeroAtOnceAndEightMorePerFrame) {
    Build({}, 20, 3);
    auto* row = FindByPath("/Canvas/RowUp")->GetComponent<OptimizationMixingColors>();
    // Counts the active cells that are no longer white. This works only while none of the row's
    // own colours is white.
    auto written = [&] {
        int n = 0;
        for (const auto& cell : row->sceneObjects)
            if (cell->gameObject()->activeSelf() && cell->GetComponent<Mode3_SelectColor>()->color != Color::white())
                ++n;
        return n;
    };
    row->Load();
    ASSERT_EQ(row->sceneObjects.size(), 20u);
    // Wiping the colours left by the first load makes the writes of the second one countable.
    for (const auto& cell : row->sceneObjects) cell->GetComponent<Mode3_SelectColor>()->color = Color::white();
    // A reload writes the same cells again, starting from the first.
    row->Load();
    EXPECT_EQ(written(), 1);
    // One cell is written by Load itself, then 1 + 8 = 9 and 9 + 8 = 17. The next step would reach
    // 25 but stops at the 20 cells there are, and the repeated 20 shows a further frame changing
    // nothing.
    for (int expected : {9, 17, 20, 20}) {
        Engine::Frames(1);
        EXPECT_EQ(written(), expected);
    }
    EXPECT_FALSE(row->loading());
    EXPECT_EQ(game_->colorsUP.size(), 20u) << "each selector listed once however often it is loaded";
}

TEST_F(PainterGameTest, OpenMixingGameSelectsTheFirstColourOfEachRowAndDrawsTheirDiscs) {
    Build();
    game_->OpenMixingGame();
    // These assertions stop the test before the [0] lookups below can index an empty row.
    ASSERT_FALSE(game_->colorsUP.empty());
    ASSERT_FALSE(game_->colorsDown.empty());
    EXPECT_TRUE(game_->isMixing);
    EXPECT_EQ(game_->colorUp, game_->colorsUP[0]->color);
    EXPECT_EQ(game_->colorDown, game_->colorsDown[0]->color);
    EXPECT_TRUE(game_->colorsUP[0]->activeColorSprite->activeSelf());
    const Vector2 p1 = pictures_->point1, p2 = pictures_->point2;
    // The discs are checked by their centre pixels. Both points are cut to whole numbers because
    // GetPixel takes integer coordinates.
    EXPECT_TRUE(Near(pictures_->drawTexture->GetPixel(static_cast<int>(p1.x), static_cast<int>(p1.y)), game_->colorUp));
    EXPECT_TRUE(
        Near(pictures_->drawTexture->GetPixel(static_cast<int>(p2.x), static_cast<int>(p2.y)), game_->colorDown));
    EXPECT_EQ(painter_->brush.hardness, 0.0f) << "touching paints nothing before the start button";
    EXPECT_EQ(painter_->brush.width, 16);

    // Picking another first colour moves the marker and redraws the discs.
    Engine::Frames(1);
    // The frame run just before lets loading get beyond cell zero, the only one filled at once, so
    // the second selector has its own colour to draw.
    Mode3_SelectColor* second = game_->colorsUP[1].get();
    second->OnClick();
    EXPECT_FALSE(game_->colorsUP[0]->activeColorSprite->activeSelf());
    EXPECT_TRUE(second->activeColorSprite->activeSelf());
    EXPECT_TRUE(Near(pictures_->drawTexture->GetPixel(static_cast<int>(p1.x), static_cast<int>(p1.y)), second->color));
}

// Stands in for the mode menu: it ignores requests to load a game and hands out whichever panel
// the test stores in it.
class FakeModeLoader : public ModeSelectLink {
public:
    void LoadGame(int, int, int, int) override {}
    GameObject* MixingGamePanel() const override { return panel; }
    GameObject* panel = nullptr;
};

TEST_F(PainterGameTest, StartButtonHidesTheMixingPanelAndTheThirdColourNeverShowsAMarker) {
    Build();
    FakeModeLoader modes;
    modes.panel = FindByPath("/Canvas/RowUp");
    // The link is a plain pointer to a local object, so it is set back to null once BtnStart has
    // run and before that object goes out of scope.
    ModeSelectLink::Instance = &modes;
    game_->OpenMixingGame();
    game_->BtnStart();
    ModeSelectLink::Instance = nullptr;
    EXPECT_FALSE(Shown("/Canvas/RowUp"));
    // Starting raises the hardness from the 0 left by OpenMixingGame, which is what lets touches
    // paint.
    EXPECT_NEAR(painter_->brush.hardness, 0.36f, 1e-6f);
    EXPECT_TRUE(Shown("/Canvas/BtnThird"));

    FindByPath("/Drawing")->SendMessage("OpenThirdColorSelect");
    EXPECT_TRUE(Shown("/Canvas/Third"));
    auto* third = FindByPath("/Canvas/Third")->GetComponent<OptimizationMixingColors>();
    ASSERT_FALSE(third->sceneObjects.empty());
    Mode3_SelectColor* add = third->sceneObjects[0]->GetComponent<Mode3_SelectColor>();
    EXPECT_EQ(add->type, Mode3_SelectColor_Type::Additional);
    add->OnClick();
    EXPECT_FALSE(add->activeColorSprite->activeSelf());
    EXPECT_FALSE(Shown("/Canvas/Third"));
    const Vector2 p3 = pictures_->point3;
    EXPECT_TRUE(Near(pictures_->drawTexture->GetPixel(static_cast<int>(p3.x), static_cast<int>(p3.y)), add->color));
    // Compares selector addresses and not colours, since a row may hold the same colour as the
    // third palette.
    for (const auto& c : game_->colorsUP) EXPECT_NE(c.get(), add) << "third colours join neither row";
}

// Opening the mixing game widens the brush to 16 and sets its hardness to 0, so plain drawing must
// bring back both the brush and the chosen colour. The clear removes the discs, leaving the stroke
// as the only paint. The colour is sent with alpha 1 but lands with 0.8, the brush's own opacity.
TEST_F(PainterGameTest, PlainDrawingAfterTheMixingGamePaintsWithTheChosenColourAgain) {
    Build();
    FindByPath("/Drawing")->SendMessage("SetBrushColor", Color(0, 0.5f, 0, 1));
    game_->OpenMixingGame();
    game_->OpenPlainDrawing();
    pictures_->ClearMainTexture_White();
    EXPECT_FALSE(painter_->isGradientGame);
    EXPECT_EQ(painter_->brush.width, 4);
    InputFrame press;
    press.pointer.down = press.pointer.held = true;
    press.pointer.position = {75, 200};  // canvas pixel (20, 40), clear of the colour rows
    Engine::Frame(press);
    EXPECT_TRUE(Near(pictures_->drawTexture->GetPixel(20, 40), Color(0, 0.5f, 0, 0.8f)));
}

// The product name serves as subfolder and as file name prefix, followed by the time down to the
// second. Two captures within one second therefore share a path, and the later one leaves no
// second file.
TEST_F(PainterGameTest, ScreenshotLandsInTheProductFolderAndTwoCapturesInOneSecondMakeOneFile) {
    const std::string folder = TempFolder();
    Pictures::SetSaver(Pictures::MakeFolderSaver(folder, TempFolder()));
    PainterGame::localClock = FixedTime;
    Build();
    game_->CapturePicture();
    EXPECT_TRUE(game_->isProcessing);
    EXPECT_FALSE(Shown("/Canvas/Tools")) << "hidden for the capture";
    game_->CapturePicture();  // ignored while the first runs
    Engine::Frames(1);
    EXPECT_TRUE(game_->isProcessing) << "the controls stay hidden for a second";
    Engine::Frames(61);
    EXPECT_FALSE(game_->isProcessing);
    EXPECT_TRUE(Shown("/Canvas/Tools"));
    EXPECT_TRUE(Shown("/Canvas/Back"));
    CaptureAndWait();  // the same second again: the same name
    const std::vector<std::string> files = FilesIn(folder);
    ASSERT_EQ(files, std::vector<std::string>{"Gloop/Gloop_2024-03-05-140709.png"});
    EXPECT_EQ(game_->lastScreenshot, folder + "/Gloop/Gloop_2024-03-05-140709.png");
    EXPECT_EQ(ToastText(), "Capture image at " + folder + "/Gloop");
    // Decoding the file again shows that it holds a real picture of the screen's width, which a
    // check for its existence would not.
    Texture2D saved;
    std::vector<uint8_t> bytes;
    std::ifstream in(game_->lastScreenshot, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_TRUE(saved.LoadImage(bytes));
    EXPECT_EQ(saved.width(), Screen::width());
    EXPECT_EQ(saved.GetPixel(0, 0).a, 1.0f) << "an opaque picture";
}

TEST_F(PainterGameTest, EmptyProductNamePutsTheScreenshotInThePicturesFolderItself) {
    const std::string folder = TempFolder();
    Pictures::SetSaver(Pictures::MakeFolderSaver(folder, TempFolder()));
    PainterGame::localClock = FixedTime;
    Build({{"productName", ""}});
    CaptureAndWait();
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"_2024-03-05-140709.png"});
    EXPECT_EQ(ToastText(), "Capture image at " + folder);
}

TEST_F(PainterGameTest, ScreenshotThatCannotBeSavedSaysSoAndGivesTheControlsBack) {
    const std::string base = TempFolder();
    // A regular file at this path makes it impossible to create the folder that the first row asks
    // for beneath it.
    std::ofstream(base + "/file") << "not a folder";
    struct Row {
        const char* name;
        std::string folder;
        std::string productName;
        bool saver;
    };
    const Row rows[] = {{"folder under a file", base + "/file/pictures", "Gloop", true},
                        {"a product name that climbs out", base, "../outside", true},
                        {"no saver on this device", base, "Gloop", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a fresh engine. The last row sets no saver and relies on this to
        // drop the one from the row before, since that one could save into base.
        SetUp();
        if (r.saver) Pictures::SetSaver(Pictures::MakeFolderSaver(r.folder, TempFolder()));
        Build({{"productName", r.productName}});
        // Cleared after Build, so the warning expected below has to come from the capture.
        Log::Clear();
        CaptureAndWait();
        EXPECT_FALSE(game_->isProcessing);
        EXPECT_TRUE(Shown("/Canvas/Tools"));
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the reason after it open.
        EXPECT_EQ(ToastText().rfind("Could not save the picture: ", 0), 0u) << ToastText();
        EXPECT_EQ(game_->lastScreenshot, "");
        EXPECT_FALSE(Log::Warnings().empty());
    }
    EXPECT_EQ(FilesIn(base), std::vector<std::string>{"file"});
    // The listing of base cannot see a file written beside it, so the climbing name needs its own
    // check.
    EXPECT_FALSE(fs::exists(base + "/../outside"));
}

TEST_F(PainterGameTest, HidingTheDrawingModeMidCaptureGivesTheControlsBack) {
    Pictures::SetSaver(Pictures::MakeFolderSaver(TempFolder(), TempFolder()));
    Build();
    game_->CapturePicture();
    Engine::Frames(2);
    // The capture is two frames into its 62 here. No frame runs after the mode is hidden, so the
    // controls, which live under a different object, must come back within SetActive itself.
    FindByPath("/Drawing")->SetActive(false);
    EXPECT_FALSE(game_->isProcessing);
    EXPECT_TRUE(Shown("/Canvas/Tools"));
}

}  // namespace
}  // namespace gloop::test
