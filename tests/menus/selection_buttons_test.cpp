// Level and vehicle buttons against fresh and advanced stores: which open, how a locked one
// looks and that its clicks change nothing, and what choosing writes and loads.

#include "menus/selection_buttons.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// The component text is pasted in unchecked, so it must be one complete JSON object with no comma
// after it. The label is a child of the button and starts empty.
std::string button(const std::string& name, const std::string& component) {
    return R"({"name": ")" + name + R"(", "components": [)" + component + R"(,
      {"type": "UIItem"}, {"type": "SlicedSprite", "sprite": "button"}],
      "children": [{"name": "Label", "components": [{"type": "TextMesh", "text": ""}]}]})";
}

// Builds a scene with both lists, level buttons L1 to L5 and five vehicle buttons. The lists start
// where the menu has them while levels are chosen: levels at 0, vehicles at 16.
std::string scene() {
    std::string objects = R"({"name": "Scripts", "components": [{"type": "GlobalVars"},
      {"type": "MessageController", "levelsList": "Levels", "vehiclesList": "Vehicles"}]},
      {"name": "Levels"}, {"name": "Vehicles", "position": [16, 0]})";
    for (int n = 1; n <= 5; ++n) {
        objects += ", " + button("L" + std::to_string(n),
                                 R"({"type": "LevelButton", "output": "Scripts", "level": )" +
                                     std::to_string(n) + "}");
    }
    // These are named after the levels they need, not after their vehicle: V3 opens at three
    // completed levels, yet all five choose vehicle 2.
    for (int pass : {0, 1, 2, 3, 5}) {
        objects += ", " + button("V" + std::to_string(pass),
                                 R"({"type": "VehicleButton", "vehicle": 2, "levelsPass": )" +
                                     std::to_string(pass) + "}");
    }
    return R"({"objects": [)" + objects + "]}";
}

struct Seen {
    bool open;
    std::string label;  // "" when the label is gone
};

// Reads a button's state and checks on the way that its look agrees with it: the locked colour
// must be there exactly when the item is disabled.
Seen seen(TestGame& game, const std::string& name) {
    GameObject* o = game.find(name);
    auto* mesh = o->getComponentInChildren<engine::TextMesh>();
    const bool faded = o->getComponent<engine::SlicedSprite>()->color == kLockedColor;
    const bool open = o->getComponent<engine::UIItem>()->enabled();
    EXPECT_EQ(faded, !open) << name;
    // A label already marked for destruction counts as gone. An empty text gives the same result,
    // so the two cannot be told apart here.
    return {open, mesh && !mesh->destroying() ? mesh->text : ""};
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
    // Levels open up to one past the number completed, so 3 completed opens 4. A store without the
    // key is not the same as a stored 0: vehicles then count one level as completed, so the one
    // needing 2 shows "1/2", where a stored 0 gives "0/2" and also locks the one needing 1.
    const Case cases[] = {
        {"fresh install",
         std::nullopt,
         nullptr,
         1,
         {{true, ""}, {true, ""}, {false, "1/2"}, {false, "1/3"}, {false, "1/5"}}},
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
        // A new game for each case, so that nothing stored in one carries over to the next.
        TestGame game;
        if (c.levels) {
            // Seeding is not recorded as a write, which is why the record can be expected empty at
            // the end of the case.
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

TEST(SelectionButtonsTest, LockedClicksChangeNothing) {
    TestGame game;
    ASSERT_TRUE(game.load(scene()));
    game.frame();
    // On a fresh store level 2 and the vehicle needing two levels are both locked. The handlers
    // are called directly, not through the disabled item, so it is their own check that has to
    // refuse.
    game.find("L2")->getComponent<LevelButton>()->clickButton();
    game.find("V2")->getComponent<VehicleButton>()->clickButton();
    game.frame();
    EXPECT_TRUE(game.store.writes().empty());
    // No tween means that no list began to slide, which a look at the positions after one frame
    // could miss because of the slide's delay.
    EXPECT_EQ(game.engine().tweens().count(), 0u);
    EXPECT_EQ(game.engine().sceneName(), "Test");
}

TEST(SelectionButtonsTest, ChoosingALevelThenAVehicleWritesBothAndLoadsThatLevel) {
    // Declared before the game so that it is destroyed after it, and the scene files stay in place
    // as long as the game may read them.
    testing_support::TempDir assets;
    assets.write("Scenes/Menu.json", scene());
    assets.write("Scenes/Level6.json", R"({"objects": [{"name": "Level six"}]})");
    TestGame game{assets.path()};
    // Five completed levels open level 6 and are more than the two that V2 asks for.
    game.store.seedInt("Levels", 5);
    ASSERT_TRUE(game.loadScene("Menu"));
    game.frame();
    // Level 6 is open one past the highest completed, level 2's vehicle needs 2.
    auto* level = game.find("L5")->getComponent<LevelButton>();
    // The scene has no button for level 6, so an open one is given that number after it has
    // started. The click goes by the number held at that moment.
    level->level = 6;
    level->clickButton();
    // Long enough for the lists to change places: levels from 0 to 16, vehicles from 16 to 0.
    game.seconds(1.2);
    EXPECT_EQ(game.find("Levels")->localPosition().x, 16);
    EXPECT_EQ(game.find("Vehicles")->localPosition().x, 0);
    game.find("V2")->getComponent<VehicleButton>()->clickButton();
    // Both choices are checked before the next frame, so they must be in the store by the time the
    // click returns, ahead of the change of scene.
    EXPECT_EQ(game.store.getInt("Level", 0), 6);
    EXPECT_EQ(game.store.getInt("Vehicle", 0), 2);
    game.frame();
    EXPECT_EQ(game.engine().sceneName(), "Level6");
}

}  // namespace
