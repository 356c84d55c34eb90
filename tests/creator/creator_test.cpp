// The level editor: its tools on the level description, the saved levels in the store (a broken
// value among them), and the whole way through the game's scenes: a level made with the
// editor's buttons and presses, test-played, completed by its author and shared.

#include <gtest/gtest.h>

#include "creator/creator.h"
#include "creator/level_draft.h"
#include "creator/saved_levels.h"
#include "level/level.h"
#include "level/level_builder.h"
#include "level/level_code.h"
#include "menus/app_buttons.h"
#include "platform/camera/camera.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

using nlohmann::json;

namespace {

// The description is one the level loader accepts and the shared template builds.
void expectBuilds(const json& desc) {
    ASSERT_TRUE(leveldata::checkDescription(desc, "draft"))
        << leveldata::checkDescription(desc, "draft").error().message << "\n"
        << desc.dump();
    engine::Resources resources(testing_support::shippedAssets());
    auto scene = leveldata::buildScene(desc, resources, "draft");
    ASSERT_TRUE(scene) << scene.error().message;
}

std::vector<std::tuple<double, double, double>> groundOf(const json& desc) {
    std::vector<std::tuple<double, double, double>> out;
    for (const json& p : desc["pieces"]) {
        if (p["kind"] == "ground") {
            out.emplace_back(p["from"].get<double>(), p["to"].get<double>(),
                             p["top"].get<double>());
        }
    }
    return out;
}

TEST(LevelDraft, GroundAndWaterAreRunsOfColumnsAndEveryEditBuilds) {
    LevelDraft d;
    expectBuilds(d.description());
    using G = std::vector<std::tuple<double, double, double>>;
    EXPECT_EQ(groundOf(d.description()), (G{{-12, 0, 0}, {6, 24, 0}}));

    // A raised step inside the right ground splits it in three; its top is the stroke's end.
    ASSERT_TRUE(d.drawGround(12, 10, 2));
    EXPECT_EQ(groundOf(d.description()), (G{{-12, 0, 0}, {6, 10, 0}, {10, 13, 2}, {13, 24, 0}}));
    // Filling the gap at the same height joins the left ground and the right.
    ASSERT_TRUE(d.drawGround(0, 5, 0));
    EXPECT_EQ(groundOf(d.description()), (G{{-12, 10, 0}, {10, 13, 2}, {13, 24, 0}}));
    // Water cuts a gap; past the canvas it stops at the edge.
    ASSERT_TRUE(d.water(20, 40));
    EXPECT_EQ(groundOf(d.description()), (G{{-12, 10, 0}, {10, 13, 2}, {13, 20, 0}}));
    EXPECT_FALSE(d.groundAt(23));
    // Painting what is already there changes nothing and makes no undo step.
    const size_t before = d.description().dump().size();
    EXPECT_FALSE(d.drawGround(0, 3, 0));
    EXPECT_EQ(d.description().dump().size(), before);
    expectBuilds(d.description());

    // The spawn and the flag stand on the ground under them, and follow it.
    ASSERT_TRUE(d.setFlag(11, 5));
    EXPECT_EQ(d.description()["finish"], json::array({11, 3.0}));
    ASSERT_TRUE(d.water(11, 11));
    EXPECT_EQ(d.description()["finish"], json::array({11, 1.0}));  // over water: at height 0
    ASSERT_TRUE(d.placePlatform(11, 1));
    expectBuilds(d.description());
}

TEST(LevelDraft, PivotsPlaceMoveAndEraseOnGridPointsOnce) {
    LevelDraft d;
    EXPECT_TRUE(d.placePivot(3, 4));
    EXPECT_FALSE(d.placePivot(3, 4));       // one already there
    EXPECT_FALSE(d.placePivot(3, 40));      // off the canvas
    EXPECT_FALSE(d.movePivot(1, 1, 2, 2));  // none at the start
    EXPECT_FALSE(d.movePivot(3, 4, 0, 0));  // one at the end
    EXPECT_TRUE(d.movePivot(3, 4, 2, 5));
    EXPECT_EQ(d.description()["pivots"].back(), json::array({2, 5}));
    EXPECT_TRUE(d.erase(2, 5));
    EXPECT_FALSE(d.erase(2, 5));
    EXPECT_EQ(d.pivotCount(), 2);
    for (int i = 0; i < 100; ++i) {
        d.placePivot(i % 30 - 12, i / 30 + 1);
    }
    EXPECT_EQ(d.pivotCount(), LevelDraft::kMaxPivots);
    expectBuilds(d.description());
}

TEST(LevelDraft, UndoRedoStepThroughEditsAndAChangeUnverifies) {
    LevelDraft d;
    const json start = d.description();
    ASSERT_TRUE(d.setAllowance("ropes", 3));
    ASSERT_TRUE(d.drawGround(0, 2, 1));
    const json drawn = d.description();
    d.verify(4);
    d.verify(6);  // the fewest completion is the par
    EXPECT_EQ(d.description()["par"], 4);

    ASSERT_TRUE(d.undo());
    EXPECT_EQ(d.groundAt(1), std::nullopt);  // the columns follow the description back
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(d.description(), start);
    EXPECT_FALSE(d.undo());
    ASSERT_TRUE(d.redo());
    ASSERT_TRUE(d.redo());
    EXPECT_TRUE(d.verified());  // the same level it was completed as
    EXPECT_EQ(d.groundAt(1), 1);

    ASSERT_TRUE(d.setVehicle(2));  // a new level: completed again before it is shared
    EXPECT_FALSE(d.verified());
    EXPECT_FALSE(d.canRedo());
    EXPECT_FALSE(d.setAllowance("cables", 2));
    ASSERT_TRUE(d.setAllowance("rails", 500));
    EXPECT_EQ(d.allowance("rails"), 99);
    EXPECT_FALSE(d.setBackdrop("moon"));
}

TEST(LevelDraft, AShippedLevelOpensOnTheGrid) {
    engine::Resources resources(testing_support::shippedAssets());
    auto text = resources.readFile("Levels/Level12.json");
    ASSERT_TRUE(text);
    auto desc = leveldata::parseDescription(*text, "Level12");
    ASSERT_TRUE(desc);
    std::vector<std::string> problems;
    LevelDraft d = LevelDraft::fromDescription(*desc, &problems);
    EXPECT_EQ(d.pivotCount(), int((*desc)["pivots"].size()));
    EXPECT_FALSE(d.description().contains("level"));  // it plays as the player's, not as 12
    expectBuilds(d.description());
}

// An imported level's pieces come onto the grid still a level the loader reads: a platform
// named like the editor's ground, a ledge whose foot the grid would lift it to.
TEST(LevelDraft, AnImportedLevelStaysReadableOnTheGrid) {
    json desc = LevelDraft().description();
    desc["pieces"][0]["name"] = "Left";  // the editor names ground "Ground 1", "Ground 2"…
    desc["pieces"][1]["name"] = "Right";
    desc["pieces"].push_back({{"kind", "platform"},
                              {"name", "Ground 2"},
                              {"at", json::array({3.2, 2.4})},
                              {"size", json::array({1.7, 0.2})}});
    desc["pieces"].push_back({{"kind", "ledge"},
                              {"name", "Rock"},
                              {"at", json::array({9, 3.4})},
                              {"size", json::array({1, 1})},
                              {"foot", 3.2}});
    desc["pivots"].push_back(json::array({60, 0}));
    desc["bounds"][1] = 70;
    ASSERT_TRUE(leveldata::checkDescription(desc, "import"))
        << leveldata::checkDescription(desc, "import").error().message;
    std::vector<std::string> problems;
    LevelDraft d = LevelDraft::fromDescription(desc, &problems);
    expectBuilds(d.description());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "/pivots/2 lies off the canvas and is left out");
}

