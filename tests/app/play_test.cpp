// The play runner: a solution drawn through the level's own buttons and editor, then the run;
// and the solution files it refuses.

#include "app/play.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "level/global_vars.h"
#include "level/level.h"
#include "platform/camera/camera.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/ui_item.h"
#include "platform/tween/tween.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using play::PlayOptions;
using play::PlayOutcome;
using play::Solution;
using testing_support::TempDir;
using testing_support::TestGame;

namespace {

// A gap from x = -2 to 2 between two stretches of ground, big pivots at its edges, the
// finish beyond it; the vehicle spawns on the left. The buttons are children of "GameMenu",
// which sits far from the level so its controls never cover it.
const char* kGapLevel = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"},
    {"type": "Level", "levelNumber": 1, "rails": 3, "props": 2, "ropes": 1}]},
  {"name": "Left", "position": [-20, 0]}, {"name": "Right", "position": [20, 0]},
  {"name": "Top", "position": [0, 10]}, {"name": "Bottom", "position": [0, -10]},
  {"name": "Spawn", "tag": "Respawn", "position": [-6, 0.6, 0]},
  {"name": "Ground left", "components": [{"type": "EdgeCollider2D", "points": [[-20, 0], [-2, 0]]}]},
  {"name": "Ground right", "components": [{"type": "EdgeCollider2D", "points": [[2, 0], [20, 0]]}]},
  {"template": "Prefabs/BigPivot", "name": "Pivot left", "position": [-2, 0]},
  {"template": "Prefabs/BigPivot", "name": "Pivot right", "position": [2, 0]},
  {"name": "Finish", "position": [5, 1], "components": [
    {"type": "BoxCollider2D", "isTrigger": true, "size": [1, 2]}, {"type": "Finish", "timer": 0}]},
  {"name": "Level camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
    {"type": "Camera"}, {"type": "ToolkitCamera", "pixelsPerMeter": 100},
    {"type": "TouchActions", "level": "Scripts", "left": "Left", "top": "Top",
     "right": "Right", "bottom": "Bottom", "stepPerSecond": 60, "minScale": 0.5, "maxScale": 2}]},
  {"name": "GameMenu", "position": [100, 100, -10], "components": [{"type": "Camera"}, {"type": "UIInput"}],
   "children": [
    {"name": "2_Rail button", "layer": "GUI", "position": [-5, 3, 10], "components": [
      {"type": "BoxCollider3D", "size": [0.8, 0.8, 1]},
      {"type": "UIItem", "OnClick": [{"target": "Scripts", "component": "Level", "op": "setRail"}]}]},
    {"name": "1_Prop button", "layer": "GUI", "position": [-4, 3, 10], "components": [
      {"type": "BoxCollider3D", "size": [0.8, 0.8, 1]},
      {"type": "UIItem", "OnClick": [{"target": "Scripts", "component": "Level", "op": "setProp"}]}]},
    {"name": "3_Rope button", "layer": "GUI", "position": [-3, 3, 10], "components": [
      {"type": "BoxCollider3D", "size": [0.8, 0.8, 1]},
      {"type": "UIItem", "OnClick": [{"target": "Scripts", "component": "Level", "op": "setRope"}]}]},
    {"name": "Remove button", "layer": "GUI", "position": [-2, 3, 10], "components": [
      {"type": "BoxCollider3D", "size": [0.8, 0.8, 1]},
      {"type": "UIItem", "OnClick": [{"target": "Scripts", "component": "Level", "op": "setRemove"}]}]},
    {"name": "Start button", "layer": "GUI", "position": [5, 3, 10], "components": [
      {"type": "BoxCollider3D", "size": [0.8, 0.8, 1]},
      {"type": "UIItem", "OnClick": [{"target": "Scripts", "component": "Level", "op": "startLevel"}]}]}]}
]})";

