// The shipped main menu: it loads cleanly with every name scripts rely on, its panels slide
// out and back to exactly where they rested, and the back key acts as the panel's back button.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/play.h"
#include "menus/message_controller.h"
#include "menus/page_strip.h"
#include "menus/selection_buttons.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

// Probes stem1.json, stem2.json and so on and stops at the first name that does not exist. The
// result is the length of the unbroken run from 1: files 1, 2, 3 and 5 give 3, and a missing first
// file gives 0.
int shippedCount(const std::string& folder, const std::string& stem) {
    int n = 0;
    while (std::filesystem::exists(testing_support::shippedAssets() / folder /
                                   (stem + std::to_string(n + 1) + ".json"))) {
        ++n;
    }
    return n;
}

// Each test gets its own game with the shipped menu already loaded and one frame run. Objects are
// addressed by their path under "UI", which also reaches those that are inactive.
class MainMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The player has answered the consent window, so the panels are in use.
        game.store.setString("PrivacyPolicy", "True");
        // The consent answer has to be in the store before this load. Without it the consent
        // window takes the panels' place, and the lookups by button name find nothing.
        ASSERT_TRUE(game.loadScene("Main menu"));
        game.frame();
    }
    // Members are destroyed in reverse order, so input goes before game. It is taken off the
    // engine here, while both still exist, or the engine would be left holding a dead system.
    void TearDown() override {
        if (inputAdded) {
            game.engine().removeSystem(&input);
        }
    }
    GameObject* ui(const std::string& path) { return game.find("UI")->findChild(path); }
    float x(const std::string& panel) { return ui(panel)->localPosition().x; }
    // The assertion on a missing object leaves only this helper, not the test that called it. A
    // wrong path is therefore reported here, and the calling test runs on with nothing clicked.
    void click(const std::string& path) {
        GameObject* o = ui(path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<engine::UIItem>()->click();
    }
    // Slides take a 0.1 s delay and the default second.
    void settle() { game.seconds(1.2); }

    TestGame game;
    engine::ScriptedInput input;
    bool inputAdded = false;
};

const char* kPanels[] = {"Main menu",     "Options", "Levels list",
                         "Vehicles list", "Credits", "Games"};
// The resting x of each panel, in the order of kPanels, so a panel added to one list needs its
// place in the other. 0 is in view; Options waits on the left and the rest of the hidden panels on
// the right.
const float kRest[] = {0, -12, 16, 16, 16, 16};

TEST_F(MainMenuTest, LoadsCleanlyWithEveryFixedNameAndOneButtonPerLevelAndVehicle) {
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty())
        << game.log.texts(engine::LogLevel::Error)[0];
    for (const char* name : {"Play button", "Options button", "Credits button", "Games button",
                             "Sounds button", "Music button"}) {
        GameObject* o = game.find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->getComponent<engine::UIItem>(), nullptr) << name;
    }
    // The number comes from the scene files on disk, so shipping another level without giving it a
    // button fails this test, with no number here to update.
    const int levels = shippedCount("Scenes", "Level");
    ASSERT_GE(levels, 4);
    // Later pages are inactive until shown, so look them up by path.
    int found = 0;
    for (GameObject* page : ui("Levels list/Pages")->children()) {
        for (int n = 1; n <= levels; ++n) {
            // Adds 1 for each page that holds the button. The sum runs over all pages, so a button
            // missing everywhere leaves the total one short of the level count.
            found += page->findChild("Level " + std::to_string(n) + " button") != nullptr;
        }
    }
    EXPECT_EQ(found, levels);
    EXPECT_EQ(ui("Levels list")->findChild("Level " + std::to_string(levels + 1) + " button"),
              nullptr);
    const int vehicles = shippedCount("Prefabs/Vehicles", "Vehicle");
    for (int n = 1; n <= vehicles; ++n) {
        EXPECT_NE(game.find("Vehicle " + std::to_string(n) + " button"), nullptr) << n;
    }
    for (size_t i = 0; i < std::size(kPanels); ++i) {
        EXPECT_EQ(x(kPanels[i]), kRest[i]) << kPanels[i];
    }
}

