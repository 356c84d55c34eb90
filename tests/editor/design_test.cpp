// The player's design kept in the store: its text, its return when the level opens again
// (after "Replay" and after the game is started anew), what does not fit, and Clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/design.h"
#include "editor/editor_scene.h"

using editor_testing::Allowances;
using editor_testing::EditorRig;
using editor_testing::StoredDesign;
using engine::LogLevel;
using engine::Vec2;

namespace {

// The pixels are worked out before the gesture plays, from the camera as it stands, so both points
// are right only while the view stays still. Playing to the end here means the caller can inspect
// the result at once.
void draw(EditorRig& rig, Vec2 from, Vec2 to) {
    rig.input.press(rig.px(from)).moveTo(rig.px(to), 2).release();
    rig.play();
}

// Reads the live editor, not the store, so a comparison with the stored text checks two separate
// sources.
std::vector<DesignStroke> strokesOf(EditorRig& rig) {
    return rig.editor().design();
}

// The editor's error lines (the small level logs its own about what it lacks).
std::vector<std::string> editorErrors(EditorRig& rig) {
    std::vector<std::string> out;
    for (const std::string& line : rig.game.log.texts(LogLevel::Error)) {
        // The message prefix is the only sign of the sender, so an error that begins differently
        // is not counted.
        if (line.starts_with("TouchActions")) {
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace

TEST(DesignFormatTest, WrittenDesignsReadBackAndSolutionFilesReadAsDesigns) {
    // Every coordinate, -1.5 included, is exact in binary floating point, so the round trip can be
    // compared without a tolerance.
    const std::vector<DesignStroke> strokes{{ElementKind::Rail, {0, 0}, {4, 0}},
                                            {ElementKind::Prop, {-1.5f, 2}, {3, -7}},
                                            {ElementKind::Rope, {2, 2}, {2, -1}}};
    auto back = parseDesign(writeDesign(strokes), "t");
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, strokes);

    // The extra key "vehicle" is accepted beside "strokes", whereas the unknown key "stroke" in
    // the next test is refused.
    auto solution = parseDesign(
        R"({"vehicle": 1, "strokes": [{"kind": "Rail", "from": [0, 0], "to": [4, 0]}]})", "t");
    ASSERT_TRUE(solution.ok()) << solution.error().message;
    EXPECT_EQ(solution->size(), 1u);
}

TEST(DesignFormatTest, ABadDesignIsRefusedNamingTheLabelAndThePlace) {
    struct Case {
        const char* text;
        const char* place;
    };
    // Each text breaks one rule, and its place is a JSON path or, for broken syntax, line and
    // column. The first text has 13 characters, so "1:14" points just past its end, where the
    // input stops too early.
    const Case cases[] = {
        {"{\"strokes\": [", "1:14"},
        {"[]", "(top level)"},
        {R"({"strokes": 3})", "/strokes"},
        {R"({"stroke": []})", "/stroke"},
        {R"({"strokes": [7]})", "/strokes/0"},
        {R"({"strokes": [{"kind": "Remove", "at": [0, 0]}]})", "/strokes/0"},
        {R"({"strokes": [{"kind": "Beam", "from": [0, 0], "to": [1, 0]}]})", "/strokes/0/kind"},
        {R"({"strokes": [{"kind": "Rail", "from": [0, 0]}]})", "/strokes/0"},
        {R"({"strokes": [{"kind": "Rail", "from": [0], "to": [1, 0]}]})", "/strokes/0/from"},
        {R"({"strokes": [{"kind": "Rail", "from": [0, 0], "to": [1, 0], "x": 1}]})",
         "/strokes/0/x"},
    };
    for (const Case& c : cases) {
        auto r = parseDesign(c.text, "\"Design3\" in the store");
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().message.find("\"Design3\" in the store"), std::string::npos)
            << r.error().message;
        // The place is searched for as a substring, so a longer path such as "/strokes/0/from"
        // would also satisfy "/strokes/0".
        EXPECT_NE(r.error().message.find(c.place), std::string::npos) << r.error().message;
    }
}

TEST(DesignStoreTest, TheDesignIsStoredAtEveryChangeAndComesBackAfterReplayAndARestart) {
    EditorRig rig({{0, 0}, {6, 0}});
    EXPECT_FALSE(rig.game.store.hasKey("Design1"));
    draw(rig, {0, 0}, {3, 0});
    // This rail starts at (3, 0), where there is no big pivot: it hangs on the end of the rail
    // drawn just before, so the order of the gestures matters.
    draw(rig, {3, 0}, {6, 0});
    rig.vars().buildType = "Prop";
    draw(rig, {3, 0}, {3, -2});
    const std::vector<DesignStroke> drawn = strokesOf(rig);
    ASSERT_EQ(drawn.size(), 3u);
    auto stored = parseDesign(rig.game.store.getString("Design1"), "Design1");
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    EXPECT_EQ(*stored, drawn);

    // Removing one rewrites it.
    rig.vars().buildType = "Remove";
    // (4.5, 0) is the middle of the second rail, which runs from 3 to 6. The prop keeps its hold
    // at (3, 0) through the first rail, so two strokes remain.
    rig.input.tap(rig.px({4.5f, 0}));
    rig.play();
    const std::vector<DesignStroke> kept = strokesOf(rig);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(*parseDesign(rig.game.store.getString("Design1"), "Design1"), kept);

    // "Replay" loads the scene again: the same bridge, the allowances spent on it.
    rig.reload();
    EXPECT_EQ(strokesOf(rig), kept);
    // The scene text sets 3 rails and 2 props again on each load, so 2 and 1 here show that the
    // restored rail and prop were charged once each.
    EXPECT_EQ(rig.level().rails, 2);
    EXPECT_EQ(rig.level().props, 1);
    EXPECT_EQ(rig.shown("Rail"), "2");

    // The game started anew over the same store.
    EditorRig again({{0, 0}, {6, 0}}, Allowances{},
                    StoredDesign{rig.game.store.getString("Design1")});
    // The second rig has a game and a store of its own; the design text is all that passes between
    // them.
    EXPECT_EQ(strokesOf(again), kept);
    EXPECT_EQ(again.level().rails, 2);
    EXPECT_TRUE(editorErrors(again).empty()) << testing::PrintToString(editorErrors(again));

    // The restored elements are real ones: they start a run and can be drawn from.
    again.vars().buildType = "Rail";
    // (3, 0) is not a big pivot, so this gesture can begin only if the restored elements offer
    // their ends as pivots. The length of 3 is within a rail's reach of 4.
    draw(again, {3, 0}, {3, 3});
    EXPECT_EQ(strokesOf(again).size(), 3u);
    // startLevel switches between the modes: the first call begins the run and the second, five
    // frames later, returns to building. The bridge must come through both.
    again.level().startLevel();
    again.game.frames(5);
    again.level().startLevel();
    EXPECT_EQ(strokesOf(again).size(), 3u);
}

TEST(DesignStoreTest, WhatNoLongerFitsIsLeftOutOnceAndTheRestIsBuilt) {
    // Allowances 3 rails, 2 props, 1 rope; a rail reaches 4 either way.
    const std::string design = R"({"strokes": [
        {"kind": "Rail", "from": [0, 0], "to": [2, 0]},
        {"kind": "Rail", "from": [0, 0], "to": [2, 0]},
        {"kind": "Rail", "from": [0, 0], "to": [0.5, 1]},
        {"kind": "Rail", "from": [0, 0], "to": [9, 0]},
        {"kind": "Rope", "from": [2, 0], "to": [4, 0]},
        {"kind": "Rope", "from": [2, 0], "to": [2, -2]},
        {"kind": "Rail", "from": [2, 0], "to": [2, 2]},
        {"kind": "Rail", "from": [2, 2], "to": [4, 2]},
        {"kind": "Rail", "from": [4, 2], "to": [6, 2]}]})";
    // Strokes are taken in order, each spending its allowance. The first rail is kept; the second
    // repeats it, the third ends off the whole-number grid at (0.5, 1) and the fourth is 9 long.
    // The first rope is kept and uses up the only one, so the next is dropped. Two more rails
    // bring the allowance to 0, and the last finds none left. That makes 4 kept and 5 dropped.
    EditorRig rig({{0, 0}}, Allowances{}, StoredDesign{design});
    const std::vector<DesignStroke> want{{ElementKind::Rail, {0, 0}, {2, 0}},
                                         {ElementKind::Rope, {2, 0}, {4, 0}},
                                         {ElementKind::Rail, {2, 0}, {2, 2}},
                                         {ElementKind::Rail, {2, 2}, {4, 2}}};
    EXPECT_EQ(strokesOf(rig), want);
    EXPECT_EQ(rig.level().rails, 0);
    EXPECT_EQ(rig.level().ropes, 0);
    const std::vector<std::string> errors = editorErrors(rig);
    // One line sums up all five dropped strokes, rather than one line for each.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("\"Design1\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("5 of 9"), std::string::npos) << errors[0];
    // Not rewritten until the player changes the bridge.
    EXPECT_EQ(rig.game.store.getString("Design1"), design);
}