// The gap level with a 5 t block high over the gap: drawing takes well under a second, so
// it lands on the bridge during the run.
std::string gapLevelWithFallingBlock() {
    // The copy leaves kGapLevel as it is for the other tests.
    std::string s = kGapLevel;
    // The last ] in the text closes the "objects" array, so the insertion adds one more object to
    // the end of the list. The inserted text begins with a comma because it follows the GameMenu
    // object. If anything with a ] were put after the objects array in kGapLevel, this would
    // insert in the wrong place.
    s.insert(s.rfind(']'), R"(, {"name": "Block", "position": [0, 30], "components": [
      {"type": "RigidBody2D", "mass": 5000}, {"type": "BoxCollider2D", "size": [2.5, 0.4]}]})");
    return s;
}

// Loads a level (the gap level unless told), not yet started, and plays the solution on it.
PlayOutcome playGap(TestGame& game, const std::string& solution, double seconds = 20,
                    const std::string& level = kGapLevel) {
    auto parsed = play::parseSolution(solution, "solution.json");
    // The checks here are EXPECT because gtest's ASSERT macros return from the function without a
    // value, and this helper has to return an outcome.
    EXPECT_TRUE(parsed.ok()) << parsed.error().message;
    // The scene name given here is what the outcome later reports as its level, whatever text was
    // loaded.
    EXPECT_TRUE(game.load(level, "Level1"));
    PlayOptions options;
    options.vehicle = 1;
    options.solution = *parsed;
    options.seconds = seconds;
    // With this set the runner plays the scene loaded above, so options.level stays unset.
    options.useLoadedScene = true;
    auto outcome = play::play(game.engine(), options);
    EXPECT_TRUE(outcome.ok()) << outcome.error().message;
    // A failed run yields a default outcome, so the caller's own checks still run and report
    // instead of reading a result that isn't there.
    return outcome.ok() ? *outcome : PlayOutcome{};
}

}  // namespace

// The rail runs from the left pivot at (-2, 0) to the right one at (2, 0), so it closes the whole
// gap. The finish trigger stands at x = 5, beyond it, and can only be reached over the rail.
TEST(PlayTest, ARailAcrossTheGapGetsTheVehicleToTheFinish) {
    TestGame game;
    const PlayOutcome out =
        playGap(game, R"({"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]}]})");
    EXPECT_TRUE(out.completed);
    EXPECT_EQ(out.level, "Level1");
    EXPECT_EQ(out.vehicle, 1);
    EXPECT_EQ(out.elements, 1);
    EXPECT_EQ(out.jointsBroken, 0);
    EXPECT_GT(out.seconds, 0);
    // The limit is playGap's default of 20 s; a smaller time means that the finish ended the run
    // and not the clock.
    EXPECT_LT(out.seconds, 20);
    // The drawing went through the editor: it spent one rail.
    EXPECT_EQ(game.component<Level>("Scripts")->rails, 2);
}

// Both cases must end with no element standing. The second draws the same rail that completes the
// level in the test above, then removes it by its middle, (0, 0), so it also shows that a removal
// really takes the bridge away before the run.
TEST(PlayTest, WithoutABridgeOrWithItRemovedTheVehicleFallsAndTheRunTimesOut) {
    struct Case {
        const char* what;
        const char* solution;
    };
    const Case cases[] = {
        {"nothing drawn", R"({"strokes": []})"},
        {"drawn, then removed",
         R"({"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]},
                         {"kind": "Remove", "at": [0, 0]}]})"},
    };
    for (const Case& c : cases) {
        // A new game for each case keeps one case's strokes and spent stock out of the next.
        TestGame game;
        const PlayOutcome out = playGap(game, c.solution, 8);
        EXPECT_FALSE(out.completed) << c.what;
        EXPECT_EQ(out.elements, 0) << c.what;
        // A run that never finishes reports its whole limit, here the 8 s passed to playGap. The
        // tolerance only covers the rounding of many added frame steps.
        EXPECT_NEAR(out.seconds, 8, 1e-6) << c.what;
    }
}

TEST(PlayTest, HingesLostDuringTheRunAreCounted) {
    TestGame game;
    // Completion isn't checked: the test is about the count of broken hinges, and 6 s is the time
    // given for the block to come down from y = 30 onto the rail.
    const PlayOutcome out =
        playGap(game, R"({"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]}]})", 6,
                gapLevelWithFallingBlock());
    // The element count stays 1 although hinges broke, so it tells what was drawn and not what
    // survived.
    EXPECT_EQ(out.elements, 1);
    EXPECT_GT(out.jointsBroken, 0);
    // The upper bound catches a hinge counted more than once, for example in each frame after it
    // broke.
    EXPECT_LE(out.jointsBroken, 2) << "a rail between two pivots has two hinges";
}

