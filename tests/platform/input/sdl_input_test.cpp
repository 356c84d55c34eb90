// The SDL backend: events as SDL delivers them, turned into frames of Input. Events are built
// by hand; SDL itself is never started.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/frame_state.h"
#include "platform/input/sdl_input_backend.h"

using engine::SdlInput;
using engine::Vec2;
using input_testing::capture;
using input_testing::FrameState;
using input_testing::TouchState;

namespace {

constexpr Uint32 kMouse = 0;
constexpr SDL_TouchID kScreen = 7;

SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = kMouse) {
    SDL_Event e{};
    e.button = {};
    e.button.type = type;
    e.button.which = mouse;
    e.button.button = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event press(int x, int y) {
    return button(SDL_MOUSEBUTTONDOWN, x, y);
}
SDL_Event release(int x, int y) {
    return button(SDL_MOUSEBUTTONUP, x, y);
}

SDL_Event motion(int x, int y, Uint32 mouse = kMouse) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.which = mouse;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A finger at normalised coordinates, as SDL reports them (top-left origin).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = kScreen) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}
SDL_Event escape(Uint32 type = SDL_KEYDOWN, bool repeat = false) {
    return key(type, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, repeat);
}

SDL_Event window(SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.window.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

class SdlInputTest : public ::testing::Test {
  protected:
    // Feeds the events as one frame's worth and returns the frame that results.
    FrameState frame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) {
            sdl.feed(e);
        }
        sdl.advance();
        return capture(sdl.input());
    }
    SdlInput sdl{800, 600};
};

}  // namespace

TEST_F(SdlInputTest, QuickTapWithinOneFrameReportsDownAndUp) {
    EXPECT_EQ(frame({press(10, 20), release(12, 20)}),
              (FrameState{.down = true, .up = true, .held = false, .pointer = {12, 579}}));
    EXPECT_EQ(frame(), (FrameState{.pointer = {12, 579}}));
    // Up then down again within a frame: both reported, and the pointer is held.
    frame({press(0, 0)});
    EXPECT_EQ(frame({release(0, 0), press(5, 5)}),
              (FrameState{.down = true, .up = true, .held = true, .pointer = {5, 594}}));
}

TEST_F(SdlInputTest, PressHeldAcrossFramesFollowsTheMouse) {
    std::vector<FrameState> frames{
        frame({motion(100, 100)}),
        frame({press(100, 100)}),
        frame({motion(150, 100), motion(200, 300)}),
        frame(),
        frame({release(210, 300)}),
        frame({motion(0, 0)}),
    };
    EXPECT_EQ(frames, (std::vector<FrameState>{
                          {.pointer = {100, 499}},
                          {.down = true, .held = true, .pointer = {100, 499}},
                          {.held = true, .pointer = {200, 299}},
                          {.held = true, .pointer = {200, 299}},
                          {.up = true, .pointer = {210, 299}},
                          {.pointer = {0, 599}},
                      }));
    EXPECT_EQ(sdl.input().screenSize(), (Vec2{800, 600}));
}

// SDL's top-left positions arrive with the origin at the bottom-left: a mouse position names a
// pixel (rows 0..599), a finger is a point on the window (0..600).
TEST_F(SdlInputTest, PositionsAreFlippedToABottomLeftOrigin) {
    struct Case {
        SDL_Event down, up;
        Vec2 expected;
    };
    const Case cases[] = {
        {press(0, 0), release(0, 0), {0, 599}},
        {press(799, 599), release(799, 599), {799, 0}},
        {press(300, 200), release(300, 200), {300, 399}},
        {finger(SDL_FINGERDOWN, 1, 0, 0), finger(SDL_FINGERUP, 1, 0, 0), {0, 600}},
        {finger(SDL_FINGERDOWN, 1, 1, 1), finger(SDL_FINGERUP, 1, 1, 1), {800, 0}},
        {finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f), finger(SDL_FINGERUP, 1, 0.5f, 0.25f), {400, 450}},
    };
    for (const Case& c : cases) {
        frame({c.down});
        EXPECT_EQ(sdl.input().pointerPosition(), c.expected) << "down";
        frame({c.up});
        EXPECT_EQ(sdl.input().pointerPosition(), c.expected) << "up";
    }

    // After a resize the flip and the finger scale use the new size.
    frame({window(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 400), press(10, 0)});
    EXPECT_EQ(sdl.input().pointerPosition(), (Vec2{10, 399}));
    EXPECT_EQ(sdl.input().screenSize(), (Vec2{1000, 400}));
    frame({release(10, 0), finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f)});
    EXPECT_EQ(sdl.input().pointerPosition(), (Vec2{500, 200}));
}

