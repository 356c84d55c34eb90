// The window system's loop on SDL's dummy video driver: events pushed onto SDL's queue are what
// a real window would deliver.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/devaids/overlay.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "support/test_game.h"

namespace {

// The zeroed event leaves the window id and both data values at 0, so a test that uses it can rely
// on nothing but the kind of window event.
SDL_Event windowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Sets the scancode and leaves the key symbol at 0. The repeat field stays 0 too, so the event
// counts as a first press unless the caller changes it.
SDL_Event keyDown(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    return e;
}

SDL_Event quitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// The window system is built from the engine, the renderer and the audio, so it is declared last
// and destroyed first. The engine lives in game and outlasts both pointers, which is why TearDown
// takes their systems out of it before the members go.
class WindowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game.load(R"({"objects": [{"name": "Empty"}]})"));
        auto r = engine::Renderer::create(game.engine(),
                                          {.headless = true, .width = 320, .height = 200});
        ASSERT_TRUE(r.ok()) << (r ? "" : r.error().message);
        renderer = std::move(*r);
        window = std::make_unique<engine::WindowSystem>(game.engine(), *renderer, game.audio);
        game.engine().addSystem(&window->input());
        game.engine().addSystem(renderer.get());
        // SDL's queue belongs to the whole process. Events left by creating the window or by an
        // earlier test are dropped here; a stray quit or focus event would otherwise end the first
        // run early or change its pause state.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // A failed ASSERT in SetUp returns before these pointers are set, and TearDown still runs,
        // so each one is checked first.
        if (window) {
            game.engine().removeSystem(&window->input());
        }
        if (renderer) {
            game.engine().removeSystem(renderer.get());
        }
    }

    // Pushes the events, then runs the loop until it ends (at most `frames` frames).
    void run(const std::vector<SDL_Event>& events, int frames = 50) {
        // The copy is needed because SDL_PushEvent takes a pointer to a non-const event. It
        // returns 1 when the event is queued, 0 when a filter drops it and a negative number on
        // failure. A failed ASSERT leaves this helper but not the test that called it.
        for (SDL_Event e : events) {
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        // The frame count runs on from one call to the next, so the limit is absolute: at frame 3,
        // a run of 5 frames ends at 8.
        const uint64_t until = game.engine().frameCount() + uint64_t(frames);
        window->run([&] { return game.engine().frameCount() >= until; });
    }

    testing_support::TestGame game{testing_support::shippedAssets(), false};
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::WindowSystem> window;
};

TEST_F(WindowSystemTest, RunsFramesUntilAskedToQuitAndEndsOnClose) {
    run({}, 3);
    EXPECT_EQ(game.engine().frameCount(), 3u);

    // Closing the window ends the loop before another frame runs.
    run({quitEvent()});
    // This run could have gone on to frame 53, so a count still at 3 shows that the quit event
    // ended it.
    EXPECT_EQ(game.engine().frameCount(), 3u);
}

TEST_F(WindowSystemTest, BackgroundPausesTheGameAndItsSoundAndForegroundResumes) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool paused;
    };
    const Case cases[] = {
        {"focus lost", {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, true},
        {"minimised", {windowEvent(SDL_WINDOWEVENT_MINIMIZED)}, true},
        {"gone to the background", {SDL_Event{.type = SDL_APP_DIDENTERBACKGROUND}}, true},
        {"focus lost then gained",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
         false},
        {"background then foreground",
         {SDL_Event{.type = SDL_APP_WILLENTERBACKGROUND},
          SDL_Event{.type = SDL_APP_DIDENTERFOREGROUND}},
         false},
    };
    for (const Case& c : cases) {
        std::vector<SDL_Event> events = c.events;
        // The quit goes last, so the case's own events are handled before the loop ends.
        events.push_back(quitEvent());
        run(events);
        EXPECT_EQ(game.engine().paused(), c.paused) << c.what;
        EXPECT_EQ(game.audio.paused, c.paused) << c.what;
        // All cases share one engine and one audio. The first three leave both paused, which would
        // carry over into the next case without this reset.
        game.engine().setPaused(false);
        game.audio.setPaused(false);
    }
}

// There are two reasons to pause, the hold and the background, and the game goes on once neither
// is left. Lifting one while the other stands must not resume it, so the test tries both orders.
TEST_F(WindowSystemTest, AHoldPausesThroughFocusChangesAndItsReleaseLeavesTheBackgroundPaused) {
    engine::Engine& eng = game.engine();
    window->hold(true);
    EXPECT_TRUE(eng.paused());
    EXPECT_TRUE(game.audio.paused);
    // The phone still upright: focus coming back does not resume the game under the page.
    run({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, 5);
    EXPECT_TRUE(eng.paused());
    EXPECT_TRUE(game.audio.paused);
    const double time = eng.time();
    // This run ends by the frame count, so frames are still counted while the game is paused and
    // just the game time stops.
    run({}, 5);
    EXPECT_EQ(eng.time(), time) << "held, game time stands still";

    window->hold(false);
    EXPECT_FALSE(eng.paused());
    EXPECT_FALSE(game.audio.paused);
    run({}, 5);
    EXPECT_GT(eng.time(), time) << "released, the game goes on";

    // Released while in the background: it stays paused until the foreground.
    window->hold(true);
    run({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, 2);
    // The focus was lost during the hold and has not come back, so this release takes away one of
    // two reasons and the pause stays.
    window->hold(false);
    EXPECT_TRUE(eng.paused());
    EXPECT_TRUE(game.audio.paused);
    run({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, 2);
    EXPECT_FALSE(eng.paused());
    EXPECT_FALSE(game.audio.paused);
}

}  // namespace

TEST_F(WindowSystemTest, F3TogglesThePerformanceOverlayAndF4TheDebugView) {
    engine::Engine& eng = game.engine();
    EXPECT_FALSE(engine::performanceOverlayShown(eng));
    run({keyDown(SDL_SCANCODE_F3)}, 3);
    EXPECT_TRUE(engine::performanceOverlayShown(eng));
    // Frame timing goes on and off together with the overlay that shows it.
    EXPECT_TRUE(eng.frameTiming());
    // A held key repeats without toggling again.
    SDL_Event repeat = keyDown(SDL_SCANCODE_F3);
    // A non-zero repeat marks a key press that SDL generated because the key is held down.
    repeat.key.repeat = 1;
    run({repeat}, 3);
    EXPECT_TRUE(engine::performanceOverlayShown(eng));
    run({keyDown(SDL_SCANCODE_F3)}, 3);
    EXPECT_FALSE(engine::performanceOverlayShown(eng));
    EXPECT_FALSE(eng.frameTiming());

    EXPECT_FALSE(renderer->nameTint());
    run({keyDown(SDL_SCANCODE_F4)}, 3);
    EXPECT_TRUE(renderer->nameTint());
    run({keyDown(SDL_SCANCODE_F4)}, 3);
    EXPECT_FALSE(renderer->nameTint());
}