TEST_F(MainMenuTest, EachPanelSlidesIntoViewAndBackToExactlyWhereItRested) {
    struct Case {
        const char* open;
        const char* back;
        const char* panel;
    };
    const Case cases[] = {{"Options button", "Options/Back button", "Options"},
                          {"Credits button", "Credits/Back button", "Credits"},
                          {"Games button", "Games/Back button", "Games"},
                          {"Play button", "Levels list/Back button", "Levels list"}};
    for (int round = 0; round < 2; ++round) {  // a second trip lands exactly as the first
        for (const Case& c : cases) {
            SCOPED_TRACE(c.panel);
            // Read anew before each trip, then compared exactly: Options goes from -12 to 0 and
            // back to -12, while the main panel goes from 0 to -15 and back. A slide that ended
            // merely close to its target would fail.
            const float rest = x(c.panel);
            click(std::string("Main menu/") + c.open);
            settle();
            EXPECT_EQ(x("Main menu"), -15);
            EXPECT_EQ(x(c.panel), 0);
            click(c.back);
            settle();
            EXPECT_EQ(x("Main menu"), 0);
            EXPECT_EQ(x(c.panel), rest);
        }
    }
}

TEST_F(MainMenuTest, ALevelLeadsToTheVehiclesAndBackAgain) {
    click("Main menu/Play button");
    settle();
    click("Levels list/Pages/Page 1/Level 1 button");
    settle();
    EXPECT_EQ(x("Levels list"), 16);
    EXPECT_EQ(x("Vehicles list"), 0);
    // The choice of level is stored at the click on its button, before a vehicle is picked. The
    // default of 0 tells a missing key from level 1.
    EXPECT_EQ(game.store.getInt("Level", 0), 1);
    click("Vehicles list/Back button");
    settle();
    EXPECT_EQ(x("Levels list"), 0);
    EXPECT_EQ(x("Vehicles list"), 16);
}

TEST_F(MainMenuTest, AClickDuringASlideStartsItsMovesAtOnce) {
    click("Main menu/Options button");
    // Half a second is past the 0.1 s delay but well short of the 1.1 s the slide takes, so both
    // panels are between their ends when the back button is clicked.
    game.seconds(0.5);
    click("Options/Back button");
    settle();
    // The return moves have had their 1.2 s by now. The extra half second would let a leftover of
    // the first slide show itself by pulling a panel away from its rest.
    game.seconds(0.5);
    EXPECT_EQ(x("Main menu"), 0);
    EXPECT_EQ(x("Options"), -12);
}

// Tapped as a player does: the shipped vehicle list, opened for a level its first vehicle is
// too heavy for, shows that vehicle's "Too heavy" line, and a tap on it says why and stays.
TEST_F(MainMenuTest, AVehicleTooHeavyForTheTappedLevelSaysSoAndTheLevelDoesNotLoad) {
    game.engine().addSystem(&input);
    inputAdded = true;
    auto* car = game.find("Vehicle 1 button")->getComponent<VehicleButton>();
    car->tooHeavy = {1};
    for (const char* name : {"Play button", "Level 1 button", "Vehicle 1 button"}) {
        ASSERT_TRUE(play::clickItem(game.engine(), input, name).ok()) << name;
    }
    game.frames(2);
    EXPECT_TRUE(car->shownTooHeavy());
    EXPECT_TRUE(ui("Vehicles list/Vehicle 1 button/Too heavy")->activeInHierarchy());
    EXPECT_EQ(ui("Vehicles list/Lock hint")->getComponent<TimedHint>()->shown(),
              "Too heavy for this level");
    EXPECT_EQ(game.engine().sceneName(), "Main menu");
    EXPECT_FALSE(game.store.hasKey("Vehicle"));
}