// Each of these must leave no trace: no press, no touch, the pointer where it was.
TEST_F(SdlInputTest, EventsThatAreNotThePrimaryPointerAreIgnored) {
    struct Case {
        const char* what;
        SDL_Event event;
    };
    const Case cases[] = {
        {"SDL's mouse press copied from a touch",
         button(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
        {"SDL's mouse motion copied from a touch", motion(400, 300, SDL_TOUCH_MOUSEID)},
        {"the right button", button(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_RIGHT)},
        {"the middle button", button(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_MIDDLE)},
        {"SDL's touch copied from a mouse",
         finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
        {"a finger that never landed", finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f)},
        {"a lift of a finger that never landed", finger(SDL_FINGERUP, 9, 0.5f, 0.5f)},
        {"an unknown key", key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN)},
        {"a key that is not back", key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a)},
        {"Escape held down, repeating", escape(SDL_KEYDOWN, true)},
        {"Escape let go", escape(SDL_KEYUP)},
    };
    frame({motion(10, 10)});
    const FrameState still{.pointer = {10, 589}};
    for (const Case& c : cases) {
        EXPECT_EQ(frame({c.event}), still) << c.what;
        EXPECT_EQ(frame(), still) << c.what << ", a frame later";
    }

    // A real touch with SDL's copies interleaved, as SDL delivers it: only the finger counts.
    const SDL_Event copied[] = {
        finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f),
        button(SDL_MOUSEBUTTONDOWN, 200, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERUP, 3, 0.25f, 0.5f),
        button(SDL_MOUSEBUTTONUP, 200, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        motion(700, 10, SDL_TOUCH_MOUSEID)};
    for (const SDL_Event& e : copied) {
        sdl.feed(e);
    }
    EXPECT_EQ(frame(), (FrameState{.down = true, .up = true, .pointer = {200, 300}}));
    EXPECT_EQ(frame(), (FrameState{.pointer = {200, 300}}));
}

TEST_F(SdlInputTest, FirstFingerDrivesThePointerAndDeltasArePerFrame) {
    const int id = 0;  // ids are ours, counted from 0, whatever SDL calls the finger
    std::vector<FrameState> frames{
        frame({finger(SDL_FINGERDOWN, 42, 0.25f, 0.5f)}),
        frame(
            {finger(SDL_FINGERMOTION, 42, 0.3f, 0.5f), finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f)}),
        frame(),
        frame({finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f)}),
        frame({finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f)}),
        frame({finger(SDL_FINGERUP, 42, 0.75f, 0.5f)}),
        frame(),
    };
    EXPECT_EQ(frames,
              (std::vector<FrameState>{
                  {.down = true,
                   .held = true,
                   .pointer = {200, 300},
                   .touches = {{id, {200, 300}, {0, 0}}}},
                  {.held = true, .pointer = {400, 450}, .touches = {{id, {400, 450}, {200, 150}}}},
                  {.held = true, .pointer = {400, 450}, .touches = {{id, {400, 450}, {0, 0}}}},
                  {.held = true, .pointer = {400, 450}, .touches = {{id, {400, 450}, {0, 0}}}},
                  {.held = true, .pointer = {400, 300}, .touches = {{id, {400, 300}, {0, -150}}}},
                  {.up = true, .pointer = {600, 300}},
                  {.pointer = {600, 300}},
              }));

    // A finger that lands and moves within one frame reports its movement since landing, and a
    // finger that replaces a lifted one in the same frame is a new touch, not a jump.
    frame({finger(SDL_FINGERDOWN, 42, 0, 0), finger(SDL_FINGERMOTION, 42, 0.125f, 0)});
    EXPECT_EQ(capture(sdl.input()).touches, (std::vector<TouchState>{{1, {100, 600}, {100, 0}}}));
    frame({finger(SDL_FINGERUP, 42, 0.125f, 0), finger(SDL_FINGERDOWN, 42, 1, 1)});
    EXPECT_EQ(capture(sdl.input()).touches, (std::vector<TouchState>{{2, {800, 0}, {0, 0}}}));
}

