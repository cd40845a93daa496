// The finger list and the pointer that a touch screen drives.
#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace gloop {
namespace {

using InputTest = test::EngineTest;

InputFrame Touching(int id, TouchPhase phase, Vector2 at) {
    InputFrame f;
    f.touches.push_back({id, at, {}, phase});
    return f;
}

TEST_F(InputTest, LiftedFingerIsListedOnceMoreThenDropped) {
    struct Row {
        TouchPhase phase;
        Vector2 at;
        bool set, lastSet;
        size_t listed;
    };
    const Row rows[] = {
        {TouchPhase::Began, {10, 10}, true, false, 1},
        {TouchPhase::Moved, {20, 10}, true, true, 1},
        {TouchPhase::Ended, {20, 10}, false, true, 1},
    };
    for (const Row& r : rows) {
        Engine::Frame(Touching(3, r.phase, r.at));
        auto& list = Fingers::GetFingers();
        ASSERT_EQ(list.size(), r.listed);
        EXPECT_EQ(list[0].index, 3);
        EXPECT_EQ(list[0].set, r.set);
        EXPECT_EQ(list[0].lastSet, r.lastSet);
    }
    EXPECT_EQ(Fingers::GetFingers()[0].lastScreenPosition, Vector2(20, 10));
    Engine::Frame(InputFrame{});
    EXPECT_TRUE(Fingers::GetFingers().empty());
}

TEST_F(InputTest, FingerRemembersStartingOverUiEvenAfterSlidingOff) {
    Input::SetOverUiQuery([](Vector2 p) { return p.y < 100; });
    Engine::Frame(Touching(0, TouchPhase::Began, {50, 50}));
    Engine::Frame(Touching(0, TouchPhase::Moved, {50, 600}));
    ASSERT_EQ(Fingers::GetFingers().size(), 1u);
    EXPECT_TRUE(Fingers::GetFingers()[0].startedOverGui);
}

TEST_F(InputTest, FirstTouchDrivesThePrimaryPointer) {
    InputFrame two = Touching(4, TouchPhase::Began, {300, 300});
    two.touches.push_back({1, {100, 200}, {}, TouchPhase::Began});
    Engine::Frame(two);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 200, 0));
    Engine::Frame(Touching(1, TouchPhase::Ended, {110, 200}));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
}  // namespace gloop