TEST_F(MainMenuTest, TheBackKeyPressesThePanelsBackButtonAndOnTheMainPanelQuits) {
    game.engine().addSystem(&input);
    inputAdded = true;
    click("Main menu/Play button");
    settle();
    click("Levels list/Pages/Page 1/Level 1 button");
    input.back();  // while the lists slide the key waits
    settle();
    EXPECT_EQ(x("Vehicles list"), 0);
    input.back();
    settle();
    EXPECT_EQ(x("Vehicles list"), 16);
    EXPECT_EQ(x("Levels list"), 0);
    input.back();
    settle();
    EXPECT_EQ(x("Levels list"), 16);
    EXPECT_EQ(x("Main menu"), 0);
    EXPECT_EQ(game.app.quitRequests, 0);
    game.store.clearWrites();
    input.back();  // asks first, as a phone's games do
    game.frames(2);
    EXPECT_EQ(game.app.quitRequests, 0);
    EXPECT_TRUE(ui("Quit question")->activeSelf());
    input.back();  // and the key again is the answer
    game.frames(2);
    EXPECT_EQ(game.app.quitRequests, 1);
    EXPECT_TRUE(game.store.writes().empty());  // quitting saves nothing
}

// The quit question stands in for the main panel: No brings the panel back as it was, Yes
// quits; neither touches the store.
TEST_F(MainMenuTest, TheQuitButtonAsksFirstAndNoGoesBackWhileYesQuits) {
    game.store.clearWrites();
    click("Main menu/Quit button");
    game.frame();
    EXPECT_TRUE(ui("Quit question")->activeSelf());
    EXPECT_FALSE(ui("Main menu")->activeSelf()) << "its buttons are not under the question";
    EXPECT_EQ(game.app.quitRequests, 0);
    click("Quit question/Quit no button");
    game.frame();
    EXPECT_FALSE(ui("Quit question")->activeSelf());
    EXPECT_TRUE(ui("Main menu")->activeSelf());
    EXPECT_EQ(x("Main menu"), 0);
    EXPECT_EQ(game.app.quitRequests, 0);
    click("Main menu/Quit button");
    click("Quit question/Quit yes button");
    game.frame();
    EXPECT_EQ(game.app.quitRequests, 1);
    EXPECT_TRUE(game.store.writes().empty());
}

// Two or three real taps on one button, as a quick finger makes them, at any spacing: exactly
// one panel ends in view, the others rest, and the back key still works.
TEST_F(MainMenuTest, RepeatedTapsOnAnyButtonLeaveExactlyOnePanelInViewAndTheBackKeyWorking) {
    game.engine().addSystem(&input);
    inputAdded = true;
    struct Case {
        std::vector<std::string> before;  // clicks that reach the button's panel
        const char* tapped;
        const char* ends;  // the panel in view once the slides end
        const char* back;  // the panel the back key then brings, nullptr: it asks to quit
    };
    const Case cases[] = {
        {{}, "Play button", "Levels list", "Main menu"},
        {{}, "Options button", "Options", "Main menu"},
        {{}, "Credits button", "Credits", "Main menu"},
        {{}, "Games button", "Games", "Main menu"},
        {{"Play button"}, "Level 1 button", "Vehicles list", "Levels list"},
        {{"Play button"}, "Back button", "Main menu", nullptr},
        {{"Options button"}, "Back button", "Main menu", nullptr},
        {{"Credits button"}, "Back button", "Main menu", nullptr},
        {{"Games button"}, "Back button", "Main menu", nullptr},
        {{"Play button", "Level 1 button"}, "Back button", "Levels list", "Main menu"},
    };
    auto inView = [&] {
        std::vector<std::string> shown;
        for (size_t i = 0; i < std::size(kPanels); ++i) {
            const float at = x(kPanels[i]);
            // The main menu starts in view; sent away, it rests 15 to the left.
            const float away = i == 0 ? -15 : kRest[i];
            if (at == 0) {
                shown.push_back(kPanels[i]);
            } else {
                EXPECT_EQ(at, away) << kPanels[i] << " neither in view nor at rest";
            }
        }
        return shown;
    };
    for (const Case& c : cases) {
        for (const int apart : {1, 3, 10, 20}) {
            for (const int taps : {2, 3}) {
                if (taps * apart > 30) {
                    continue;  // by then the next panel's button has slid under the finger
                }
                SCOPED_TRACE(std::string(c.tapped) + " tapped " + std::to_string(taps) + " times " +
                             std::to_string(apart) + " frames apart");
                ASSERT_TRUE(game.loadScene("Main menu"));
                game.frame();
                for (const std::string& name : c.before) {
                    ASSERT_TRUE(play::clickItem(game.engine(), input, name).ok()) << name;
                }
                auto at = play::clickablePoint(game.engine(), c.tapped);
                ASSERT_TRUE(at.ok()) << at.error().message;
                for (int t = 0; t < taps; ++t) {
                    input.tap(*at).wait(apart);
                }
                game.frames(2 * taps + apart * taps);
                settle();
                ASSERT_EQ(game.engine().sceneName(), "Main menu");
                EXPECT_EQ(inView(), std::vector<std::string>{c.ends});
                game.app.quitRequests = 0;
                input.back();
                game.frames(2);
                settle();
                if (c.back) {
                    EXPECT_EQ(inView(), std::vector<std::string>{c.back});
                } else {
                    EXPECT_EQ(game.app.quitRequests, 0) << "asked first";
                    input.back();
                    game.frames(2);
                    EXPECT_EQ(game.app.quitRequests, 1);
                }
            }
        }
    }
}

