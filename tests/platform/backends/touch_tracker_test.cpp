// Backend events into per-frame input: the phase table in touch_tracker.h, row by row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backends/events/touch_tracker.h"

namespace gloop {
namespace {

// No default case, so a compiler that checks switches can point out a phase added later; a value
// outside the enum falls through to "?" and fails the string comparison instead of passing
// unnoticed.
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

// "id:phase" per finger, e.g. "0B 1S".
std::string Describe(const InputFrame& f) {
    std::string s;
    // The order of f.fingers is part of the result: "0B 1S" and "1S 0B" are different strings, so
    // the expectations also fix the listing order.
    for (const Finger& t : f.fingers) s += (s.empty() ? "" : " ") + std::to_string(t.id) + PhaseName(t.phase);
    return s;
}

// One scenario. Its steps share a tracker, so each expected string depends on the events of all
// steps before it.
struct Row {
    const char* name;
    // Events before each frame, then what that frame must show.
    std::vector<std::pair<std::function<void(TouchTracker&)>, const char*>> frames;
};

TEST(TouchTracker, PhasesFollowTheTable) {
    const Vector2 a{10, 20}, b{30, 40};
    const std::vector<Row> rows = {
        {"press, hold, move, lift",
         {{[&](TouchTracker& t) { t.FingerDown(77, a); }, "0B"},
          {[](TouchTracker&) {}, "0S"},
          {[&](TouchTracker& t) { t.FingerMove(77, b); }, "0M"},
          {[&](TouchTracker& t) { t.FingerUp(77, b); }, "0E"},
          {[](TouchTracker&) {}, ""}}},
        {"a tap within one frame is seen as Began then Ended",
         {{[&](TouchTracker& t) {
               // Both events arrive before the first NextFrame, so the lift has to be held back:
               // the first frame shows 0B, the next one, with no new events, 0E, and then the
               // finger is gone.
               t.FingerDown(5, a);
               t.FingerUp(5, a);
           },
           "0B"},
          {[](TouchTracker&) {}, "0E"},
          {[](TouchTracker&) {}, ""}}},
        {"second finger gets id 1; a new finger takes the freed id 0",
         {{[&](TouchTracker& t) {
               // Backend ids 900 and 901 become 0 and 1. The lifted finger still occupies id 0 in
               // the frame that reports 0E; 902 takes it one frame later, while 901 keeps id 1.
               t.FingerDown(900, a);
               t.FingerDown(901, b);
           },
           "0B 1B"},
          {[&](TouchTracker& t) { t.FingerUp(900, a); }, "0E 1S"},
          {[&](TouchTracker& t) { t.FingerDown(902, a); }, "0B 1S"}}},
        {"focus lost cancels every finger",
         {{[&](TouchTracker& t) {
               t.FingerDown(1, a);
               t.FingerDown(2, b);
           },
           "0B 1B"},
          {[](TouchTracker& t) { t.CancelAll(); }, "0C 1C"},
          {[](TouchTracker&) {}, ""}}},
        {"events for unknown fingers are ignored",
         {{[&](TouchTracker& t) {
               t.FingerMove(3, a);
               t.FingerUp(4, a);
           },
           ""}}},
        {"a repeated down without an up moves the finger",
         {{[&](TouchTracker& t) { t.FingerDown(8, a); }, "0B"}, {[&](TouchTracker& t) { t.FingerDown(8, b); }, "0M"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TouchTracker tracker;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            // Events go in before NextFrame, which is called once per step because it also moves
            // the phases on: a Began finger without new events reads Stationary on the next call.
            row.frames[i].first(tracker);
            EXPECT_EQ(Describe(tracker.NextFrame()), row.frames[i].second);
        }
    }
}

TEST(TouchTracker, LastPositionIsWhereTheFingerWasLastFrame) {
    TouchTracker t;
    t.FingerDown(1, {10, 10});
    t.FingerMove(1, {12, 10});  // moves before its first frame: still Began, no movement
    InputFrame f = t.NextFrame();
    ASSERT_EQ(f.fingers.size(), 1u);
    EXPECT_EQ(f.fingers[0].position, Vector2(12, 10));
    EXPECT_EQ(f.fingers[0].delta(), Vector2(0, 0));
    t.FingerMove(1, {15, 14});
    // Two moves within one frame collapse into one: the delta runs from the last frame's (12, 10)
    // to the final (20, 30), giving (8, 20), and the stop at (15, 14) leaves no trace.
    t.FingerMove(1, {20, 30});
    f = t.NextFrame();
    EXPECT_EQ(f.fingers[0].lastPosition, Vector2(12, 10));
    EXPECT_EQ(f.fingers[0].delta(), Vector2(8, 20));
}

TEST(TouchTracker, KeysAreDownOnceAndHeldUntilReleased) {
    TouchTracker t;
    t.KeyDown(KeyCode::Left);
    t.KeyDown(KeyCode::Left);  // auto-repeat
    InputFrame f = t.NextFrame();
    EXPECT_EQ(f.keysDown, std::vector<KeyCode>{KeyCode::Left});
    EXPECT_EQ(f.keysHeld, std::vector<KeyCode>{KeyCode::Left});
    // With no key events in between, keysDown empties while keysHeld carries on until KeyUp.
    f = t.NextFrame();
    EXPECT_TRUE(f.keysDown.empty());
    EXPECT_EQ(f.keysHeld, std::vector<KeyCode>{KeyCode::Left});
    t.KeyUp(KeyCode::Left);
    f = t.NextFrame();
    EXPECT_TRUE(f.keysHeld.empty());
}

}  // namespace
}  // namespace gloop
