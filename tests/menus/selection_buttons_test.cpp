// Level and vehicle buttons against fresh and advanced stores: which open, how a locked one
// looks and that its clicks change nothing, and what choosing writes and loads.

#include "menus/selection_buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "menus/message_controller.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_item.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

std::string button(const std::string& name, const std::string& component) {
    return R"({"name": ")" + name + R"(", "components": [)" + component + R"(,
      {"type": "UIItem"}, {"type": "SlicedSprite", "sprite": "button"}],
      "children": [{"name": "Label", "components": [{"type": "TextMesh", "text": ""}]},
        {"name": "Lock", "active": false}, {"name": "Skipped", "active": false},
        {"name": "New", "active": false}, {"name": "Too heavy", "active": false}]})";
}

const char* const kHint = R"({"name": "Hint", "components": [
      {"type": "CanvasText", "text": ""}, {"type": "TimedHint"}]})";

// Levels 1 to 5 under "Levels", vehicles by levelsPass 0, 1, 2, 3, 5 (numbered 1 to 5) under
// "Vehicles", the ones needing 2 and 3 too heavy for level 3; each list has its "Hint".
std::string scene() {
    std::string levels, vehicles;
    for (int n = 1; n <= 5; ++n) {
        levels += ", " + button("L" + std::to_string(n),
                                R"({"type": "LevelButton", "output": "Scripts", "level": )" +
                                    std::to_string(n) + R"(, "lockHint": "Levels/Hint"})");
    }
    int vehicle = 0;
    for (int pass : {0, 1, 2, 3, 5}) {
        vehicles += ", " + button("V" + std::to_string(pass),
                                  R"({"type": "VehicleButton", "vehicle": )" +
                                      std::to_string(++vehicle) + R"(, "levelsPass": )" +
                                      std::to_string(pass) + R"(, "lockHint": "Vehicles/Hint",
                                      "tooHeavy": )" +
                                      (pass == 2 || pass == 3 ? "[3]" : "[]") + "}");
    }
    return R"({"objects": [{"name": "Scripts", "components": [{"type": "GlobalVars"},
      {"type": "MessageController", "levelsList": "Levels", "vehiclesList": "Vehicles"}]},
      {"name": "Levels", "children": [)" +
           std::string(kHint) + levels + R"(]},
      {"name": "Vehicles", "position": [16, 0], "children": [)" +
           kHint + vehicles + "]}]}";
}

struct Seen {
    bool open;
    std::string label;  // "" when the label is gone
};

// Open: not faded and no lock mark. A locked button still takes taps (to say what opens it).
Seen seen(TestGame& game, const std::string& name) {
    GameObject* o = game.find(name);
    auto* mesh = o->getComponentInChildren<engine::TextMesh>();
    const bool faded = o->getComponent<engine::SlicedSprite>()->color == kLockedColor;
    const GameObject* lock = o->findChild("Lock");
    EXPECT_EQ(lock->activeSelf(), faded) << name;
    EXPECT_TRUE(o->getComponent<engine::UIItem>()->enabled()) << name;
    return {!faded, mesh && !mesh->destroying() ? mesh->text : ""};
}

std::string hintShown(TestGame& game, const char* list) {
    return game.find(list)->findChild("Hint")->getComponent<TimedHint>()->shown();
}

TEST(SelectionButtonsTest, UnlockRulesOnFreshAndAdvancedStores) {
    struct Case {
        const char* what;
        std::optional<int> levels;
        const char* levelsText;  // "Levels" stored as this text instead, when not null
        int openLevels;          // levels 1..openLevels open, the rest locked
        // vehicles by levelsPass 0, 1, 2, 3, 5
        Seen vehicles[5];
    };
    const Case cases[] = {
        // Nothing completed: the counters say so, though the first vehicle is open.
        {"fresh install",
         std::nullopt,
         nullptr,
         1,
         {{true, ""}, {true, ""}, {false, "0/2"}, {false, "0/3"}, {false, "0/5"}}},
        {"none completed yet",
         0,
         nullptr,
         1,
         {{true, ""}, {false, "0/1"}, {false, "0/2"}, {false, "0/3"}, {false, "0/5"}}},
        {"three completed",
         3,
         nullptr,
         4,
         {{true, ""}, {true, ""}, {true, ""}, {true, ""}, {false, "3/5"}}},
        {"three completed, stored as text",
         std::nullopt,
         "3",
         4,
         {{true, ""}, {true, ""}, {true, ""}, {true, ""}, {false, "3/5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        if (c.levels) {
            game.store.seedInt("Levels", *c.levels);
        }
        if (c.levelsText) {
            game.store.seedString("Levels", c.levelsText);
        }
        ASSERT_TRUE(game.load(scene()));
        game.frame();
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(seen(game, "L" + std::to_string(n)).open, n <= c.openLevels) << n;
        }
        const int passes[] = {0, 1, 2, 3, 5};
        for (int i = 0; i < 5; ++i) {
            const Seen s = seen(game, "V" + std::to_string(passes[i]));
            EXPECT_EQ(s.open, c.vehicles[i].open) << passes[i];
            game.frame();  // a destroyed label goes at the end of the frame
            EXPECT_EQ(seen(game, "V" + std::to_string(passes[i])).label, c.vehicles[i].label)
                << passes[i];
        }
        EXPECT_TRUE(game.store.writes().empty());  // neither list changes progress
    }
}

TEST(SelectionButtonsTest, ASkippedLevelOpensTheNextAndIsMarkedUntilCompleted) {
    struct Case {
        const char* what;
        std::optional<int> levels;
        std::vector<int> skipped;
        int openLevels;
        std::vector<int> marked;  // levels showing the skip mark
    };
    const Case cases[] = {
        {"level 1 skipped on a fresh store", std::nullopt, {1}, 2, {1}},
        {"skips in a row", 1, {2, 3}, 4, {2, 3}},
        {"skipped, then a later level completed", 4, {2}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        if (c.levels) {
            game.store.seedInt("Levels", *c.levels);
        }
        for (int n : c.skipped) {
            game.store.seedInt("Skipped" + std::to_string(n), 1);
        }
        ASSERT_TRUE(game.load(scene()));
        game.frame();
        for (int n = 1; n <= 5; ++n) {
            const std::string name = "L" + std::to_string(n);
            EXPECT_EQ(seen(game, name).open, n <= c.openLevels) << n;
            const bool marked = std::find(c.marked.begin(), c.marked.end(), n) != c.marked.end();
            EXPECT_EQ(game.find(name)->findChild("Skipped")->activeSelf(), marked) << n;
        }
        // Progress is the completions': the vehicles count no skip.
        EXPECT_EQ(seen(game, "V5").label, std::to_string(c.levels.value_or(0)) + "/5");
    }
}

TEST(SelectionButtonsTest, ALockedTapChoosesNothingAndSaysWhatUnlocksIt) {
    struct Case {
        const char* button;
        const char* list;
        const char* says;
    };
    const Case cases[] = {
        {"L2", "Levels", "Complete level 1 to open it"},
        {"L5", "Levels", "Complete level 4 to open it"},
        {"V3", "Vehicles", "Complete 3 levels to unlock it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TestGame game;
        ASSERT_TRUE(game.load(scene()));
        game.frame();
        if (auto* level = game.find(c.button)->getComponent<LevelButton>()) {
            level->clickButton();
        } else {
            game.find(c.button)->getComponent<VehicleButton>()->clickButton();
        }
        game.frame();
        EXPECT_EQ(hintShown(game, c.list), c.says);
        EXPECT_TRUE(game.store.writes().empty());
        EXPECT_EQ(game.engine().tweens().count(), 0u);
        EXPECT_EQ(game.engine().sceneName(), "Test");
        game.seconds(TimedHint::kSeconds + 0.1);
        EXPECT_EQ(hintShown(game, c.list), "") << "the hint goes after a while";
    }
}

TEST(SelectionButtonsTest, ANewlyUnlockedVehicleIsAnnouncedOnceWhenTheListComesIn) {
    TestGame game;
    game.store.seedInt("Levels", 3);
    ASSERT_TRUE(game.load(scene()));
    game.frame();
    // Levels 2 and 3 have unlocked vehicles 3 and 4 (the first two were open from the start).
    for (const char* name : {"V0", "V1", "V2", "V3", "V5"}) {
        const bool fresh = std::string(name) == "V2" || std::string(name) == "V3";
        EXPECT_EQ(game.find(name)->findChild("New")->activeSelf(), fresh) << name;
    }
    EXPECT_EQ(hintShown(game, "Vehicles"), "") << "not before the list is shown";
    game.find("L2")->getComponent<LevelButton>()->clickButton();
    game.frame();
    EXPECT_EQ(hintShown(game, "Vehicles"), "New vehicle unlocked!");
    EXPECT_TRUE(game.store.hasKey("VehicleAnnounced3"));
    EXPECT_TRUE(game.store.hasKey("VehicleAnnounced4"));
    EXPECT_FALSE(game.store.hasKey("VehicleAnnounced2"));

    // Back and in again, and the menu entered anew: no second announcement.
    game.seconds(TimedHint::kSeconds + 0.1);
    game.find("L3")->getComponent<LevelButton>()->clickButton();
    game.frame();
    EXPECT_EQ(hintShown(game, "Vehicles"), "");
    ASSERT_TRUE(game.load(scene()));
    game.frame();
    EXPECT_FALSE(game.find("V2")->findChild("New")->activeSelf());
    game.find("L2")->getComponent<LevelButton>()->clickButton();
    game.frame();
    EXPECT_EQ(hintShown(game, "Vehicles"), "");
}

TEST(SelectionButtonsTest, ChoosingALevelThenAVehicleWritesBothAndLoadsThatLevel) {
    testing_support::TempDir assets;
    assets.write("Scenes/Menu.json", scene());
    assets.write("Scenes/Level6.json", R"({"objects": [{"name": "Level six"}]})");
    TestGame game{assets.path()};
    game.store.seedInt("Levels", 5);
    ASSERT_TRUE(game.loadScene("Menu"));
    game.frame();
    // Level 6 is open one past the highest completed; vehicle 3 needs 2.
    auto* level = game.find("L5")->getComponent<LevelButton>();
    level->level = 6;
    level->clickButton();
    game.seconds(1.2);
    EXPECT_EQ(game.find("Levels")->localPosition().x, 16);
    EXPECT_EQ(game.find("Vehicles")->localPosition().x, 0);
    game.find("V2")->getComponent<VehicleButton>()->clickButton();
    EXPECT_EQ(game.store.getInt("Level", 0), 6);
    EXPECT_EQ(game.store.getInt("Vehicle", 0), 3);
    game.frame();
    EXPECT_EQ(game.engine().sceneName(), "Level6");
}

// The vehicle list for a level that vehicle 3 (open, just unlocked) and vehicle 4 (locked) are
// too heavy for, whether the level was tapped now or chosen before the menu started: vehicle 3
// is faded with its "Too heavy" line in place of "New", and a tap on it says why and chooses
// nothing; the locked one stays as locked ones are. For another level vehicle 3 is open again.
TEST(SelectionButtonsTest, AVehicleTooHeavyForTheChosenLevelIsFadedAndATapSaysWhy) {
    struct Case {
        const char* what;
        std::optional<int> stored;  // "Level" when the menu starts
        std::optional<int> tapped;  // the level tapped then
        bool heavy;
    };
    const Case cases[] = {
        {"that level tapped", std::nullopt, 3, true},
        {"another level tapped", std::nullopt, 2, false},
        {"that level chosen before", 3, std::nullopt, true},
        {"that level chosen before, then another tapped", 3, 1, false},
        {"another level tapped, then that one", 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame game;
        game.store.seedInt("Levels", 2);
        if (c.stored) {
            game.store.seedInt("Level", *c.stored);
        }
        ASSERT_TRUE(game.load(scene()));
        game.frame();
        if (c.tapped) {
            game.find("L" + std::to_string(*c.tapped))->getComponent<LevelButton>()->clickButton();
            game.frame();
        }
        GameObject* v = game.find("V2");
        auto* button = v->getComponent<VehicleButton>();
        EXPECT_EQ(button->shownTooHeavy(), c.heavy);
        EXPECT_EQ(v->getComponent<engine::SlicedSprite>()->color == kLockedColor, c.heavy);
        EXPECT_EQ(v->findChild("Too heavy")->activeSelf(), c.heavy);
        EXPECT_EQ(v->findChild("New")->activeSelf(), !c.heavy);
        EXPECT_FALSE(v->findChild("Lock")->activeSelf());
        const GameObject* locked = game.find("V3");
        EXPECT_TRUE(locked->findChild("Lock")->activeSelf());
        EXPECT_FALSE(locked->findChild("Too heavy")->activeSelf());
        EXPECT_FALSE(locked->getComponent<VehicleButton>()->shownTooHeavy());

        button->clickButton();
        if (c.heavy) {
            EXPECT_EQ(hintShown(game, "Vehicles"), "Too heavy for this level");
            EXPECT_FALSE(game.store.hasKey("Vehicle"));
            game.frame();
            EXPECT_EQ(game.engine().sceneName(), "Test");
        } else {
            EXPECT_EQ(game.store.getInt("Vehicle", 0), 3);
        }
    }
}

}  // namespace