// No scene is loaded first and useLoadedScene keeps its default, so the runner has to find the
// level by its argument. The bare number 97 turns into the scene name Level97, and the message
// must carry that full name.
TEST(PlayTest, AnUnknownLevelIsRefusedByName) {
    TestGame game;
    PlayOptions options;
    options.level = "97";
    auto outcome = play::play(game.engine(), options);
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().message.find("Level97"), std::string::npos)
        << outcome.error().message;
}

// Messages name the scene's file, and a text in them is quoted with its control characters
// written out, so a line stays one line and says exactly what was there.
TEST(PlayTest, MessagesNameTheSceneFileAndQuoteTextsWithControlCharactersEscaped) {
    TestGame game;
    std::string level = kGapLevel;
    // The 19 characters replaced are exactly the text "tag": "MainCamera" with its quotes and the
    // space. The number has to change with the searched text, or the JSON around it is damaged.
    // Without that tag the runner can't find the camera it needs to turn stroke coordinates into
    // screen points.
    level.replace(level.find(R"("tag": "MainCamera")"), 19, R"("tag": "Untagged")");
    ASSERT_TRUE(game.load(level, "Level9"));
    PlayOptions options;
    options.useLoadedScene = true;
    // The solution needs at least one stroke here, so that the runner has something to draw and
    // misses the camera.
    options.solution = *play::parseSolution(
        R"({"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]}]})", "solution.json");
    auto outcome = play::play(game.engine(), options);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message,
              "Scenes/Level9.json: scene \"Level9\" has no camera on an object tagged "
              "\"MainCamera\"");

    // The unaltered level comes back under its usual name, so the second half fails on the click
    // and not on the camera.
    ASSERT_TRUE(game.load(kGapLevel, "Level1"));
    // With no strokes the run goes on to its clicks without drawing.
    options.solution = {};
    // The name holds a newline and an escape character. Printed raw, the first would split the
    // message over two lines and the second would start a terminal command.
    options.clicks = {"Start\nbutton\x1b[2J"};
    outcome = play::play(game.engine(), options);
    ASSERT_FALSE(outcome.ok());
    // The expected start is 40 characters long and written as a raw string, so \x0a and \x1b in it
    // are four visible characters each. The rest of the message is left free.
    EXPECT_EQ(outcome.error().message.substr(0, 40), R"(--click "Start\x0abutton\x1b[2J": scene )")
        << outcome.error().message;
}

// Only an argument made of digits alone gets the Level prefix: "3" becomes "Level3", while "3b"
// passes through unchanged like any other scene name.
TEST(PlayTest, LevelArgumentsNameScenes) {
    EXPECT_EQ(play::sceneNameFor("3"), "Level3");
    EXPECT_EQ(play::sceneNameFor("Main menu"), "Main menu");
    EXPECT_EQ(play::sceneNameFor("3b"), "3b");
}

