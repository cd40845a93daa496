// The finger records as the engine completes them, and the primary pointer they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace gloop {
namespace {

using InputTest = test::EngineTest;

// What a test reports about one finger; the remaining Finger fields are left for the engine to
// complete.
struct Given {
    int id;
    TouchPhase phase;
    Vector2 at;
};

InputFrame Fingers(const std::vector<Given>& given) {
    InputFrame f;
    // The empty braces give a zero last position and the final false means not started over UI.
    // Tests that expect other values there thus prove that the engine works them out itself.
    for (const Given& g : given) f.fingers.push_back({g.id, g.phase, g.at, {}, false});
    return f;
}

const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "B";
        case TouchPhase::Moved:
            return "M";
        case TouchPhase::Stationary:
            return "S";
        case TouchPhase::Ended:
            return "E";
        case TouchPhase::Canceled:
            return "C";
    }
    return "?";
}

// "id phase" per finger as the engine lists it, e.g. "0B 1E".
std::string Listed() {
    std::string s;
    // Reads the engine's own list, so it describes the most recent Engine::Frame and has to be
    // called before the next one.
    for (const Finger& f : Input::fingers()) s += (s.empty() ? "" : " ") + std::to_string(f.id) + PhaseName(f.phase);
    return s;
}

TEST_F(InputTest, EveryConsumerSeesAFingersFirstAndLastFrame) {
    const Vector2 a{10, 10}, b{20, 10};
    struct Row {
        const char* name;
        // One inner list per frame; an empty one is a frame in which no finger is reported.
        std::vector<std::vector<Given>> frames;
        // Paired with frames by index. The loop runs over frames, so both need the same length.
        std::vector<const char*> listed;
    };
    const Row rows[] = {
        {"down, moved, lifted, gone",
         {{{3, TouchPhase::Began, a}}, {{3, TouchPhase::Moved, b}}, {{3, TouchPhase::Ended, b}}, {}},
         {"3B", "3M", "3E", ""}},
        {"first seen moving: it lands now", {{{1, TouchPhase::Moved, a}}, {{1, TouchPhase::Moved, b}}}, {"1B", "1M"}},
        {"lifted before it was ever seen down: it touched nothing", {{{2, TouchPhase::Ended, a}}}, {""}},
        {"vanished without an end: it ends at its last place", {{{4, TouchPhase::Began, a}}, {}, {}}, {"4B", "4E", ""}},
        {"the same id after a lift is a new touch",
         {{{0, TouchPhase::Began, a}}, {{0, TouchPhase::Ended, a}}, {{0, TouchPhase::Moved, b}}},
         {"0B", "0E", "0B"}},
        {"a second landing report while down is a move",
         {{{5, TouchPhase::Began, a}}, {{5, TouchPhase::Began, b}}},
         {"5B", "5M"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Input keeps its fingers between frames in static state. Without the reset, finger 1,
        // still down at the end of the "first seen moving" row, would show up as "1E" in the next
        // row, which expects an empty list.
        Input::Reset();
        for (size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            Engine::Frame(Fingers(row.frames[i]));
            EXPECT_EQ(Listed(), row.listed[i]);
        }
    }
}

TEST_F(InputTest, LastPositionAndPhaseSayWhereAndWhetherTheFingerWasDown) {
    Engine::Frame(Fingers({{3, TouchPhase::Began, {10, 10}}}));
    // This refers into the engine's list, so it is used only until the next frame; after that the
    // finger is fetched again.
    const Finger& landed = Input::fingers()[0];
    EXPECT_TRUE(landed.down());
    EXPECT_FALSE(landed.wasDown());
    // A landing finger has no earlier place, so its last position is the landing point and its
    // delta is zero.
    EXPECT_EQ(landed.lastPosition, Vector2(10, 10));
    Engine::Frame(Fingers({{3, TouchPhase::Moved, {20, 10}}}));
    EXPECT_EQ(Input::fingers()[0].lastPosition, Vector2(10, 10));
    EXPECT_EQ(Input::fingers()[0].delta(), Vector2(10, 0));
    Engine::Frames(1);  // vanished: lifted where it was
    const Finger& lifted = Input::fingers()[0];
    EXPECT_FALSE(lifted.down());
    EXPECT_TRUE(lifted.wasDown());
    EXPECT_EQ(lifted.position, Vector2(20, 10));
    EXPECT_EQ(lifted.lastPosition, Vector2(20, 10));
}

TEST_F(InputTest, StartingOverUiLastsUntilTheFingerLifts) {
    // Anything below y = 100 counts as UI: finger 0 lands on it at y = 50, finger 1 misses it at y
    // = 500. The answer at landing is what stays with the finger, even when finger 0 slides to y =
    // 600.
    Input::SetOverUiQuery([](Vector2 p) { return p.y < 100; });
    Engine::Frame(Fingers({{0, TouchPhase::Began, {50, 50}}, {1, TouchPhase::Began, {50, 500}}}));
    Engine::Frame(Fingers({{0, TouchPhase::Moved, {50, 600}}, {1, TouchPhase::Moved, {60, 500}}}));
    ASSERT_EQ(Input::fingers().size(), 2u);
    EXPECT_TRUE(Input::fingers()[0].startedOverUi) << "slid off the widget: still ignored";
    EXPECT_FALSE(Input::fingers()[1].startedOverUi);

    // Marks the fingers already down, including finger 1, which landed clear of the UI.
    Input::MarkFingersStartedOverUi();
    Engine::Frame(Fingers({{1, TouchPhase::Moved, {70, 500}}}));
    EXPECT_TRUE(Input::fingers()[0].startedOverUi) << "marked fingers stay marked";
    Engine::Frame(Fingers({{1, TouchPhase::Ended, {70, 500}}}));
    // The same id lands again after its lift, at y = 500 and so off the UI, and the old mark must
    // not carry over.
    Engine::Frame(Fingers({{1, TouchPhase::Began, {70, 500}}}));
    EXPECT_FALSE(Input::fingers()[0].startedOverUi) << "a new touch counts again";
}

// The table in input.cpp, row by row: the pointer stays with its finger until that finger
// lifts, whatever lands meanwhile.
TEST_F(InputTest, PointerStaysWithItsFingerUntilItLifts) {
    const Vector2 p0{100, 100}, p1{300, 300}, p2{500, 500}, p3{600, 600}, p4{700, 700};
    struct Row {
        std::vector<Given> fingers;
        const char* pointer;  // d/h/u flags, then "@x"
    };
    // One continuous sequence without resets, so each row builds on those above. Finger 0 never
    // gets the pointer, even when it is the last one down, because it landed while finger 1 had
    // it. When 3 and 2 land together the lower id wins although it is listed second. Finger 4
    // lands in the very frame finger 2 lifts and gets nothing; only finger 5, landing with no
    // other finger left, starts a new pointer.
    const Row rows[] = {
        {{{1, TouchPhase::Began, p1}}, "dh@300"},
        {{{1, TouchPhase::Moved, p1 + Vector2(5, 0)}, {0, TouchPhase::Began, p0}}, "h@305"},
        {{{1, TouchPhase::Ended, p1 + Vector2(9, 0)}, {0, TouchPhase::Moved, p0}}, "u@309"},
        {{{0, TouchPhase::Moved, p0 + Vector2(1, 0)}}, ""},
        {{{0, TouchPhase::Ended, p0}}, ""},
        {{{3, TouchPhase::Began, p3}, {2, TouchPhase::Began, p2}}, "dh@500"},
        {{{2, TouchPhase::Ended, p2}, {3, TouchPhase::Moved, p3}, {4, TouchPhase::Began, p4}}, "u@500"},
        {{{3, TouchPhase::Moved, p3}, {4, TouchPhase::Moved, p4}}, ""},
        {{{3, TouchPhase::Ended, p3}}, ""},  // 4 vanishes here: it ends without the pointer
        {{{5, TouchPhase::Began, p2}}, "dh@500"},
        {{}, "u@500"},  // its finger vanished: lifted
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        Engine::Frame(Fingers(rows[i].fingers));
        const Pointer& p = Input::pointer();
        // A landing frame is both down and held, "dh"; a lift frame has up alone, "u".
        std::string got = std::string(p.down ? "d" : "") + (p.held ? "h" : "") + (p.up ? "u" : "");
        // The position is compared only while a flag is set, so an idle pointer may hold any
        // position.
        if (p.any()) got += "@" + std::to_string(static_cast<int>(p.position.x));
        EXPECT_EQ(got, rows[i].pointer);
    }
}

TEST_F(InputTest, APointerOfTheInputsOwnWinsForItsFrame) {
    InputFrame f = Fingers({{0, TouchPhase::Began, {10, 10}}});
    // Sets held but not down, whereas the landing finger would give both. Reading down as false
    // afterwards shows that the input's pointer replaces the finger's as a whole instead of being
    // merged with it.
    f.pointer.held = true;
    f.pointer.position = {400, 400};
    Engine::Frame(f);
    EXPECT_FALSE(Input::pointer().down);
    EXPECT_EQ(Input::pointer().position, Vector2(400, 400));
    // The finger rule kept running underneath: the pointer is finger 0's once the input's own is gone.
    Engine::Frame(Fingers({{0, TouchPhase::Moved, {20, 10}}}));
    EXPECT_TRUE(Input::pointer().held);
    EXPECT_EQ(Input::pointer().position, Vector2(20, 10));
}

}  // namespace
}  // namespace gloop
