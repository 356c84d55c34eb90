// The in-game panels and the GUI events that drive them.

#include "level/in_game_menu.h"

#include "level/panel_shade.h"
#include "platform/toolkit/sprites.h"

#include <gtest/gtest.h>

#include "app/play.h"
#include "platform/input/scripted_input.h"

#include "level/button_events.h"
#include "level/global_vars.h"
#include "platform/engine/engine.h"
#include "shared/gui_events.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

// Notes what the level's controls looked like when its operation was called.
class ClickProbe : public engine::Component {
  public:
    engine::ObjectRef watch;
    std::vector<bool> sawActive;
    // An empty watch, or one whose object is gone, is recorded as false instead of being
    // dereferenced.
    void Mark() { sawActive.push_back(watch && watch->activeSelf()); }
    static void describe(engine::TypeBuilder<ClickProbe>& t) {
        // The scene text below refers to the field and the operation by these strings, so a rename
        // has to be made in both places.
        t.field("watch", &ClickProbe::watch);
        t.op("Mark", &ClickProbe::Mark);
    }
};

// The numbers here are the ones the tests work from. The menu rests at y 9.1 and opens 9 lower, at
// 0.1, which is also the travel given to its shade. The complete panel starts at scale 0, 0, 1 and
// grows to 1, 1, 1. The Menu button carries both a click list and an event, so that their order
// can be observed.
const char* kLevel = R"({"objects": [
  {"name": "Scripts", "components": [
    {"type": "GlobalVars"},
    {"type": "InGameMenu", "levelComplete": "UI/LevelComplete", "inGameMenu": "UI/InGameMenu",
     "levelInterface": "UI/LevelInterface"},
    {"type": "ClickProbe", "watch": "UI/LevelInterface"}]},
  {"name": "UI", "position": [0, 0, 5], "children": [
    {"name": "LevelComplete", "position": [0.1, 0.7, 0], "scale": [0, 0, 1]},
    {"name": "InGameMenu", "position": [0.3, 9.1, 0]},
    {"name": "LevelInterface", "children": [
      {"name": "Menu button", "components": [{"type": "ButtonEvents", "broadcastEvent": "ShowInGame",
        "OnClick": [{"target": "Scripts", "component": "ClickProbe", "op": "Mark"}]}]}]},
    {"name": "Resume button", "components": [{"type": "ButtonEvents", "broadcastEvent": "HideInGame"}]},
    {"name": "Restart button", "components": [{"type": "ButtonEvents", "broadcastEvent": "RestartLevel"}]},
    {"name": "Menu scene button", "components": [{"type": "ButtonEvents", "broadcastEvent": "MainMenuScene"}]},
    {"name": "Menu shade", "components": [{"type": "Sprite", "sprite": "fill"},
      {"type": "PanelShade", "panel": "UI/InGameMenu", "alpha": 0.5, "travel": 9}]},
    {"name": "Complete shade", "components": [{"type": "Sprite", "sprite": "fill"},
      {"type": "PanelShade", "panel": "UI/LevelComplete", "alpha": 0.5}]}
  ]}
]})";

class InGameMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The type has to be registered before the load, because the scene creates a ClickProbe by
        // name.
        game.registry.add<ClickProbe>("ClickProbe");
        assets.write("Scenes/Level2.json", kLevel);
        assets.write("Scenes/Main menu.json", R"({"objects": [{"name": "Menu root"}]})");
        ASSERT_TRUE(game.loadScene("Level2"));
        game.frame();  // InGameMenu registers when it starts
    }
    // Takes a slash-separated path below UI and also reaches objects that are switched off, which
    // the tests rely on when they look at hidden controls. The path must exist, since callers use
    // the result unchecked.
    GameObject* ui(const char* path) { return game.find("UI")->findChild(path); }
    // Calls the button component directly, with no pointer or hit test involved, so the effects
    // can be checked on the next line without running a frame.
    void click(const char* button) { ui(button)->getComponent<ButtonEvents>()->Broadcast(); }

    // Must stay above game: members are built in order of declaration, so the directory exists
    // when game takes its path, and it is removed after game is destroyed.
    testing_support::TempDir assets;
    TestGame game{assets.path()};
};

}  // namespace