// A stroke from under an on-screen control pressed the control instead (a panel opened and the
// next stroke reported a missing button, as if the file were bad): the error says what happened.
TEST(PlayTest, AStrokeOrTapUnderAControlIsAnErrorNamingTheStrokeAndTheControl) {
    // The two kinds carry their point in different fields, a Rail in "from" and a Remove in "at",
    // so each is tried.
    for (const char* kind : {"Rail", "Remove"}) {
        SCOPED_TRACE(kind);
        TestGame game;
        ASSERT_TRUE(game.load(kGapLevel, "Level1"));
        // One frame runs before the cameras and the button are read, so the scene has started and
        // its cameras are set up.
        game.frame();
        const auto* ui = game.find("GameMenu")->getComponent<engine::Camera>();
        const auto* level = game.find("Level camera")->getComponent<engine::Camera>();
        // GameMenu sits near (100, 100), far from the level, so the button's world position says
        // nothing about what it covers. Its position is first turned into a screen pixel by the
        // menu's camera, then that pixel into a level point by the level's camera. The stroke thus
        // falls under the button whatever the two cameras' views are.
        const engine::Vec2 pixels = ui->worldToScreenPoint(game.find("Start button")->position());
        const engine::Vec3 under = level->screenToWorldPoint(pixels);
        const std::string at = "[" + std::to_string(under.x) + ", " + std::to_string(under.y) + "]";
        const std::string stroke = std::string(kind) == "Rail"
                                       ? R"({"kind": "Rail", "from": )" + at + R"(, "to": [0, 0]})"
                                       : R"({"kind": "Remove", "at": )" + at + "}";
        // A good rail comes first, so the bad stroke has index 1 and the error must name
        // /strokes/1. An error that always named the first stroke would fail here.
        auto parsed = play::parseSolution(
            R"({"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]}, )" + stroke + "]}",
            "under.json");
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        // This load starts the run from a fresh level; the one above only served to work out the
        // point.
        ASSERT_TRUE(game.load(kGapLevel, "Level1"));
        PlayOptions options;
        options.vehicle = 1;
        options.solution = *parsed;
        options.useLoadedScene = true;
        auto outcome = play::play(game.engine(), options);
        ASSERT_FALSE(outcome.ok());
        const std::string& message = outcome.error().message;
        // rfind with position 0 can match only at the very start, so this tests for a prefix: the
        // solution's file name, then the stroke's place.
        EXPECT_EQ(message.rfind("under.json: /strokes/1: ", 0), 0u) << message;
        EXPECT_NE(message.find("on-screen control \"Start button\""), std::string::npos) << message;
        // The Start button calls the level's startLevel, so a press that slipped through to it
        // would have started the run. The stroke has to be refused before the pointer goes down.
        EXPECT_FALSE(game.component<GlobalVars>("Scripts")->levelStart) << "nothing was pressed";
    }
}

// The coordinates, 2.5 among them, have exact float values, so they can be compared without a
// tolerance. The Remove stroke fills only "at".
TEST(SolutionFileTest, AGoodFileReadsEveryStroke) {
    TempDir dir;
    const auto file = dir.write("good.json", R"({"vehicle": 2, "strokes": [
      {"kind": "Prop", "from": [1, 2.5], "to": [3, -1]}, {"kind": "Remove", "at": [0, 4]}]})");
    auto s = play::loadSolution(file);
    ASSERT_TRUE(s.ok()) << s.error().message;
    EXPECT_EQ(s->vehicle, 2);
    ASSERT_EQ(s->strokes.size(), 2u);
    EXPECT_EQ(s->strokes[0].kind, "Prop");
    EXPECT_EQ(s->strokes[0].from, (engine::Vec2{1, 2.5f}));
    EXPECT_EQ(s->strokes[0].to, (engine::Vec2{3, -1}));
    EXPECT_EQ(s->strokes[1].at, (engine::Vec2{0, 4}));
}

