// Which widget a press lands on, and the button press state machine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"
#include "ui_fixture.h"

namespace gloop::test {
namespace {

// Feeds pointer and finger frames to the engine and checks which widget receives them and what the
// button does in response. A press goes to the topmost widget that takes touches, found by canvas
// order first and then by drawing order; the button there follows the pointer until release and
// clicks only if it ends over itself. Buttons get one plain frame before the first press.
// Coordinates are screen pixels on a 720 x 1280 screen, whose centre is (360, 640).
class UiInput : public UiTest {};

// Two buttons overlap; B is the later sibling and so drawn on top. Each row changes one thing
// about B and says which button the tap on the overlap reaches.
TEST_F(UiInput, TapReachesTheTopmostWidgetThatTakesTouches) {
    struct Case {
        const char* name;
        void (*change)(Button* b, GameObject* bObject);
        int clicksA, clicksB;
    };
    // Two outcomes matter when B gets no click. If B still covers A, neither counts (0, 0); if B
    // is hidden or lets touches through, the tap falls to A (1, 0). Switching off interactable or
    // the Button component only stops the click, while the image goes on taking the touch.
    const Case cases[] = {
        {"B on top", [](Button*, GameObject*) {}, 0, 1},
        {"B not interactable still covers A", [](Button* b, GameObject*) { b->interactable = false; }, 0, 0},
        {"B component disabled still covers A", [](Button* b, GameObject*) { b->SetEnabled(false); }, 0, 0},
        {"B image ignores touches", [](Button*, GameObject* o) { o->GetComponent<Image>()->raycastTarget = false; }, 1,
         0},
        {"B under a fade group that lets touches through",
         [](Button*, GameObject* o) { o->AddComponent<FadeGroup>()->blocksRaycasts = false; }, 1, 0},
        {"B under a fade group that is not interactable",
         [](Button*, GameObject* o) { o->AddComponent<FadeGroup>()->interactable = false; }, 0, 0},
        {"B hidden", [](Button*, GameObject* o) { o->SetActive(false); }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int clicksA = 0, clicksB = 0;
        Button* a = MakeButton("A", nullptr, {0, 0}, {200, 200}, &clicksA);
        Button* b = MakeButton("B", nullptr, {50, 0}, {200, 200}, &clicksB);
        Engine::Frames(1);
        c.change(b, b->gameObject());
        // A spans x 260 to 460 and B, moved right by 50, spans 310 to 510, so x = 385 lies in
        // both.
        Tap({360 + 25, 640});
        EXPECT_EQ(clicksA, c.clicksA);
        EXPECT_EQ(clicksB, c.clicksB);
        // The click handlers point at this row's counters, so the buttons must go before the
        // counters leave scope. It also keeps them from covering the next row's buttons.
        DestroyImmediate(a->gameObject());
        DestroyImmediate(b->gameObject());
    }
}

TEST_F(UiInput, HigherCanvasTakesTheTouchWhateverTheCreationOrder) {
    int under = 0, over = 0;
    MakeButton("Under", nullptr, {0, 0}, {300, 300}, &under);
    GameObject* top = GameObject::Create("Overlay");
    top->AddComponent<UiCanvas>()->sortOrder = 5;
    canvas->sortOrder = 0;
    GameObject* o = GameObject::Create("Over");
    o->transform()->SetParent(top->transform(), false);
    o->AddComponent<UiRect>()->SetSize(100, 100);
    o->AddComponent<Image>();
    o->AddComponent<Button>()->AddOnClick([&over] { ++over; });
    Engine::Frames(1);

    Tap({360, 640});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // A changed order must count for the very next tap: 10 now beats the overlay's 5.
    canvas->sortOrder = 10;
    Tap({360, 640});
    EXPECT_EQ(under, 1);
}

// The press table of Button, frame by frame.
TEST_F(UiInput, ButtonClicksOnlyWhenReleasedOverItself) {
    int clicks = 0;
    Button* b = MakeButton("B", nullptr, {0, 0}, {100, 100}, &clicks);
    Engine::Frames(1);
    // The button covers x 310 to 410 and y 590 to 690, so the second point is well outside.
    const Vector2 on{360, 640}, off{100, 100};
    struct Step {
        InputFrame input;
        bool pressed;
        int clicks;
    };
    // The rows form one continuous sequence. Each starts in the state the previous one left, and
    // the click count is a running total, so a row cannot be moved or removed alone.
    const Step steps[] = {
        {Pointer(true, true, false, on), true, 0},     // down over it
        {Pointer(false, true, false, on), true, 0},    // held
        {Pointer(false, true, false, off), false, 0},  // moved off: released look
        {Pointer(false, true, false, on), true, 0},    // back over it: pressed again
        {Pointer(false, false, true, on), false, 1},   // up over it: click
        {Pointer(true, true, false, on), true, 1},     // a second press
        {Pointer(false, false, true, off), false, 1},  // up elsewhere: no click
        {Pointer(true, true, false, off), false, 1},   // a press that starts off it
        {Pointer(false, false, true, on), false, 1},   // ends on it: still no click
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        Engine::Frame(s.input);
        EXPECT_EQ(b->pressed(), s.pressed);
        EXPECT_EQ(clicks, s.clicks);
    }
}

TEST_F(UiInput, PressedAndDisabledLooksTintTheImage) {
    Button* b = MakeButton("B", nullptr, {0, 0}, {100, 100}, nullptr);
    Image* img = b->GetComponent<Image>();
    Engine::Frames(1);
    Engine::Frame(Pointer(true, true, false, {360, 640}));
    EXPECT_EQ(img->stateTint, b->pressedColor);
    Engine::Frame(Pointer(false, false, true, {360, 640}));
    // White is the neutral tint and brings back the image's own colour.
    EXPECT_EQ(img->stateTint, Color::white());
    b->interactable = false;
    // The field is set directly, so the look changes only when the next frame runs.
    Engine::Frames(1);
    EXPECT_EQ(img->stateTint, b->disabledColor);
}

TEST_F(UiInput, SceneClickMessagesReachTheirObjects) {
    struct Counter : Behaviour {
        // Starts at -1 so that a message that never arrived differs from any argument sent here.
        int got = -1;
        bool OnMessage(const std::string& name, const MessageArg& arg) override {
            // Returning false reports the message as not handled.
            if (name != "Bump") return false;
            got = arg.AsInt();
            return true;
        }
    };
    GameObject* target = GameObject::Create("Target");
    auto* counter = target->AddComponent<Counter>();
    Button* b = MakeButton("B", nullptr, {0, 0}, {100, 100}, nullptr);
    b->onClick.push_back({"/Target", "Bump", MessageArg(3)});
    // A path that finds no object must leave a warning and must not keep the first entry from
    // being delivered.
    b->onClick.push_back({"/Missing", "Bump", MessageArg(4)});
    Engine::Frames(1);
    Tap({360, 640});
    EXPECT_EQ(counter->got, 3);
    ASSERT_FALSE(Log::Warnings().empty());
    EXPECT_NE(Log::Warnings().back().find("/Missing"), std::string::npos);
}

TEST_F(UiInput, AColourArgumentWithAWrongElementIsIgnoredNotThrown) {
    // The middle element of the colour is a string. The click entry itself must survive, with its
    // argument reduced to None.
    const auto data = nlohmann::json::parse(R"({"name": "B", "components": [{"type": "Button",
        "onClick": [{"object": "/T", "message": "Tint", "arg": [1, "red", 0.5]}]}]})");
    // Stays null if BuildObject throws, so the assertion after it stops the test before the
    // pointer is used.
    GameObject* go = nullptr;
    EXPECT_NO_THROW(go = BuildObject(data, nullptr));
    ASSERT_NE(go, nullptr);
    auto* b = go->GetComponent<Button>();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->onClick.size(), 1u);
    EXPECT_EQ(b->onClick[0].arg.kind, MessageArg::Kind::None);
}

TEST_F(UiInput, FingersRecordWhetherTheyStartedOverUi) {
    Widget("Panel", nullptr, {0, 0}, {200, 200})->AddComponent<Image>();
    Widget("Caption", nullptr, {0, 300}, {200, 100})->AddComponent<Label>();  // labels let touches through
    Engine::Frames(1);
    struct Case {
        Vector2 at;
        bool over;
    };
    // The second point is the centre of the caption, whose y runs from 890 to 990, yet it does not
    // count as over UI because labels take no touches. The third hits no widget.
    const Case cases[] = {{{360, 640}, true}, {{360, 940}, false}, {{50, 50}, false}};
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        InputFrame f;
        f.fingers.push_back({id, TouchPhase::Began, c.at, c.at, false});
        Engine::Frame(f);
        const auto& fingers = Input::fingers();
        ASSERT_FALSE(fingers.empty());
        EXPECT_EQ(fingers.back().startedOverUi, c.over);
        // Frames without a finger separate the cases, and each uses a new id, so a touch is not
        // taken for the continuation of the last one.
        Engine::Frame(InputFrame{});
        Engine::Frames(2);
        ++id;
    }
}

}  // namespace
}  // namespace gloop::test
