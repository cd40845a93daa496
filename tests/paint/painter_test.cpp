/*
 * Feeds the painter made-up input one frame at a time and compares its canvas with pictures drawn
 * by direct calls to Drawing, or with single pixels. Positions are given in canvas pixels, scaled
 * up to the screen by PointerAt and mapped back by the painter before it paints into baseTex. The
 * fixture runs one empty frame first, because Start creates the white canvas that the steps build
 * on. Paint and drag state carry over from step to step within a test, so the order of presses,
 * holds and releases matters. The last two tests load a whole scene instead and check how the
 * canvas works with the UI.
 */
#include "paint/painter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "paint/drawing.h"
#include "paint/register.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

// The default 720 x 1280 screen over the 192 x 256 canvas: 3.75 and 5 screen pixels per
// canvas pixel, so whole canvas pixels map from exact screen positions.
constexpr float kSx = 720.0f / 192.0f, kSy = 1280.0f / 256.0f;

enum class Phase { Down, Held, Up, Idle };

// A press frame counts as held too, while a release frame is neither down nor held. Canvas pixel
// (50, 60) goes out as screen position (187.5, 300).
InputFrame PointerAt(Phase phase, Vector2 canvasPx) {
    InputFrame f;
    f.pointer.down = phase == Phase::Down;
    f.pointer.held = phase == Phase::Down || phase == Phase::Held;
    f.pointer.up = phase == Phase::Up;
    f.pointer.position = Vector2(canvasPx.x * kSx, canvasPx.y * kSy);
    return f;
}

class PainterTest : public test::EngineTest {
protected:
    // The tool and brush are set before the first frame so that they are in place when Start runs.
    void SetUp() override {
        EngineTest::SetUp();
        painter = GameObject::Create("Draw")->AddComponent<Painter>();
        painter->tool = PaintTool::Brush;
        painter->canDraw = 2;
        painter->brush = BrushTool{4, 1};
        Engine::Frame(InputFrame{});  // Start: fills the canvas with col2
    }
    void TearDown() override {
        // The sample count is shared by all drawing code, so a value changed during one test has
        // to be put back before the next.
        Drawing::NumSamples = Samples::Samples4;
        EngineTest::TearDown();
    }

    void Step(Phase phase, Vector2 px) { Engine::Frame(PointerAt(phase, px)); }
    Texture2D& canvas() { return *painter->baseTex; }
    /// A fresh canvas of the painter's size and fill, for building the expected picture.
    Texture2D Blank() const { return Texture2D(192, 256, painter->col2); }

    Painter* painter = nullptr;
};

TEST_F(PainterTest, StartFillsTheCanvasWithTheSecondColour) {
    EXPECT_EQ(canvas().width(), 192);
    EXPECT_EQ(canvas().height(), 256);
    EXPECT_EQ(canvas().GetPixels32(), Blank().GetPixels32());
    EXPECT_EQ(painter->imgRect.width, 192.0f);
    EXPECT_EQ(painter->imgRect.height, 256.0f);
    // Compares the texture handles, not their pixels: the object must show the very texture that
    // the painter draws into.
    EXPECT_EQ(CanvasOf(painter->gameObject()), painter->baseTex);
}