TEST(SolutionFileTest, BadFilesAreRefusedWithTheFileAndThePlace) {
    struct Case {
        const char* what;
        const char* text;
        const char* place;
    };
    const Case cases[] = {
        {"syntax error", "{\"strokes\": [\n  {\"kind\": \"Rail\",, }]}", ":2:19:"},
        {"unknown kind", R"({"strokes": [{"kind": "Beam", "from": [0, 0], "to": [1, 0]}]})",
         ": /strokes/0/kind: "},
        {"missing to", R"({"strokes": [{"kind": "Rail", "from": [0, 0]}]})", ": /strokes/0: "},
        {"coordinate not a number",
         R"({"strokes": [{"kind": "Rope", "from": [0, "1"], "to": [1, 0]}]})",
         ": /strokes/0/from: "},
        {"unknown key in a stroke",
         R"({"strokes": [{"kind": "Remove", "at": [0, 0], "to": [1, 1]}]})", ": /strokes/0/to: "},
        {"unknown key at the top", R"({"strokes": [], "car": 1})", ": /car: "},
        {"vehicle not a number", R"({"vehicle": "2", "strokes": []})", ": /vehicle: "},
        {"no strokes", R"({"vehicle": 1})", ": (top level): "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.write("bad.json", c.text);
        auto s = play::loadSolution(file);
        ASSERT_FALSE(s.ok()) << c.what;
        // The place must follow the file's full path directly, so the message has to begin with
        // both.
        EXPECT_EQ(s.error().message.rfind(file.string() + c.place, 0), 0u)
            << c.what << ": " << s.error().message;
    }
    // A file that can't be opened has no place inside it, so only its path is required in the
    // message.
    auto missing = play::loadSolution("/nonexistent/solution.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("/nonexistent/solution.json"), std::string::npos);
    // A device has no end: read whole it filled memory.
    auto endless = play::loadSolution("/dev/zero");
    ASSERT_FALSE(endless.ok());
    EXPECT_EQ(endless.error().message,
              "/dev/zero: larger than 32 MB, far more than any game "
              "file holds; refused");
    // A pipe nobody writes to would hold the open for ever.
    testing_support::TempDir dir;
    const std::filesystem::path pipe = dir.path() / "solution.json";
    // The pipe has the name of an ordinary solution file, so it can be told apart only by its file
    // type, not by its name.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto blocked = play::loadSolution(pipe);
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().message, pipe.string() + ": a pipe or a socket, not a file; refused");
}

namespace {

// A button, one under a panel that slides in over 3 s, and one behind another control.
const char* kClickScene = R"({"objects": [
  {"name": "UI camera", "position": [0, 0, -10], "components": [
    {"type": "Camera", "depth": 1}, {"type": "UIInput"}], "children": [
    {"name": "Button", "layer": "GUI", "position": [-3, 0, 10], "components": [
      {"type": "BoxCollider3D", "size": [1, 1, 1]}, {"type": "UIItem"}]},
    {"name": "Panel", "position": [20, 0, 10], "children": [
      {"name": "Sliding button", "layer": "GUI", "components": [
        {"type": "BoxCollider3D", "size": [1, 1, 1]}, {"type": "UIItem"}]}]},
    {"name": "Hidden button", "layer": "GUI", "position": [3, 0, 10], "components": [
      {"type": "BoxCollider3D", "size": [1, 1, 1]}, {"type": "UIItem"}]},
    {"name": "Cover", "layer": "GUI", "position": [3, 0, 9], "components": [
      {"type": "BoxCollider3D", "size": [2, 2, 1]}, {"type": "UIItem"}]},
    {"name": "Off button", "layer": "GUI", "active": false, "position": [0, 2, 10], "components": [
      {"type": "BoxCollider3D", "size": [1, 1, 1]}, {"type": "UIItem"}]},
    {"name": "Locked button", "layer": "GUI", "position": [0, -2, 10], "components": [
      {"type": "BoxCollider3D", "size": [1, 1, 1]}, {"type": "UIItem", "enabled": false}]}]}
]})";

// Loads the click scene with the scripted pointer attached and counts clicks by item name. The
// first frame starts the scene before a test asks for an item.
struct ClickRig {
    ClickRig() {
        EXPECT_TRUE(game.load(kClickScene));
        game.engine().addSystem(&input);
        game.frame();
    }
    // The engine holds a pointer to the input. Members are destroyed in reverse order, so the
    // input goes before the game; it must be taken out of the engine here, while both still exist.
    ~ClickRig() { game.engine().removeSystem(&input); }
    // Counts the clicks each item gets.
    int& counter(const char* name) {
        // The handler keeps a reference to this count. That works because a std::map never moves
        // its entries when others are added; a vector or an unordered container with values stored
        // in place could leave it dangling. Call this once for each name, since a second call adds
        // another handler to the same count and every click would then count twice.
        int& n = clicks[name];
        game.component<engine::UIItem>(name)->addClickHandler([&n] { ++n; });
        return n;
    }

    TestGame game;
    engine::ScriptedInput input;
    std::map<std::string, int> clicks;
};

}  // namespace

