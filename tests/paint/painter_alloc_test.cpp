// A painting frame reuses its block buffer: a held brush allocates nothing per frame.
#include <gtest/gtest.h>

#include <cmath>

#include "common/alloc_counter.h"
#include "common/engine_fixture.h"
#include "paint/painter.h"
#include "platform/engine/engine.h"

namespace gloop {
namespace {

using PainterAllocTest = test::EngineTest;

TEST_F(PainterAllocTest, HeldBrushFramesAllocateNothing) {
    auto* painter = GameObject::Create("Draw")->AddComponent<Painter>();
    painter->tool = PaintTool::Brush;
    painter->canDraw = 2;
    painter->brush = BrushTool{16, 10};
    painter->col = Color{0, 0, 1, 0.8f};
    InputFrame input;
    Engine::Frame(input);

    // Warm-up: one long segment grows the block buffer past any later frame's block.
    input.pointer.down = input.pointer.held = true;
    input.pointer.position = {100, 300};
    Engine::Frame(input);
    input.pointer.down = false;
    input.pointer.position = {500, 900};
    Engine::Frame(input);

    test::AllocationScope scope;
    for (int k = 0; k < 60; ++k) {
        float angle = 0.25f * static_cast<float>(k);
        input.pointer.position = {360 + 225 * std::cos(angle), 640 + 300 * std::sin(angle)};
        Engine::Frame(input);
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace gloop