// ---- the store

TEST(SavedLevels, RoundTripKeepsEveryReadableLevelAndReportsTheBrokenByKey) {
    engine::MemorySettingsStore store;
    std::vector<std::string> reports;
    SavedLevels saved(store, [&](const std::string& r) { reports.push_back(r); });
    LevelDraft a, b;
    b.setBackdrop("winter");
    ASSERT_EQ(saved.add("Hill", a.description()), 1);
    ASSERT_EQ(saved.add("Snow", b.description()), 2);
    EXPECT_EQ(saved.freshName("My level"), "My level 1");

    auto levels = saved.load();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1].name, "Snow");
    EXPECT_EQ(levels[1].level, b.description());
    EXPECT_TRUE(reports.empty());

    // Broken values a store may hold, each reported with its key and left out.
    json bad = {{"name", "Bad"}, {"level", a.description()}};
    bad["level"]["pivots"][0] = "here";
    store.setString("CreatedLevel3", bad.dump());
    store.setString("CreatedLevel4", "{\"name\": \"Cut");
    store.setString("CreatedLevel5", std::string(5000, '[') + std::string(5000, ']'));
    store.setInt("CreatedLevel6", 7);
    store.setString("CreatedLevels", "1,2,3,x,4,5,6,7");
    levels = saved.load();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].name, "Hill");
    std::string all;
    for (const std::string& r : reports) {
        all += r + "\n";
    }
    for (const char* needle :
         {"CreatedLevel3 /level: /pivots/0", "CreatedLevel4: not a JSON",
          "CreatedLevel5: too long or too deeply nested", "CreatedLevel6: not a JSON",
          "CreatedLevels: \"x\"", "CreatedLevel7: no such level"}) {
        EXPECT_NE(all.find(needle), std::string::npos) << needle << " in\n" << all;
    }
    // A new level never takes the key of one that could not be read.
    EXPECT_EQ(saved.add("New", a.description()), 7 + 1);
    EXPECT_EQ(store.getString("CreatedLevel4"), "{\"name\": \"Cut");

    saved.remove(1);
    EXPECT_FALSE(store.hasKey("CreatedLevel1"));
    EXPECT_EQ(saved.load().front().name, "Snow");

    store.setInt("CreatedLevels", 3);
    reports.clear();
    EXPECT_TRUE(saved.load().empty());
    EXPECT_EQ(reports.size(), 1u);
}