// clickItem runs the frames itself and returns only after the press and the time that follows it,
// so the counts can be read right away.
TEST(ClickTest, AClickWaitsForItsItemToStopMovingThenPressesItAndRunsOnASecondAndAHalf) {
    ClickRig rig;
    const int& button = rig.counter("Button");
    ASSERT_TRUE(play::clickItem(rig.game.engine(), rig.input, "Button").ok());
    EXPECT_EQ(button, 1);
    // This is taken after the first click has run its course, so only the second click's time is
    // measured below.
    const double afterFirst = rig.game.engine().time();

    const int& sliding = rig.counter("Sliding button");
    engine::TweenParams slow;
    slow.duration = 3;
    // The panel starts at x = 20 and moves by -20 over 3 s, which brings its button to the middle
    // of the view. A click aimed at where the button was when asked for would miss it.
    rig.game.engine().tweens().moveBy(rig.game.find("Panel")->ref(), {-20, 0, 0}, slow);
    ASSERT_TRUE(play::clickItem(rig.game.engine(), rig.input, "Sliding button").ok());
    EXPECT_EQ(sliding, 1);
    // The least time is the slide's 3 s plus the run-on after a click. It is a lower bound because
    // the press itself takes frames too.
    EXPECT_GE(rig.game.engine().time() - afterFirst, 3 + play::kAfterClick - 1e-6)
        << "the panel was waited for";
    EXPECT_EQ(button, 1) << "nothing else was clicked on the way";
}

// An unknown name fails at once, as waiting can't help. A covered or inactive item might still
// become clickable, so those two use up the whole kClickWait first.
TEST(ClickTest, UnknownAndUnclickableItemsAreErrorsNamingThem) {
    struct Case {
        const char* name;
        const char* message;
        bool waits;  // the full 30 s pass before it gives up
    };
    for (const Case& c :
         {Case{"Nowhere", "no UI item of that name", false}, Case{"Hidden button", "covered", true},
          Case{"Off button", "inactive", true}}) {
        ClickRig rig;
        // The cover is a 2 by 2 item in front of the hidden button and nearer to the camera, so a
        // tap at the button's centre would land on it. Its count shows whether the runner tapped
        // all the same.
        const int& cover = rig.counter("Cover");
        const double before = rig.game.engine().time();
        engine::Status s = play::clickItem(rig.game.engine(), rig.input, c.name);
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_NE(s.error().message.find(std::string("\"") + c.name + "\""), std::string::npos)
            << s.error().message;
        EXPECT_NE(s.error().message.find(c.message), std::string::npos) << s.error().message;
        // The allowance of 0.05 s leaves room for a few frames and no more, so an unknown name
        // that waited even briefly would fail.
        EXPECT_NEAR(rig.game.engine().time() - before, c.waits ? play::kClickWait : 0, 0.05)
            << c.name;
        EXPECT_EQ(cover, 0) << "nothing was pressed";
    }
}

// The web page taps where clickablePoint says, at once: a tap there clicks the item, and an
// item that cannot be clicked now says why without running a frame.
TEST(ClickTest, TheClickablePointIsWhereATapClicksAndOtherwiseSaysWhyAtOnce) {
    ClickRig rig;
    const int& button = rig.counter("Button");
    auto at = play::clickablePoint(rig.game.engine(), "Button");
    ASSERT_TRUE(at.ok()) << at.error().message;
    // The script only queues the press and the release; frames have to run for the game to see
    // them.
    rig.input.press(*at).release();
    // The bound of 10 frames keeps a script that never drains from hanging the test.
    for (int i = 0; i < 10 && !rig.input.done(); ++i) {
        rig.game.frame();
    }
    // One more frame lets the game act on the last queued event.
    rig.game.frame();
    EXPECT_EQ(button, 1);

    engine::TweenParams slow;
    slow.duration = 3;
    rig.game.engine().tweens().moveBy(rig.game.find("Panel")->ref(), {-20, 0, 0}, slow);
    // One frame puts the slide under way, so the sliding button is seen in motion. With 3 s to go
    // it is still moving for every case below, since none of them runs a frame.
    rig.game.frame();
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"Nowhere", "no UI item named"}, Case{"Hidden button", "covered"},
                          Case{"Off button", "inactive"}, Case{"Sliding button", "moving"}}) {
        const double before = rig.game.engine().time();
        auto none = play::clickablePoint(rig.game.engine(), c.name);
        ASSERT_FALSE(none.ok()) << c.name;
        EXPECT_NE(none.error().message.find(std::string("\"") + c.name + "\""), std::string::npos)
            << none.error().message;
        EXPECT_NE(none.error().message.find(c.reason), std::string::npos) << none.error().message;
        // The two times can be compared exactly: with no frame run, the clock isn't touched.
        EXPECT_EQ(rig.game.engine().time(), before) << "no frame ran";
    }
}