TEST_F(InGameMenuTest, RegistersEightHandlersAtStartAndRemovesThemOnDeactivate) {
    auto& events = game.engine().events();
    const auto& names = GameEvents::eventNames();
    // Depends on the order of eventNames(): the first eight entries are the ones the menu handles,
    // and NextLevel has to stay out of that range.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(events.count(names[i]), 1u) << names[i];
    }
    EXPECT_EQ(events.count("NextLevel"), 0u) << "the level registers that one";
    // Called directly, so the handlers must be gone at once, with no frame in between.
    game.component<InGameMenu>("Scripts")->OnDeactivate();
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(events.count(names[i]), 0u) << names[i];
    }
}

TEST_F(InGameMenuTest, CompletingALevelHidesTheControlsThenGrowsTheCompletePanel) {
    auto& events = game.engine().events();
    events.broadcast("HideLevelInterface");
    events.broadcast("ShowLevelComplete");
    EXPECT_FALSE(ui("LevelInterface")->activeSelf());
    // Stops just short of the 0.05 s delay; the 1.1 s that follow cover the rest of the delay and
    // the whole growth.
    game.seconds(0.04);
    EXPECT_EQ(ui("LevelComplete")->localScale(), (engine::Vec3{0, 0, 1})) << "waits 0.05 s";
    game.seconds(1.1);
    EXPECT_EQ(ui("LevelComplete")->localScale(), (engine::Vec3{1, 1, 1}));
    events.broadcast("HideLevelComplete");
    game.seconds(1.2);
    // Hiding moves the panel up by 5, from its y of 0.7 to 5.7, rather than shrinking it again.
    EXPECT_EQ(ui("LevelComplete")->localPosition(), (engine::Vec3{0.1f, 5.7f, 0}));
}

TEST_F(InGameMenuTest, OpeningAndClosingTheMenuReturnsThePanelExactly) {
    const engine::Vec3 rest = ui("InGameMenu")->localPosition();
    click("LevelInterface/Menu button");
    EXPECT_FALSE(ui("LevelInterface")->activeSelf());
    game.seconds(1.2);
    engine::Vec3 open = ui("InGameMenu")->localPosition();
    // A tolerance is needed here because 9.1 - 9 is not exact in floats. The closed position below
    // is compared exactly, so even a tiny drift from sliding down and back up would fail.
    EXPECT_NEAR(open.y, rest.y - 9, 1e-5);
    click("Resume button");
    EXPECT_TRUE(ui("LevelInterface")->activeSelf());
    game.seconds(1.2);
    EXPECT_EQ(ui("InGameMenu")->localPosition(), rest) << "bit for bit";
}

// The open menu holds the run; its own slide goes on. A completion that arrives under it (a
// finish already counting down) waits for the menu to close, so the panel never covers it.
TEST_F(InGameMenuTest, TheOpenMenuPausesTheRunAndHoldsBackTheCompletePanel) {
    auto& events = game.engine().events();
    const float restY = ui("InGameMenu")->localPosition().y;
    click("LevelInterface/Menu button");
    EXPECT_TRUE(game.engine().gamePaused());
    game.seconds(1.2);
    EXPECT_NEAR(ui("InGameMenu")->localPosition().y, restY - 9, 1e-5) << "the menu still slides";

    // The same pair of events as an ordinary completion, sent while the menu is already open. The
    // first one also decides what Resume may do: the controls must not come back as they do after
    // a plain open and close.
    events.broadcast("HideLevelInterface");
    events.broadcast("ShowLevelComplete");
    // Far longer than the 0.05 s delay plus the growth, so a scale still at zero means the panel
    // is being held back and is not merely slow.
    game.seconds(1.2);
    EXPECT_EQ(ui("LevelComplete")->localScale(), (engine::Vec3{0, 0, 1})) << "not over the menu";

    click("Resume button");
    EXPECT_FALSE(game.engine().gamePaused());
    EXPECT_FALSE(ui("LevelInterface")->activeSelf()) << "the controls stay hidden";
    game.seconds(1.2);
    EXPECT_EQ(ui("LevelComplete")->localScale(), (engine::Vec3{1, 1, 1}));
}