// Brush and eraser, frame by frame (press P, held H, up U):
//   P at A  -> dot at A        H at B -> segment B..A       U -> nothing, drag over
TEST_F(PainterTest, BrushPaintsADotOnPressThenOneSegmentPerHeldFrame) {
    const Vector2 a{50, 60}, b{58, 66};
    Step(Phase::Down, a);
    Texture2D want = Blank();
    // A dot is a segment whose two ends are the same point. The expected picture uses the
    // painter's own width, colour and hardness, so a match has to be exact.
    Drawing::PaintLine(a, a, 4, painter->col, 1, want);
    EXPECT_EQ(canvas().GetPixels32(), want.GetPixels32()) << "tap paints one dot";
    EXPECT_EQ(painter->dragStart, a);

    Step(Phase::Held, a);  // held still: the same dot again
    // The call is repeated on purpose. Paint blends over what is already there, so a second dot on
    // the same spot can change its pixels.
    Drawing::PaintLine(a, a, 4, painter->col, 1, want);
    EXPECT_EQ(canvas().GetPixels32(), want.GetPixels32());

    Step(Phase::Held, b);
    // The newest point comes first and the previous one second, the order in which the painter
    // passes them.
    Drawing::PaintLine(b, a, 4, painter->col, 1, want);
    EXPECT_EQ(canvas().GetPixels32(), want.GetPixels32());

    // The version number tells whether the canvas was touched at all, without comparing its
    // pixels.
    uint64_t version = canvas().version();
    Step(Phase::Up, b);
    Step(Phase::Idle, b);
    EXPECT_EQ(canvas().version(), version) << "release and idle frames draw nothing";
    // Zero is the resting value of both points and means that no drag is under way.
    EXPECT_EQ(painter->dragStart, Vector2(0, 0));
    EXPECT_EQ(painter->preDrag, Vector2(0, 0));
}

TEST_F(PainterTest, LineToolDrawsOnceOnRelease) {
    painter->tool = PaintTool::Line;
    painter->lineTool.width = 3;
    painter->stroke = Stroke{true, 2};
    // Blank() reads col2 when it is called, so from here on it would give a blue canvas. The
    // comparisons below build their white one explicitly for that reason.
    painter->col2 = Color::blue();  // outline colour; the canvas stays white from Start
    const Vector2 a{20, 30}, c{120, 200};
    Step(Phase::Down, a);
    Step(Phase::Held, {70, 90});
    EXPECT_EQ(canvas().GetPixels32(), Texture2D(192, 256, Color::white()).GetPixels32());

    Step(Phase::Up, c);
    Texture2D want(192, 256, Color::white());
    // The sample count has to match the painter's anti-aliasing setting, whose default is
    // Samples4, or the edge pixels would differ.
    Drawing::NumSamples = Samples::Samples4;
    Drawing::DrawLine(a, c, 3, painter->col, want, true, Color::blue(), 2);
    EXPECT_EQ(canvas().GetPixels32(), want.GetPixels32());
    // The probe is the middle of the line: (20 + 120) / 2 = 70 and (30 + 200) / 2 = 115.
    EXPECT_EQ(canvas().GetPixel(70, 115), Color::red()) << "on the line";
}