TEST(DesignStoreTest, AnUnreadableDesignOpensTheLevelEmptyAndIsKeptAside) {
    // The text is valid JSON, but its rail has no end points, so it is refused as a whole and not
    // stroke by stroke as in the test above.
    EditorRig rig({{0, 0}}, Allowances{}, StoredDesign{R"({"strokes": [{"kind": "Rail"}]})"});
    EXPECT_TRUE(strokesOf(rig).empty());
    EXPECT_TRUE(rig.game.log.contains(LogLevel::Error, "\"Design1\" in "));
    EXPECT_TRUE(rig.game.log.contains(LogLevel::Error, "/strokes/0"));
    // The copy has a key of its own because the next change to the bridge writes over "Design1".
    EXPECT_EQ(rig.game.store.getString("Design1Bad"), R"({"strokes": [{"kind": "Rail"}]})");
    // The level goes on: the player builds, and that is stored.
    draw(rig, {0, 0}, {2, 0});
    EXPECT_EQ(strokesOf(rig).size(), 1u);
    EXPECT_TRUE(parseDesign(rig.game.store.getString("Design1"), "Design1").ok());
}

TEST(DesignStoreTest, ClearRemovesEveryElementGivingTheAllowancesBackInBuildModeOnly) {
    EditorRig rig({{0, 0}});
    draw(rig, {0, 0}, {2, 0});
    draw(rig, {2, 0}, {2, 2});
    rig.vars().buildType = "Rope";
    // After this gesture the level has 1 rail and no rope left, which makes the returned
    // allowances below visible.
    draw(rig, {0, 0}, {0, -2});
    ASSERT_EQ(strokesOf(rig).size(), 3u);

    rig.level().startLevel();
    rig.editor().Clear();
    rig.game.frame();
    // The frame before this check gives a wrongly accepted Clear time to take effect.
    EXPECT_EQ(strokesOf(rig).size(), 3u) << "nothing is cleared during a run";
    rig.level().startLevel();

    rig.editor().Clear();
    rig.game.frame();
    EXPECT_TRUE(strokesOf(rig).empty());
    EXPECT_EQ(rig.countTagged("Rail") + rig.countTagged("Rope"), 0);
    // 1 left plus 2 returned gives 3 rails, and 0 plus 1 gives 1 rope.
    EXPECT_EQ(rig.level().rails, 3);
    EXPECT_EQ(rig.level().ropes, 1);
    EXPECT_EQ(rig.shown("Rail"), "3");
    // An empty bridge removes the key altogether instead of storing a design without strokes.
    EXPECT_FALSE(rig.game.store.hasKey("Design1"));
    // Keys stay dense and the returned allowances can be spent at once.
    rig.vars().buildType = "Rail";
    // These are the points of a cleared rail, so the gesture would be refused as a duplicate if
    // that rail still counted.
    draw(rig, {0, 0}, {2, 0});
    EXPECT_EQ(strokesOf(rig).size(), 1u);
    // Clearing does not lower this count: three elements before it and one after give 4, though a
    // single stroke is left.
    EXPECT_EQ(rig.pool().constructionsCount, 4);
}

// Another copy of the game on the same data folder stores its design of this level while it
// is open here: the stored one wins until the level is opened again, and then it is built on.
TEST(DesignStoreTest, ADesignAnotherCopyStoredMeanwhileIsNotOverwrittenUntilTheLevelReopens) {
    EditorRig rig({{0, 0}, {6, 0}});
    draw(rig, {0, 0}, {2, 0});
    const std::string theirs = writeDesign({{ElementKind::Rail, {0, 0}, {3, 0}}});
    rig.game.store.seedString("Design1", theirs);
    draw(rig, {2, 0}, {4, 0});
    rig.vars().buildType = "Remove";
    rig.input.tap(rig.px({1, 0}));
    rig.play();
    EXPECT_EQ(rig.game.store.getString("Design1"), theirs);
    const std::vector<std::string> errors = editorErrors(rig);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("\"Design1\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("another copy of the game"), std::string::npos) << errors[0];

    rig.reload();
    EXPECT_EQ(strokesOf(rig), parseDesign(theirs, "theirs").value());
    rig.vars().buildType = "Rail";
    draw(rig, {3, 0}, {6, 0});
    EXPECT_EQ(parseDesign(rig.game.store.getString("Design1"), "Design1").value().size(), 2u);
}