// Here the item's component is disabled while its object stays active, unlike "Off button", whose
// whole object is inactive and which is refused. The tap counts as done, so clickItem succeeds,
// but the handler must not run.
TEST(ClickTest, ASwitchedOffItemIsTappedLikeAnyOtherAndTheTapDoesNothing) {
    ClickRig rig;
    int clicks = 0;
    rig.game.component<engine::UIItem>("Locked button")->addClickHandler([&clicks] { ++clicks; });
    const double before = rig.game.engine().time();
    engine::Status s = play::clickItem(rig.game.engine(), rig.input, "Locked button");
    ASSERT_TRUE(s.ok()) << s.error().message;
    EXPECT_EQ(clicks, 0);
    // Only the run-on after the click passes, so the disabled item wasn't waited for as an
    // inactive one is.
    EXPECT_NEAR(rig.game.engine().time() - before, play::kAfterClick, 0.05) << "no wait";
}

// The shipped level's own buttons: the in-game menu slides in and out again.
TEST(ClickTest, TheLevelsMenuOpensAndClosesThroughItsButtons) {
    TestGame game;
    ASSERT_TRUE(game.loadScene("Level1"));
    engine::ScriptedInput input;
    game.engine().addSystem(&input);
    game.frame();
    engine::GameObject* menu = game.find("In game menu");
    ASSERT_NE(menu, nullptr);
    // The hidden position is read from the scene before the first click, so both checks below
    // measure against it and don't depend on where the scene puts the menu.
    const float away = menu->localPosition().y;
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Menu button").ok());
    // The menu slides 9 units down. It can be read right after the click because the time
    // clickItem runs on is enough for the slide to end.
    EXPECT_NEAR(menu->localPosition().y, away - 9, 1e-4);
    ASSERT_TRUE(play::clickItem(game.engine(), input, "Resume button").ok());
    EXPECT_NEAR(menu->localPosition().y, away, 1e-4);
    // The input was declared after the game and is destroyed before it, so the engine has to let
    // go of it first.
    game.engine().removeSystem(&input);
}

// Without clicks a run ends at the finish. With them it goes on for its full time, so that what
// the clicks brought about can still be seen, while the outcome keeps the time at which the finish
// was reached.
TEST(PlayTest, WithClicksTheRunLastsItsTimeAfterThemEvenPastTheFinish) {
    TestGame game;
    auto parsed = play::parseSolution(
        R"({"strokes": [{"kind": "Rail", "from": [-2, 0], "to": [2, 0]}]})", "solution.json");
    ASSERT_TRUE(parsed.ok());
    ASSERT_TRUE(game.load(kGapLevel, "Level1"));
    PlayOptions options;
    options.vehicle = 1;
    options.solution = *parsed;
    options.seconds = 15;
    options.useLoadedScene = true;
    // These are the level's tool buttons: they choose what to draw next and leave the finished
    // bridge alone, so the vehicle still gets across.
    options.clicks = {"Remove button", "2_Rail button"};
    const double before = game.engine().time();
    auto out = play::play(game.engine(), options);
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_TRUE(out->completed);
    EXPECT_LT(out->seconds, 15) << "the time to the finish";
    // Two clicks each add their run-on to the 15 s. A run cut short at the finish would fall below
    // this sum.
    EXPECT_GE(game.engine().time() - before, 2 * play::kAfterClick + 15 - 1e-6);

    options.clicks = {"Nowhere"};
    // The run above has used the level up, so it is loaded again; the solution and the other
    // options stay, and only the click's name is wrong.
    ASSERT_TRUE(game.load(kGapLevel, "Level1"));
    auto bad = play::play(game.engine(), options);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("\"Nowhere\""), std::string::npos);
}