TEST_F(InGameMenuTest, LeavingThroughThePausedMenuLeavesNoPause) {
    click("LevelInterface/Menu button");
    click("Restart button");
    // The restart is carried out at the end of this frame. The pause belongs to the engine, which
    // outlives the scene, so replacing the scene would not by itself clear it.
    game.frame();
    EXPECT_FALSE(game.engine().gamePaused());
}

TEST_F(InGameMenuTest, RepeatedOpensAndClosesLandOnTheOpenAndTheClosedPlace) {
    const float restY = ui("InGameMenu")->localPosition().y;
    struct Step {
        const char* event;
        double wait;  // seconds before the next step
        float y;      // where the menu stands once everything settled, from its resting place
        bool paused;
    };
    // Covers an open while open, a close while closed, and reversals after 0.3 s and 0.05 s, while
    // a slide is still under way. The last step opens the menu, so the checks after the loop
    // expect it 9 below its resting place.
    const Step steps[] = {{"ShowInGame", 1.2, -9, true},  {"ShowInGame", 1.2, -9, true},
                          {"HideInGame", 0.3, 0, false},  {"HideInGame", 1.2, 0, false},
                          {"HideInGame", 1.2, 0, false},  {"ShowInGame", 0.05, -9, true},
                          {"HideInGame", 0.05, 0, false}, {"ShowInGame", 1.2, -9, true}};
    for (const Step& st : steps) {
        game.engine().events().broadcast(st.event);
        game.seconds(st.wait);
    }
    // Extra time for any leftover slide to finish: a second slide stacked on the first would leave
    // the menu somewhere other than 9 below.
    game.seconds(1.2);
    EXPECT_NEAR(ui("InGameMenu")->localPosition().y, restY - 9, 1e-5);
    EXPECT_TRUE(game.engine().gamePaused());
    EXPECT_FALSE(ui("LevelInterface")->activeSelf());
    game.engine().events().broadcast("HideInGame");
    game.seconds(1.2);
    EXPECT_NEAR(ui("InGameMenu")->localPosition().y, restY, 1e-5);
    EXPECT_FALSE(game.engine().gamePaused());
    EXPECT_TRUE(ui("LevelInterface")->activeSelf());
}

// A shipped level's menu and resume buttons tapped twice or three times by a quick finger, at
// any spacing: the menu ends open or closed as the last tap meant, and opens and closes again.
TEST(InGameMenuTaps, RepeatedTapsOnMenuAndResumeLeaveTheMenuWhereTheTapsMeant) {
    for (const int apart : {1, 3, 10, 20, 25}) {
        for (const int taps : {2, 3}) {
            SCOPED_TRACE(std::to_string(taps) + " taps " + std::to_string(apart) + " frames apart");
            // A fresh game for each pairing, so a menu left in the wrong place by one cannot
            // affect the next.
            TestGame game;
            engine::ScriptedInput input;
            ASSERT_TRUE(play::startLevel(game.engine(), input, "Level1", 1).ok());
            GameObject* menu = game.find("GameMenu")->findChild("In game menu");
            const float restY = menu->localPosition().y;
            auto tapTimes = [&](const char* name) {
                // The point is looked up once, before the first tap, so later taps land on the
                // same spot even if that first tap has hidden the button. A failed ASSERT leaves
                // just this lambda, not the test.
                auto at = play::clickablePoint(game.engine(), name);
                ASSERT_TRUE(at.ok()) << at.error().message;
                for (int t = 0; t < taps; ++t) {
                    input.tap(*at).wait(apart);
                }
                // Runs long enough to play out the queued taps, with two spare frames for each: 3
                // taps 25 apart get 3 * 27 = 81 frames. The 1.3 s after that let the slide settle.
                game.frames(taps * (apart + 2));
                game.seconds(1.3);
            };
            tapTimes("Menu button");
            EXPECT_NEAR(menu->localPosition().y, restY - 9, 1e-4);
            EXPECT_TRUE(game.engine().gamePaused());
            tapTimes("Resume button");
            EXPECT_NEAR(menu->localPosition().y, restY, 1e-4);
            EXPECT_FALSE(game.engine().gamePaused());
            // And the menu still opens and closes.
            ASSERT_TRUE(play::clickItem(game.engine(), input, "Menu button").ok());
            game.seconds(1.2);
            EXPECT_NEAR(menu->localPosition().y, restY - 9, 1e-4);
            ASSERT_TRUE(play::clickItem(game.engine(), input, "Resume button").ok());
            game.seconds(1.2);
            EXPECT_NEAR(menu->localPosition().y, restY, 1e-4);
            // input is declared after game and so is destroyed first; removing it here keeps the
            // engine from holding a pointer to a dead object.
            game.engine().removeSystem(&input);
        }
    }
}