TEST_F(SdlInputTest, SecondFingerIsATouchOnlyAndNeverTakesThePointer) {
    frame({finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f)});
    EXPECT_EQ(frame({finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f), finger(SDL_FINGERMOTION, 2, 1, 0.5f)}),
              (FrameState{.held = true,
                          .pointer = {200, 300},
                          .touches = {{0, {200, 300}, {0, 0}}, {1, {800, 300}, {200, 0}}}}));
    // The first finger lifts mid-pinch: the pointer goes up there and stays up while the second
    // one moves on, so ending a zoom never starts drawing.
    EXPECT_EQ(
        frame({finger(SDL_FINGERUP, 1, 0.25f, 0.5f), finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f)}),
        (FrameState{.up = true, .pointer = {200, 300}, .touches = {{1, {400, 300}, {-400, 0}}}}));
    EXPECT_EQ(frame({finger(SDL_FINGERDOWN, 3, 0, 0.5f)}),
              (FrameState{.pointer = {200, 300},
                          .touches = {{1, {400, 300}, {0, 0}}, {2, {0, 300}, {0, 0}}}}));
    // Once the screen is empty, the next finger to land takes the pointer.
    frame({finger(SDL_FINGERUP, 2, 0.5f, 0.5f), finger(SDL_FINGERUP, 3, 0, 0.5f)});
    EXPECT_EQ(frame({finger(SDL_FINGERDOWN, 4, 0.5f, 0)}),
              (FrameState{.down = true,
                          .held = true,
                          .pointer = {400, 600},
                          .touches = {{3, {400, 600}, {0, 0}}}}));
}

TEST_F(SdlInputTest, MouseAndFingerDoNotFightOverThePointer) {
    frame({press(100, 99)});
    // A finger landing while the mouse holds the pointer is a touch only; its lift releases
    // nothing, and the mouse keeps moving the pointer.
    EXPECT_EQ(
        frame({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)}),
        (FrameState{.held = true, .pointer = {100, 500}, .touches = {{0, {400, 300}, {0, 0}}}}));
    EXPECT_EQ(frame({finger(SDL_FINGERUP, 1, 0.5f, 0.5f), motion(110, 99)}),
              (FrameState{.held = true, .pointer = {110, 500}}));
    EXPECT_EQ(frame({release(110, 99)}), (FrameState{.up = true, .pointer = {110, 500}}));
    // And the other way round.
    frame({finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f)});
    EXPECT_EQ(
        frame({press(0, 0), motion(5, 5), release(5, 5)}),
        (FrameState{.held = true, .pointer = {400, 300}, .touches = {{1, {400, 300}, {0, 0}}}}));
}

TEST_F(SdlInputTest, BackKeysReportOneBackPressForTheNextFrame) {
    frame({motion(10, 10)});
    const FrameState still{.pointer = {10, 589}};
    const FrameState back{.pointer = {10, 589}, .back = true};
    const SDL_Event presses[] = {
        escape(),
        key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK),
        // Android reports its back button by key code, with no matching scancode.
        key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_AC_BACK),
    };
    for (const SDL_Event& e : presses) {
        EXPECT_EQ(frame({e}), back) << e.key.keysym.sym;
        EXPECT_EQ(frame(), still) << "once only";
    }
    // Held across frames, SDL repeats it: still one press, and the pointer is untouched.
    EXPECT_EQ(frame({press(10, 10), escape(), escape(SDL_KEYDOWN, true)}),
              (FrameState{.down = true, .held = true, .pointer = {10, 589}, .back = true}));
    EXPECT_EQ(frame({escape(SDL_KEYDOWN, true), escape(SDL_KEYUP)}),
              (FrameState{.held = true, .pointer = {10, 589}}));
}

TEST_F(SdlInputTest, WheelNotchesAddUpForOneFrame) {
    auto wheel = [](float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = y;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.direction = direction;
        e.wheel.which = which;
        return e;
    };
    frame({wheel(1), wheel(0.5f)});
    EXPECT_FLOAT_EQ(sdl.input().wheel(), 1.5f);
    frame();
    EXPECT_FLOAT_EQ(sdl.input().wheel(), 0) << "once only";
    frame({wheel(2, SDL_MOUSEWHEEL_FLIPPED)});
    EXPECT_FLOAT_EQ(sdl.input().wheel(), -2) << "a flipped wheel turns the other way";
    frame({wheel(1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)});
    EXPECT_FLOAT_EQ(sdl.input().wheel(), 0) << "synthetic wheel events from touches";
}

TEST_F(SdlInputTest, LosingFocusLiftsEverything) {
    frame({press(100, 99), finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    EXPECT_EQ(frame({window(SDL_WINDOWEVENT_FOCUS_LOST)}),
              (FrameState{.up = true, .pointer = {100, 500}}));
    // The release SDL may still send afterwards changes nothing.
    EXPECT_EQ(frame({release(100, 99), finger(SDL_FINGERUP, 1, 0.5f, 0.5f)}),
              (FrameState{.pointer = {100, 500}}));
}