TEST_F(PainterTest, LightColoursDoNotPaintWithTheBrush) {
    // Light means red, green and blue all above 0.5.
    struct Row {
        const char* name;
        PaintTool tool;
        Color col;
        bool paints;
    };
    // The limit itself still paints: blue at 0.5 is not above 0.5, while 0.6 puts all three
    // channels over it. The eraser row has to stay last, because the alpha check after the loop
    // reads the pixel it leaves behind.
    const Row rows[] = {
        {"yellow brush", PaintTool::Brush, {0.9f, 0.9f, 0.4f, 1}, true},
        {"half blue brush", PaintTool::Brush, {0.9f, 0.9f, 0.5f, 1}, true},
        {"pale yellow brush", PaintTool::Brush, {0.9f, 0.9f, 0.6f, 1}, false},
        {"near-white brush", PaintTool::Brush, {0.9f, 0.9f, 0.9f, 1}, false},
        {"eraser ignores col", PaintTool::Eraser, {0.9f, 0.9f, 0.9f, 1}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs a white canvas, or the paint of an earlier row would count as its own.
        Drawing::FillRect(canvas(), 0, 0, 192, 256, Color::white());
        painter->tool = r.tool;
        painter->col = r.col;
        painter->eraser = EraserTool{4, 1};
        Step(Phase::Down, {100, 100});
        Step(Phase::Up, {100, 100});
        EXPECT_EQ(canvas().GetPixel(100, 100) != Color::white(), r.paints);
    }
    // Erasing blends toward transparent black.
    EXPECT_LT(canvas().GetPixel(100, 100).a, 0.2f);
}

TEST_F(PainterTest, PointerMapsProportionallyAndRoundsHalvesToEven) {
    // With no tool chosen the drag is still tracked, so dragStart shows the mapped position
    // without any painting.
    painter->tool = PaintTool::None;
    struct Row {
        float canvasX;
        float expectX;
    };
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The scale of 3.75 is
    // exact in binary, so 2.5 reaches the painter as exactly 9.375 and the tie is not lost on the
    // way. The 191.4 row stays on the last column of the 192.
    const Row rows[] = {{2.5f, 2}, {3.5f, 4}, {191.4f, 191}, {0.4f, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.canvasX);
        Step(Phase::Down, {r.canvasX, 100});
        EXPECT_EQ(painter->dragStart.x, r.expectX);
        EXPECT_EQ(painter->dragStart.y, 100.0f);
        Step(Phase::Up, {r.canvasX, 100});
    }
    // The very bottom row of the screen lies outside the canvas rectangle: no drag.
    Step(Phase::Down, {40, 0});
    // A rejected press leaves dragStart at its resting value, as if the screen had not been
    // touched.
    EXPECT_EQ(painter->dragStart, Vector2(0, 0));
    EXPECT_EQ(canvas().GetPixels32(), Blank().GetPixels32());
}

// Sending 2 while the state is already 2 still ends the drag, so the message acts as a cancel and
// not only as a switch. The finger stays down afterwards, and the held frames that follow must not
// start a new stroke.
TEST_F(PainterTest, SetCanDrawCancelsTheDragUntilTheNextPress) {
    const Vector2 a{40, 40}, b{60, 40};
    Step(Phase::Down, a);
    painter->gameObject()->SendMessage("SetCanDraw", 2);
    EXPECT_EQ(painter->dragStart, Vector2(0, 0));
    // A copy of the pixels is needed because canvas() refers to the live texture, which later
    // steps go on changing.
    Texture2D before(192, 256);
    before.SetPixels32(canvas().GetPixels32());
    Step(Phase::Held, b);
    Step(Phase::Held, {80, 40});
    EXPECT_EQ(canvas().GetPixels32(), before.GetPixels32()) << "no paint after the cancel";

    Step(Phase::Up, {80, 40});
    Step(Phase::Down, {100, 40});
    // The release in between is what ends the cancelled touch and lets this press paint.
    EXPECT_NE(canvas().GetPixel(100, 40), Color::white()) << "a new press paints again";

    Step(Phase::Up, {100, 40});
    painter->gameObject()->SendMessage("SetCanDraw", 1);
    before.SetPixels32(canvas().GetPixels32());
    Step(Phase::Down, {150, 150});
    Step(Phase::Up, {150, 150});
    EXPECT_EQ(canvas().GetPixels32(), before.GetPixels32()) << "off: no touch paints";
}

TEST_F(PainterTest, TouchAfterPaintingWasOffStartsWithADot) {
    // Switched off mid-drag and back on: the next press must not join the old point.
    Step(Phase::Down, {30, 100});
    // This held frame gives the painter a previous point to remember, the one a stray segment
    // would start from.
    Step(Phase::Held, {30, 100});
    painter->gameObject()->SendMessage("SetCanDraw", 1);
    // The release arrives while painting is off, so the old point has to be forgotten even though
    // the stroke never ends in the usual way.
    Step(Phase::Up, {30, 100});
    painter->gameObject()->SendMessage("SetCanDraw", 2);
    Step(Phase::Down, {150, 100});
    // Column 90 is halfway between the touches at 30 and 150, so a segment joining them would
    // cross it.
    EXPECT_EQ(canvas().GetPixel(90, 100), Color::white()) << "no stray segment between the touches";
    EXPECT_NE(canvas().GetPixel(150, 100), Color::white());
}

TEST_F(PainterTest, ASecondFingerLandingMidStrokeDrawsNothingOfItsOwn) {
    // Finger 1 strokes along y = 100; finger 0, a lower id, lands at y = 200 meanwhile. The
    // stroke stays finger 1's: nothing between the two rows, nothing at finger 0.
    auto fingers = [](std::vector<Finger> list) {
        InputFrame f;
        for (Finger& g : list) g.position = Vector2(g.position.x * kSx, g.position.y * kSy);
        f.fingers = std::move(list);
        return f;
    };
    Engine::Frame(fingers({{1, TouchPhase::Began, {40, 100}, {}, false}}));
    Engine::Frame(
        fingers({{1, TouchPhase::Moved, {50, 100}, {}, false}, {0, TouchPhase::Began, {120, 200}, {}, false}}));
    Engine::Frame(
        fingers({{1, TouchPhase::Moved, {60, 100}, {}, false}, {0, TouchPhase::Moved, {130, 200}, {}, false}}));
    // Finger 1 lifts while finger 0 is still moving, the moment at which the stroke could pass to
    // the wrong finger.
    Engine::Frame(
        fingers({{1, TouchPhase::Ended, {60, 100}, {}, false}, {0, TouchPhase::Moved, {140, 200}, {}, false}}));
    EXPECT_NE(canvas().GetPixel(50, 100), Color::white()) << "finger 1's stroke";
    // The grid starts ten pixels away from the stroke's row, beyond the reach of a brush 4 wide.
    // It includes (120, 200) and (140, 200), the first and last positions of finger 0.
    for (int y = 110; y <= 210; y += 10)
        for (int x = 60; x <= 140; x += 20) EXPECT_EQ(canvas().GetPixel(x, y), Color::white()) << x << ", " << y;
}

TEST_F(PainterTest, MessagesSetTheBrush) {
    GameObject* go = painter->gameObject();
    go->SendMessage("SetBrushColor", Color(0, 0, 1, 1));
    // The alpha that was sent is replaced by 0.8, while the three colour channels pass through
    // unchanged.
    EXPECT_EQ(painter->col, Color(0, 0, 1, 0.8f));
    go->SendMessage("SetBrushSize", 16);
    EXPECT_EQ(painter->brush.width, 16.0f);
    go->SendMessage("SetBrushHardness", 0.36f);
    EXPECT_FLOAT_EQ(painter->brush.hardness, 0.36f);
    // The hardness is stored twice: the working value can wear down during play, and the start
    // value is what a reset goes back to.
    EXPECT_FLOAT_EQ(painter->startHardness, 0.36f);
    go->SendMessage("InitGradientGame", Color(0.5f, 0.5f, 1, 1));
    EXPECT_TRUE(painter->isGradientGame);
    EXPECT_EQ(painter->resultColor, Color(0.5f, 0.5f, 1, 1));

    // A value of the wrong type leaves the old colour in place and logs one warning instead of
    // failing.
    go->SendMessage("SetBrushColor", 3);
    EXPECT_EQ(painter->col, Color(0, 0, 1, 0.8f)) << "a non-colour is refused";
    EXPECT_EQ(Log::Warnings().size(), 1u);

    go->SendMessage("SetBrushHardness", 0.0f);
    Step(Phase::Down, {100, 100});
    Step(Phase::Up, {100, 100});
    EXPECT_EQ(canvas().GetPixels32(), Blank().GetPixels32()) << "hardness 0 paints nothing";
}

// The tool buttons reach the painter by message name only.
TEST_F(PainterTest, ToolMessagesPickTheBrushOrTheEraserAndResetHardness) {
    GameObject* go = painter->gameObject();
    // The log is emptied first so that the last check speaks for these messages alone.
    Log::Clear();
    go->SendMessage("SetEraser");
    EXPECT_EQ(painter->tool, PaintTool::Eraser);
    go->SendMessage("SetBrush");
    EXPECT_EQ(painter->tool, PaintTool::Brush);
    go->SendMessage("SetBrushHardness", 0.36f);
    go->SendMessage("InitGradientGame", Color(0.5f, 0, 0.5f, 1));
    // Writing the field directly leaves startHardness at 0.36, which is how the reset can recover
    // it.
    painter->brush.hardness = 0.1f;  // worn down by a stroke of the mixing game
    go->SendMessage("ResetHardness");
    EXPECT_FLOAT_EQ(painter->brush.hardness, 0.36f);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
}

TEST_F(PainterTest, MixingGamePicksUpTheColourUnderTheFinger) {
    GameObject* go = painter->gameObject();
    go->SendMessage("InitGradientGame", Color(0.5f, 0, 0.5f, 1));
    go->SendMessage("SetBrushHardness", 0.36f);
    // Columns 0 to 95 turn blue and the rest stays white, so the border lies between the two
    // strokes' starting points at 90 and 150.
    Drawing::FillRect(canvas(), 0, 0, 96, 256, Color::blue());

    // Begun on white: picks up white, which the brush does not paint.
    Step(Phase::Down, {150, 100});
    // The press replaces the brush colour with that of the pixel beneath it, again with alpha 0.8.
    // All three channels are above 0.5, so the light colour rule then keeps the brush from
    // painting.
    EXPECT_EQ(painter->col, Color(1, 1, 1, 0.8f));
    Step(Phase::Held, {140, 100});
    Step(Phase::Up, {140, 100});
    EXPECT_EQ(canvas().GetPixel(150, 100), Color::white());

    // Begun on the blue half: smears blue across the border.
    Step(Phase::Down, {90, 100});
    EXPECT_EQ(painter->col, Color(0, 0, 1, 0.8f));
    Step(Phase::Held, {100, 100});
    // Blue paint lowers the red channel of a white pixel. Column 100 is past the border at 96, so
    // the blue there was carried over by the stroke.
    EXPECT_LT(canvas().GetPixel(100, 100).r, 1.0f);
}

TEST_F(PainterTest, MixingGameHardnessFadesWithTravel) {
    GameObject* go = painter->gameObject();
    go->SendMessage("InitGradientGame", Color(0.5f, 0, 0.5f, 1));
    go->SendMessage("SetBrushHardness", 0.36f);
    painter->speedReduceHardness = 0.1f;

    Step(Phase::Down, {100, 100});
    EXPECT_FLOAT_EQ(painter->brush.hardness, 0.36f) << "the first frame has no previous point";
    // Each step travels one pixel, which costs 1 * 0.1 at first: 0.36, 0.26, 0.16, 0.06. Another
    // full step would go below zero, but the last two take only 0.01 each, so the brush fades out
    // slowly.
    const float expected[] = {0.26f, 0.16f, 0.06f, 0.05f, 0.04f};
    for (int k = 0; k < 5; ++k) {
        Step(Phase::Held, {101.0f + k, 100});
        EXPECT_NEAR(painter->brush.hardness, expected[k], 1e-5f) << "after pixel " << k + 1;
    }
    Step(Phase::Up, {105, 100});
    // The origin is about 145 pixels from the release point, far more travel than the remaining
    // 0.04 can last, and the result stops at zero instead of going negative.
    EXPECT_EQ(painter->brush.hardness, 0.0f) << "the release measures from the origin";

    // The next touch restores the start hardness; the default speed empties it in one pixel.
    painter->speedReduceHardness = 2;
    Step(Phase::Down, {50, 50});
    EXPECT_FLOAT_EQ(painter->brush.hardness, 0.36f);
    Step(Phase::Held, {51, 50});
    // One pixel at speed 2 costs more than the whole 0.36. The explicit reset that follows
    // restores it without waiting for another touch.
    EXPECT_EQ(painter->brush.hardness, 0.0f);
    painter->ResetHardness();
    EXPECT_FLOAT_EQ(painter->brush.hardness, 0.36f);
}

TEST_F(PainterTest, SegmentIsPaintedBeforeItsFrameReducesHardness) {
    // Mixing game on a dark canvas with hardness 10: the segment's pixels take the colour
    // fully although the same frame empties the hardness.
    GameObject* go = painter->gameObject();
    go->SendMessage("InitGradientGame", Color(0.5f, 0, 0.5f, 1));
    // Fifty pixels of travel in the next held frame use up all ten, so reducing before painting
    // would leave the segment with hardness 0 and nothing to show.
    go->SendMessage("SetBrushHardness", 10.0f);
    Drawing::FillRect(canvas(), 0, 0, 192, 256, Color::black());
    // The press at (10, 10) picks up this green patch, which ends before column 20. The green
    // found at column 40 can therefore only come from the segment.
    Drawing::FillRect(canvas(), 0, 0, 20, 20, Color::green());
    Step(Phase::Down, {10, 10});
    Step(Phase::Held, {60, 10});
    EXPECT_EQ(painter->brush.hardness, 0.0f);
    Color smeared = canvas().GetPixel(40, 10);
    EXPECT_EQ(smeared.g, 1.0f);
    // Alpha gets a tolerance of one 8-bit step, because 0.8 may be rounded when the pixel is
    // stored.
    EXPECT_NEAR(smeared.a, 0.8f, 1.0f / 255);
}

TEST_F(PainterTest, VectorToolDrawsTheChainOfPressedPoints) {
    painter->tool = PaintTool::Vector;
    painter->lineTool.width = 3;
    Step(Phase::Down, {40, 128});
    Step(Phase::Up, {40, 128});
    EXPECT_EQ(canvas().GetPixels32(), Blank().GetPixels32()) << "one point draws nothing";
    Step(Phase::Down, {150, 128});
    Step(Phase::Up, {150, 128});
    ASSERT_EQ(painter->BezierPoints.size(), 2u);
    // Each point has two mirrored handles, and this is the incoming one: (150 - 50, 128 - 10).
    // With the first point's outgoing handle at (90, 138), the middle of the curve is x = (40 + 3
    // * 90 + 3 * 100 + 150) / 8 = 95 and y = (128 + 3 * 138 + 3 * 118 + 128) / 8 = 128.
    EXPECT_EQ(painter->BezierPoints[1].control1, Vector2(100, 118));
    // Handles 50 right and 10 up of each point: the curve passes (95, 128) at its middle.
    EXPECT_EQ(canvas().GetPixel(95, 128), painter->col);
    // Twelve pixels off the middle is well outside a line of width 3, so this shows that the area
    // around the curve is not filled.
    EXPECT_EQ(canvas().GetPixel(95, 140), Color::white());
}

TEST_F(PainterTest, BadSceneFieldsWarnAndKeepDefaults) {
    // Three fields are wrong in different ways: an unknown tool name, a sample number outside the
    // choices and a zoom of zero. Each one falls back by itself with one warning, so the object is
    // still built.
    nlohmann::json data = nlohmann::json::parse(R"({"name": "Bad", "components": [
        {"type": "Painter", "tool": "Spray", "AntiAlias": 9, "zoom": 0}]})");
    // The component types have to be registered before an object is built from JSON, or the name
    // "Painter" would mean nothing to BuildObject.
    RegisterPaintComponents();
    GameObject* go = BuildObject(data, nullptr);
    ASSERT_NE(go, nullptr);
    auto* bad = go->GetComponent<Painter>();
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->tool, PaintTool::Line);
    EXPECT_EQ(bad->AntiAlias, Samples::Samples4);
    EXPECT_EQ(bad->zoom, 1);
    EXPECT_EQ(Log::Warnings().size(), 3u);

    nlohmann::json named = nlohmann::json::parse(R"({"name": "Named", "components": [
        {"type": "Painter", "tool": "Eraser", "AntiAlias": "Samples32", "eraser": {"width": 9}}]})");
    auto* good = BuildObject(named, nullptr)->GetComponent<Painter>();
    EXPECT_EQ(good->tool, PaintTool::Eraser);
    EXPECT_EQ(good->AntiAlias, Samples::Samples32);
    EXPECT_EQ(good->eraser.width, 9.0f);
    // The eraser entry gives only a width, so its hardness keeps the default instead of being
    // cleared.
    EXPECT_EQ(good->eraser.hardness, 1.0f);
}