TEST_F(InGameMenuTest, AButtonRunsItsClickListBeforeBroadcasting) {
    click("LevelInterface/Menu button");
    ClickProbe* probe = game.component<ClickProbe>("Scripts");
    // Exactly one entry, and true: the list ran once, before ShowInGame hid the controls.
    // Broadcasting first would have recorded false.
    EXPECT_EQ(probe->sawActive, (std::vector<bool>{true}))
        << "the controls were still shown when OnClick ran";
}

TEST_F(InGameMenuTest, RestartLoadsTheLevelAfreshAndMainMenuLoadsTheMenu) {
    GlobalVars* g = game.component<GlobalVars>("Scripts");
    // Both values differ from what a new GlobalVars holds, so the checks after the restart can
    // tell a fresh object from the old one.
    g->levelStart = true;
    g->buildType = "Rope";
    // This reference turns false when its object is destroyed, which shows when the old scene
    // goes. The raw pointer g gives no such sign and has to be fetched again after the load.
    engine::ObjectRef oldScripts = game.find("Scripts")->ref();
    game.store.seedInt("Skip", 4);
    click("Restart button");
    EXPECT_TRUE(oldScripts) << "the load waits for the end of the frame";
    game.frame();
    EXPECT_FALSE(oldScripts);
    EXPECT_EQ(game.engine().sceneName(), "Level2");
    g = game.component<GlobalVars>("Scripts");
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->levelStart);
    EXPECT_EQ(g->buildType, "Rail");
    EXPECT_EQ(g->levelsSkip, 4) << "only the store carries over";
    // Gives the new menu a frame to start and register. A count of 2 would mean the old menu's
    // handler had outlived its scene.
    game.frame();
    EXPECT_EQ(game.engine().events().count("RestartLevel"), 1u) << "registered once, not twice";

    click("Menu scene button");
    game.frame();
    EXPECT_EQ(game.engine().sceneName(), "Main menu");
    EXPECT_NE(game.find("Menu root"), nullptr);
    // The main menu scene written in SetUp has no InGameMenu, so a handler still counted here
    // would be left over from the level.
    EXPECT_EQ(game.engine().events().count("ShowInGame"), 0u);
}

// The dims are sheets over the whole screen that fade with their panels (not boxes that travel
// or grow with them): clear while the panel is away, at full strength once it is in.
TEST_F(InGameMenuTest, TheShadesFadeInAndOutWithTheirPanels) {
    auto alpha = [&](const char* shade) {
        return ui(shade)->getComponent<engine::Sprite>()->color.a;
    };
    EXPECT_EQ(alpha("Menu shade"), 0);
    EXPECT_EQ(alpha("Complete shade"), 0);
    click("LevelInterface/Menu button");
    // Half of the 1.2 s allowed for a full slide, so the shade should be caught strictly between
    // clear and 0.5.
    game.seconds(0.6);
    EXPECT_GT(alpha("Menu shade"), 0) << "on its way in";
    EXPECT_LT(alpha("Menu shade"), 0.5f);
    game.seconds(0.6);
    EXPECT_FLOAT_EQ(alpha("Menu shade"), 0.5f);
    EXPECT_EQ(alpha("Complete shade"), 0);
    click("Resume button");
    game.seconds(1.2);
    EXPECT_EQ(alpha("Menu shade"), 0);

    game.engine().events().broadcast("ShowLevelComplete");
    game.seconds(1.2);
    EXPECT_FLOAT_EQ(alpha("Complete shade"), 0.5f);
    // Switches the panel off directly, without its hide event or any movement. One frame must be
    // enough for the shade to clear, though the panel is still at full scale.
    ui("LevelComplete")->setActive(false);
    game.frame();
    EXPECT_EQ(alpha("Complete shade"), 0) << "no panel, no dim";
}
