// A fresh world with a canvas, and helpers to build widgets and press the pointer.
#pragma once

#include <string>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop::test {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetUiInput();
        RegisterUiComponents();
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<UiCanvas>();
    }
    void TearDown() override {
        ResetUiInput();
        EngineTest::TearDown();
    }

    /// A child widget placed by its centre anchor: `pos` from the parent's centre, `size`.
    GameObject* Widget(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent((parent ? parent : canvasObject)->transform(), false);
        go->transform()->localPosition = {pos.x, pos.y, 0};
        go->AddComponent<UiRect>()->SetSize(size.x, size.y);
        return go;
    }

    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, int* clicks) {
        GameObject* go = Widget(name, parent, pos, size);
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        if (clicks) b->AddOnClick([clicks] { ++*clicks; });
        return b;
    }

    static InputFrame Pointer(bool down, bool held, bool up, Vector2 at) {
        InputFrame f;
        f.pointer.down = down;
        f.pointer.held = held;
        f.pointer.up = up;
        f.pointer.position = at;
        return f;
    }
    /// Press and release at a screen point over two frames, as the runner's tap step does.
    static void Tap(Vector2 at) {
        Engine::Frame(Pointer(true, true, false, at));
        Engine::Frame(Pointer(false, false, true, at));
    }
    static Vector2 Center(const GameObject* go) {
        Vector2 c;
        EXPECT_TRUE(TapCenterOf(go, c));
        return c;
    }

    GameObject* canvasObject = nullptr;
    UiCanvas* canvas = nullptr;
};

}  // namespace gloop::test