TEST_F(PainterTest, DumpStateNamesThePainterFields) {
    nlohmann::json j = nlohmann::json::object();
    // The writer fills j through a reference, so the values can be read from it directly after the
    // dump. They are the ones that the fixture's SetUp put in place.
    DumpWriter out(j);
    ASSERT_TRUE(painter->DumpState(out));
    EXPECT_EQ(j["canDraw"], 2);
    EXPECT_EQ(j["tool"], "Brush");
    ASSERT_EQ(j["col"].size(), 4u);
    EXPECT_EQ(j["brushWidth"], 4.0);
    EXPECT_EQ(j["brushHardness"], 1.0);
    EXPECT_EQ(j["isGradientGame"], false);
}

}  // namespace
}  // namespace gloop

namespace gloop {
namespace {

// Starts from a bare engine without the painter of the fixture above, since the scene brings its
// own.
class PaintLabScene : public test::EngineTest {};

TEST_F(PaintLabScene, APressOnAWidgetIsTheWidgetsAndPaintsNothing) {
    // All three registrations come before the load because the scene is built from components of
    // each kind.
    RegisterPlatformComponents();
    RegisterUiComponents();
    RegisterPaintComponents();
    ASSERT_TRUE(SceneManager::LoadSceneNow("PaintLab"));
    // A button over the lower left quarter of the screen.
    BuildObject(nlohmann::json::parse(R"({"name": "Buttons", "components": [{"type": "UiCanvas", "sortOrder": 1}],
        "children": [{"name": "Button", "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0.5, 0.5], "size": [0, 0]},
            {"type": "Image"}, {"type": "Button"}]}]})"),
                nullptr);
    // Start has to run before the canvas can be fetched, because that is where it is created.
    Engine::Frame(InputFrame{});
    auto canvas = CanvasOf(FindByPath("/UI/Draw"));
    // These screen points are canvas pixels (24, 32) and (144, 192): 90 / 3.75 = 24 and 160 / 5 =
    // 32. The first is inside the button, which covers x up to 360 and y up to 640, and the second
    // is outside it.
    for (Vector2 at : {Vector2(90, 160), Vector2(540, 960)}) {
        InputFrame press;
        press.pointer.down = press.pointer.held = true;
        press.pointer.position = at;
        Engine::Frame(press);
        InputFrame up;
        up.pointer.up = true;
        up.pointer.position = at;
        Engine::Frame(up);
    }
    EXPECT_EQ(canvas->GetPixel(24, 32), Color::white()) << "under the button";
    // The second press shows that the painter was working all along, so the white pixel under the
    // button is due to the button and not to a painter that was switched off.
    EXPECT_EQ(canvas->GetPixel(144, 192), Color(1, 0, 0, 0.8f));
}