TEST(SavedLevels, NamesAreCleanedAndCutOnACharacterBoundary) {
    EXPECT_EQ(cleanLevelName("a\nb\tc", "?"), "abc");
    EXPECT_EQ(cleanLevelName("\x01", "?"), "?");
    const std::string cut = cleanLevelName(std::string(39, 'a') + "ж", "?");
    EXPECT_EQ(cut, std::string(39, 'a'));
}

// ---- through the scenes

class CreatorFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        creatorSession() = {};
        game.engine().addSystem(&input);
        game.store.setString("PrivacyPolicy", "True");
    }
    void TearDown() override { creatorSession() = {}; }

    // The object at a path of names from a root object.
    engine::GameObject* at(const std::string& path) {
        const size_t slash = path.find('/');
        engine::GameObject* root = game.find(path.substr(0, slash));
        return root && slash != std::string::npos ? root->findChild(path.substr(slash + 1)) : root;
    }
    void click(const std::string& path) {
        engine::GameObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        auto* item = o->getComponent<engine::UIItem>();
        ASSERT_NE(item, nullptr) << path;
        item->click();
        game.frames(2);
    }
    engine::Vec2 px(int x, int y) {
        auto* cam = game.component<engine::Camera>("Editor camera");
        return cam->worldToScreenPoint({float(x), float(y), 0});
    }
    void drag(engine::Vec2 from, engine::Vec2 to) {
        input.press(from).moveTo(to, 6).release();
        play();
    }
    void tap(engine::Vec2 at) {
        input.press(at).release();
        play();
    }
    void play() {
        for (int guard = 0; !input.done() && guard < 200; ++guard) {
            game.frame();
        }
        game.frame();
    }
    std::string scene() { return game.engine().sceneName(); }

    engine::ScriptedInput input;
    testing_support::TestGame game;
};

