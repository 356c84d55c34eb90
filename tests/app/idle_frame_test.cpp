// When the shipped game's screen is at rest (the window then stops drawing and sleeps on
// events): a level in build mode left alone, the level-complete panel and the main menu settle
// into frames that draw what the one before did; a gesture or a tap draws anew.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/play.h"
#include "platform/input/scripted_input.h"
#include "platform/render/renderer.h"
#include "shared/gui_events.h"
#include "support/test_game.h"

namespace {

using engine::Vec2;

struct Screen {
    testing_support::TestGame game;
    engine::ScriptedInput input{{640, 360}};
    std::unique_ptr<engine::Renderer> renderer;
    bool inputAdded = false;

    Screen() {
        auto r = engine::Renderer::create(game.engine(),
                                          {.headless = true, .width = 640, .height = 360});
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().message);
        if (r) {
            renderer = std::move(*r);
            game.engine().addSystem(renderer.get());
        }
    }
    ~Screen() {
        if (inputAdded) {
            game.engine().removeSystem(&input);
        }
        if (renderer) {
            game.engine().removeSystem(renderer.get());
        }
    }
    void open(const std::string& level) {
        ASSERT_TRUE(renderer);
        ASSERT_TRUE(play::startLevel(game.engine(), input, level, 1).ok()) << level;
        inputAdded = true;
    }
    bool changed() const { return renderer->lastFrameStats().changed; }
    // Whether, within seconds of game time, two frames in a row draw what the one before did.
    bool restsWithin(double seconds) {
        int same = 0;
        for (int i = 0; i < int(seconds * 60) && same < 2; ++i) {
            game.frame();
            same = changed() ? 0 : same + 1;
        }
        return same >= 2;
    }
};

TEST(IdleFrameTest, ALevelLeftAloneRestsAndEveryGestureDrawsAnew) {
    Screen s;
    s.open("Level5");
    // The view frames the level as it opens; then nothing moves.
    EXPECT_TRUE(s.restsWithin(5));
    // A pan: each frame of the drag shows the level elsewhere.
    s.input.touchDrag({320, 250}, {220, 250}, 6);
    s.game.frames(4);
    EXPECT_TRUE(s.changed());
    EXPECT_TRUE(s.restsWithin(5));
    // A tool picked: its button lights.
    ASSERT_TRUE(play::clickButton(s.game.engine(), s.input, "1_Prop button").ok());
    EXPECT_TRUE(s.restsWithin(5)) << "the lit button settles";
    s.input.wait(1);
    s.game.frame();
    EXPECT_FALSE(s.changed()) << "a frame with nothing happening";
}

TEST(IdleFrameTest, TheCompletePanelAndTheMenuRest) {
    {
        Screen s;
        s.open("Level1");
        auto solution =
            play::loadSolution(testing_support::shippedAssets() / "Solutions" / "Level1.json");
        ASSERT_TRUE(solution.ok());
        ASSERT_TRUE(play::drawSolution(s.game.engine(), s.input, *solution).ok());
        bool complete = false;
        const std::string event(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
        s.game.engine().events().addListener(event,
                                             {nullptr, {}, "test", [&] { complete = true; }});
        ASSERT_TRUE(play::clickButton(s.game.engine(), s.input, "Start button").ok());
        for (int i = 0; i < 60 * 30 && !complete; ++i) {
            s.game.frame();
        }
        ASSERT_TRUE(complete);
        bool moved = false;
        for (int i = 0; i < 60; ++i) {
            s.game.frame();
            moved = moved || s.changed();
        }
        EXPECT_TRUE(moved) << "the panel flies in";
        EXPECT_TRUE(s.restsWithin(10)) << "the panel at rest";
        s.game.engine().events().removeListener(event, {}, "test");
    }
    Screen s;
    s.game.store.setString("PrivacyPolicy", "True");
    ASSERT_TRUE(s.game.loadScene("Main menu"));
    EXPECT_TRUE(s.restsWithin(5));
}

}  // namespace