TEST_F(PaintLabScene, ShowsAWhiteCanvasFullScreenAndPaintsOnTouch) {
    RegisterPlatformComponents();
    RegisterUiComponents();
    RegisterPaintComponents();
    ASSERT_TRUE(SceneManager::LoadSceneNow("PaintLab"));
    Engine::Frame(InputFrame{});
    GameObject* draw = FindByPath("/UI/Draw");
    ASSERT_NE(draw, nullptr);
    auto canvas = CanvasOf(draw);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width(), 192);
    EXPECT_EQ(canvas->height(), 256);
    EXPECT_EQ(canvas->GetPixels32(), Texture2D(192, 256, Color::white()).GetPixels32());
    auto* image = draw->GetComponent<Image>();
    ASSERT_TRUE(image && image->sprite);
    EXPECT_EQ(image->sprite->texture, canvas);
    UiDrawList list;
    BuildUiDrawList(list);
    // A single quad means that the canvas is the only thing this scene draws, with nothing above
    // or behind it.
    ASSERT_EQ(list.quads.size(), 1u);
    EXPECT_EQ(list.quads[0].texture, canvas);
    EXPECT_EQ(list.quads[0].rect.width, 720.0f) << "full screen";
    EXPECT_EQ(list.quads[0].rect.height, 1280.0f);

    InputFrame tap;
    tap.pointer.down = tap.pointer.held = true;
    // The centre of the screen maps to the centre of the canvas: 360 / 3.75 = 96 and 640 / 5 =
    // 128.
    tap.pointer.position = Vector2(360, 640);
    Engine::Frame(tap);
    EXPECT_EQ(canvas->GetPixel(96, 128), Color(1, 0, 0, 0.8f)) << "the red brush, hard edged";
    EXPECT_TRUE(Log::Warnings().empty());
}

}  // namespace
}  // namespace gloop