TEST_F(CreatorFlow, MakeTestPlayCompleteAndShareALevel) {
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frames(2);
    click("UI/Main menu/Create button");
    auto* panel = game.component<CreatePanel>("Scripts");
    ASSERT_TRUE(panel->showing());
    EXPECT_TRUE(at("UI/Create/Empty")->activeSelf());
    click("UI/Create/New button");
    game.frames(2);
    ASSERT_EQ(scene(), kEditorScene);
    auto* editor = game.component<LevelEditor>("Scripts");
    const std::string tools = "Editor GUI/Controls/Top/";

    // Ground over columns 4 and 5 leaves a gap of four; the right pivot moves to its edge.
    click(tools + "Ground button");
    drag(px(4, 0), px(5, 0));
    click(tools + "Pivot button");
    drag(px(6, 0), px(4, 0));
    tap(px(2, 4));  // a pivot above the gap
    // A press on a control is no edit of the canvas under it.
    tap(game.component<engine::Camera>("Editor GUI")
            ->worldToScreenPoint(at(tools + "Flag button")->position()));
    EXPECT_EQ(editor->tool(), LevelEditor::Tool::Flag);
    // Nor is a press between two controls, above the canvas's top row.
    const json before = editor->draft().description();
    auto* gui = game.component<engine::Camera>("Editor GUI");
    const engine::Vec2 a = gui->worldToScreenPoint(at(tools + "Back button")->position());
    const engine::Vec2 b = gui->worldToScreenPoint(at(tools + "Ground button")->position());
    tap((a + b) * 0.5f);
    EXPECT_EQ(editor->draft().description(), before);
    click(tools + "Erase button");
    tap(px(2, 4));
    click("Editor GUI/Controls/Bottom/Rails button");
    const json made = editor->draft().description();
    EXPECT_EQ(made["pivots"], json::parse("[[0, 0], [4, 0]]"));
    EXPECT_EQ(editor->draft().groundAt(4), 0);
    EXPECT_EQ(editor->draft().groundAt(3), std::nullopt);
    EXPECT_EQ(made["allowances"]["rails"], 5);
    EXPECT_EQ(at("Editor GUI/Controls/Bottom/Rails button/Rails button count")
                  ->getComponent<engine::TextMesh>()
                  ->text,
              "5");
    // Each change is saved as it is made.
    EXPECT_EQ(json::parse(game.store.getString("CreatedLevel1"))["level"], made);

    // Not verified yet: the Create panel refuses to share it (checked below), and a test-play
    // builds it with the way back to the editor.
    // The bridge this level keeps (as an earlier test-play left it), drawn when it opens.
    game.store.setString("CreatedDesign1", R"({"vehicle": 1, "strokes": [
        {"kind": "Rail", "from": [0, 0], "to": [4, 0]}]})");
    click("Editor GUI/Controls/Bottom/Test play button");
    game.frames(2);
    ASSERT_EQ(scene(), kTestPlayScene);
    EXPECT_EQ(game.component<engine::TextMesh>("Level number text")->text, "My level 1");
    click("GameMenu/Test play corner/Back to editor button");
    game.frames(2);
    ASSERT_EQ(scene(), kEditorScene);
    EXPECT_EQ(game.component<LevelEditor>("Scripts")->draft().description(), made);
    EXPECT_TRUE(game.component<LevelEditor>("Scripts")->draft().canUndo());

    click("Editor GUI/Controls/Bottom/Test play button");
    game.frames(2);
    ASSERT_EQ(scene(), kTestPlayScene);
    game.component<Level>("Scripts")->startLevel();
    auto* test = game.component<TestPlay>("Test play");
    for (int s = 0; s < 40 && test->completedWith() == 0; ++s) {
        game.seconds(1);
    }
    ASSERT_EQ(test->completedWith(), 1);
    const json stored = json::parse(game.store.getString("CreatedLevel1"))["level"];
    EXPECT_EQ(stored["par"], 1);

    click("GameMenu/Test play corner/Back to editor button");
    game.frames(2);
    click("Editor GUI/Controls/Top/Back button");
    game.frames(3);
    ASSERT_EQ(scene(), "Main menu");
    panel = game.component<CreatePanel>("Scripts");
    ASSERT_TRUE(panel->showing());
    ASSERT_EQ(panel->levels().size(), 1u);
    EXPECT_TRUE(at("UI/Create/Row 1/Verified")->activeSelf());
    click("UI/Create/Row 1/Share button");
    ASSERT_TRUE(game.app.clipboard);
    auto shared = leveldata::decodeLevel(*game.app.clipboard);
    ASSERT_TRUE(shared) << shared.error().message;
    EXPECT_EQ(shared->level, stored);
    EXPECT_EQ(panel->lastMessage(), "Level code copied: paste it to a friend");

    // The same code imported is a second level; a bad one is refused with a message.
    click("UI/Create/Import button");
    EXPECT_EQ(panel->levels().size(), 2u);
    game.app.clipboard = game.app.clipboard->substr(0, 40);
    click("UI/Create/Import button");
    EXPECT_EQ(panel->levels().size(), 2u);
    EXPECT_EQ(panel->lastMessage(), "That is no level code (it may be cut short)");
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "Import: level code"));

    // Each level keeps its own bridge: the imported one opens without the first one's.
    click("UI/Create/Row 2/Play button");
    game.frames(2);
    ASSERT_EQ(scene(), kTestPlayScene);
    EXPECT_FALSE(game.store.hasKey("Design0"));
    click("GameMenu/Test play corner/Back to editor button");
    game.frames(2);
    EXPECT_EQ(scene(), "Main menu");
    EXPECT_FALSE(game.store.hasKey("CreatedDesign2"));
    EXPECT_NE(game.store.getString("CreatedDesign1").find("Rail"), std::string::npos);
}

