// Steady UI frames reuse their buffers: building the draw list and routing a held press
// allocate nothing once the first frames have laid out the text.
#include <gtest/gtest.h>

#include "common/alloc_counter.h"
#include "platform/ui/ui_draw.h"
#include "ui_fixture.h"

namespace gloop::test {
namespace {

class UiAlloc : public UiTest {};

TEST_F(UiAlloc, HeldPressAndDrawListBuildAllocateNothing) {
    GameObject* panel = Widget("Panel", nullptr, {0, 0}, {600, 600});
    panel->AddComponent<Image>();
    int clicks = 0;
    Button* button = MakeButton("Button", panel, {0, 100}, {300, 120}, &clicks);
    Widget("Caption", button->gameObject(), {0, 0}, {300, 120})->AddComponent<Label>()->text = "Play";
    GameObject* second = GameObject::Create("Overlay");
    second->AddComponent<UiCanvas>()->sortOrder = 1;

    const Vector2 at = Center(button->gameObject());
    UiDrawList list;
    Engine::Frame(Pointer(true, true, false, at));
    for (int k = 0; k < 3; ++k) {
        Engine::Frame(Pointer(false, true, false, at));
        BuildUiDrawList(list);
    }
    ASSERT_TRUE(button->pressed());
    ASSERT_FALSE(list.quads.empty());

    AllocationScope scope;
    for (int k = 0; k < 30; ++k) {
        Engine::Frame(Pointer(false, true, false, at));
        BuildUiDrawList(list);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace gloop::test
