// The native window's event translation: SDL events in, the game's fingers and keys out
// (pushed into SDL's queue, as a window system would deliver them).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/backends/sdl/sdl_window.h"

namespace gloop::sdl {
namespace {

// Pushes hand-made SDL events into the queue and checks what one PollEvents call makes of them.
// Input goes into frame_, while requests to the host, such as quit and screenshot, come back in
// WindowEvents. The window remembers fingers, held keys and its hidden state between polls, so the
// order of Push and Poll matters: events pushed before one Poll belong to the same frame.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        if (!window_.Open("test", 90, 160, error)) GTEST_SKIP() << error;
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y running down from
    // the top.
    static SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
    // One frame's worth of events: the input into `frame_`, the rest returned.
    WindowEvents Poll() {
        WindowEvents events;
        frame_ = window_.PollEvents(events);
        return events;
    }
    SdlWindow window_;
    InputFrame frame_;
};

TEST_F(SdlWindowTest, FingersArriveInPixelsFromTheBottomLeft) {
    // The real size is read back, as the window need not have the size that was asked for.
    const float w = static_cast<float>(window_.width()), h = static_cast<float>(window_.height());
    Push(FingerEvent(SDL_FINGERDOWN, 1234567890123LL, 0.5f, 0.25f));
    Push(FingerEvent(SDL_FINGERDOWN, 42, 0.1f, 0.9f));
    Poll();
    InputFrame f = frame_;
    ASSERT_EQ(f.fingers.size(), 2u);
    EXPECT_EQ(f.fingers[0].id, 0);
    EXPECT_FLOAT_EQ(f.fingers[0].position.x, 0.5f * w);
    // The y axis is turned over: a quarter down from the top is three quarters up from the bottom,
    // which is 120 in a window 160 high.
    EXPECT_FLOAT_EQ(f.fingers[0].position.y, 0.75f * h);
    // SDL's ids can be huge 64-bit numbers; the game gets small ones in order of touch, here 0 and
    // 1.
    EXPECT_EQ(f.fingers[1].id, 1);

    Push(FingerEvent(SDL_FINGERMOTION, 42, 0.2f, 0.9f));
    Push(FingerEvent(SDL_FINGERUP, 1234567890123LL, 0.5f, 0.25f));
    Poll();
    f = frame_;
    // A lifted finger stays in the list for the frame that reports its end. The order is that of
    // touching down, even though the second finger's event came first.
    ASSERT_EQ(f.fingers.size(), 2u);
    EXPECT_EQ(f.fingers[0].phase, TouchPhase::Ended);
    EXPECT_EQ(f.fingers[1].phase, TouchPhase::Moved);
    EXPECT_NEAR(f.fingers[1].delta().x, 0.1f * w, 1e-3f);
}

TEST_F(SdlWindowTest, KeysWindowStateAndQuit) {
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    Push(Key(SDL_KEYDOWN, SDLK_TAB));
    Push(Key(SDL_KEYUP, SDLK_TAB));
    Push(Key(SDL_KEYDOWN, SDLK_F12));
    WindowEvents events = Poll();
    InputFrame f = frame_;
    // Tab went down and up within one poll, so it counts as pressed but not as held. F12 does not
    // appear as a key and only raises the screenshot flag.
    EXPECT_EQ(f.keysDown, (std::vector<KeyCode>{KeyCode::Escape, KeyCode::Tab}));
    EXPECT_EQ(f.keysHeld, std::vector<KeyCode>{KeyCode::Escape});
    EXPECT_TRUE(events.screenshot);
    EXPECT_FALSE(events.quit);

    // Hiding the window lifts every finger and tells the host at once; showing it again too.
    std::vector<bool> told;
    window_.onVisibility = [&told](bool hidden) { told.push_back(hidden); };
    Push(FingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    Poll();
    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    Push(Window(SDL_WINDOWEVENT_HIDDEN));
    Poll();
    EXPECT_TRUE(window_.hidden());
    // Minimized and hidden arrive together, but the callback runs only when the state changes, so
    // it is told once.
    EXPECT_EQ(told, std::vector<bool>{true});
    f = frame_;
    ASSERT_EQ(f.fingers.size(), 1u);
    // The finger was put down in an earlier poll and no finger-up event came; it ends as canceled
    // so that the game does not take it for a finished tap.
    EXPECT_EQ(f.fingers[0].phase, TouchPhase::Canceled);
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    Poll();
    EXPECT_FALSE(window_.hidden());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_TRUE(Poll().quit);
}

}  // namespace
}  // namespace gloop::sdl