TEST_F(CreatorFlow, ALevelTheBuilderRefusesStaysInTheEditorWithTheReasonLogged) {
    ASSERT_TRUE(game.loadScene(kEditorScene));
    game.frames(2);
    click("Editor GUI/Controls/Top/Pivot button");
    tap(px(LevelDraft::kLeft, 3));  // pivots at both ends: no view shows them on a 4:3 screen
    tap(px(LevelDraft::kRight, 3));
    ASSERT_EQ(game.component<LevelEditor>("Scripts")->draft().pivotCount(), 4);
    click("Editor GUI/Controls/Bottom/Test play button");
    game.frames(2);
    EXPECT_EQ(scene(), kEditorScene);
    EXPECT_EQ(game.component<LevelEditor>("Scripts")->lastMessage(),
              "This level cannot be played yet");
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "level editor: /bounds"));
}

TEST_F(CreatorFlow, AnUnverifiedLevelIsNotSharedAndDeleteAsksFirstOnItsPage) {
    SavedLevels saved(game.store, [](const std::string&) {});
    for (const char* name : {"A", "B", "C", "D"}) {
        saved.add(name, LevelDraft().description());
    }
    creatorSession().openPanel = true;
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frames(2);
    auto* panel = game.component<CreatePanel>("Scripts");
    ASSERT_TRUE(panel->showing());
    click("UI/Create/Row 1/Share button");
    EXPECT_FALSE(game.app.clipboard);
    EXPECT_EQ(panel->lastMessage(), "Complete your level first: then it can be shared");

    auto name = [&](int row) {
        engine::GameObject* r = at("UI/Create/Row " + std::to_string(row));
        return r->activeSelf() ? r->findChild("Name")->getComponent<engine::CanvasText>()->text
                               : std::string();
    };
    ASSERT_TRUE(at("UI/Create/Next page button")->activeSelf());
    click("UI/Create/Next page button");
    EXPECT_EQ(name(1), "D");
    EXPECT_EQ(name(2), "");
    click("UI/Create/Row 1/Delete button");
    EXPECT_EQ(panel->levels().size(), 4u);
    click("UI/Create/Row 1/Delete button");
    EXPECT_EQ(panel->levels().size(), 3u);
    EXPECT_FALSE(game.store.hasKey("CreatedLevel4"));
    // The emptied page gives way to the one before, and one page needs no arrows.
    EXPECT_EQ(panel->page(), 0);
    EXPECT_EQ(name(1), "A");
    EXPECT_FALSE(at("UI/Create/Next page button")->activeSelf());

    // The back key leaves the panel for the main one.
    input.back();
    play();
    EXPECT_FALSE(panel->showing());
    EXPECT_TRUE(at("UI/Main menu")->activeSelf());
    EXPECT_FALSE(game.component<QuitQuestion>("Scripts")->asking());  // one press, one step back
}

}  // namespace