TEST(PageStripTest, ShowsOnePageAtATimeAndStopsAtEitherEnd) {
    TestGame game;
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Pages", "components": [
      {"type": "PageStrip", "pages": ["Pages/A", "Pages/B"]}], "children": [
      {"name": "A"}, {"name": "B", "active": false}]}]})"));
    auto& strip = *game.component<PageStrip>("Pages");
    GameObject* a = game.find("Pages")->findChild("A");
    GameObject* b = game.find("Pages")->findChild("B");
    // Already on the first page, so this must change nothing. The two steps forward that follow go
    // from page 0 to 1 and then stay at 1, as pages count from 0 and there are two.
    strip.PreviousPage();
    EXPECT_TRUE(a->activeSelf());
    strip.NextPage();
    strip.NextPage();
    EXPECT_EQ(strip.page(), 1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
}

// Stands outside the fixture because SetUp there stores the answer, and this test needs a store
// without it.
TEST(MainMenuConsentTest, AFreshStoreShowsTheConsentWindowInPlaceOfThePanelsUntilAnswered) {
    TestGame game;
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frame();
    EXPECT_EQ(game.find("Play button"), nullptr) << "the panels wait for the answer";
    GameObject* agree = game.find("Agree button");
    ASSERT_NE(agree, nullptr);
    ASSERT_NE(game.find("Disagree button"), nullptr);
    agree->getComponent<engine::UIItem>()->click();
    // One frame after the click is enough for the window to go and the panels to appear.
    game.frame();
    EXPECT_EQ(game.store.getString("PrivacyPolicy"), "True");
    EXPECT_EQ(game.find("Agree button"), nullptr);
    EXPECT_NE(game.find("Play button"), nullptr);
}

}  // namespace

// A locked level shows a lock on its button; an open one does not.
TEST_F(MainMenuTest, LockedLevelsCarryALock) {
    auto lock = [&](int n) {
        const std::string page = "Levels list/Pages/Page " + std::to_string((n - 1) / 15 + 1);
        return ui(page + "/Level " + std::to_string(n) + " button/Lock")->activeSelf();
    };
    EXPECT_FALSE(lock(1));
    EXPECT_TRUE(lock(2));
    EXPECT_TRUE(lock(15));
    game.store.setInt("Levels", 1);
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frame();
    EXPECT_FALSE(lock(2));
    EXPECT_TRUE(lock(3));
}

// Options' Privacy asks the consent question again; the new answer replaces the stored one and
// the player is back on the options.
TEST_F(MainMenuTest, PrivacyInTheOptionsAsksAgainAndTheAnswerReplacesTheStoredOne) {
    game.engine().addSystem(&input);
    inputAdded = true;
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Options button").ok());
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Privacy button").ok());
    EXPECT_FALSE(game.find("UI")) << "the window stands in for the menu";
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Disagree button").ok());
    EXPECT_EQ(game.store.getString("PrivacyPolicy"), "False");
    ASSERT_NE(game.find("UI"), nullptr);
    EXPECT_EQ(x("Options"), 0) << "back on the options";
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Privacy button").ok());
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Agree button").ok());
    EXPECT_EQ(game.store.getString("PrivacyPolicy"), "True");
}
