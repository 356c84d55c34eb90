// Undo and redo in build mode: placements, removals and Clear taken back and done again,
// against the pool, the allowances, their texts and the stored design.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/design.h"
#include "editor/editor_feedback.h"
#include "editor/editor_scene.h"

using editor_testing::EditorRig;
using engine::Vec2;

namespace {

void draw(EditorRig& rig, const char* kind, Vec2 from, Vec2 to) {
    rig.vars().buildType = kind;
    rig.input.press(rig.px(from)).moveTo(rig.px(to), 2).release();
    rig.play();
}

void tapRemove(EditorRig& rig, Vec2 at) {
    rig.vars().buildType = "Remove";
    rig.input.tap(rig.px(at));
    rig.play();
}

// What a player sees of the level: the placed strokes in order and the three counters.
struct Seen {
    std::vector<DesignStroke> strokes;
    std::string rails, props, ropes;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seen(EditorRig& rig) {
    return {rig.editor().design(), rig.shown("Rail"), rig.shown("Prop"), rig.shown("Rope")};
}

std::string stored(EditorRig& rig) {
    return rig.game.store.hasKey("Design1") ? rig.game.store.getString("Design1") : "";
}

}  // namespace

TEST(UndoTest, EveryEditTakenBackAndDoneAgainRetracesTheSameLevels) {
    EditorRig rig({{0, 0}, {4, 0}});
    std::vector<Seen> states{seen(rig)};
    std::vector<std::string> designs{stored(rig)};
    draw(rig, "Rail", {0, 0}, {2, 0});
    states.push_back(seen(rig));
    designs.push_back(stored(rig));
    draw(rig, "Prop", {2, 0}, {4, 0});
    states.push_back(seen(rig));
    designs.push_back(stored(rig));
    draw(rig, "Rope", {0, 0}, {0, 2});
    states.push_back(seen(rig));
    designs.push_back(stored(rig));
    tapRemove(rig, {1, 0});  // the rail, the first placed
    states.push_back(seen(rig));
    designs.push_back(stored(rig));
    rig.editor().Clear();
    states.push_back(seen(rig));
    designs.push_back(stored(rig));
    ASSERT_EQ(states.back().strokes.size(), 0u);
    ASSERT_EQ(states.back().rails, "3");
    ASSERT_EQ(rig.editor().undoDepth(), 5u);

    for (size_t i = states.size() - 1; i-- > 0;) {
        rig.editor().Undo();
        EXPECT_EQ(seen(rig), states[i]) << "after undoing back to state " << i;
        EXPECT_EQ(stored(rig), designs[i]) << "the store follows, state " << i;
    }
    const Seen start = seen(rig);
    rig.editor().Undo();  // nothing left to take back
    EXPECT_EQ(seen(rig), start);
    for (size_t i = 1; i < states.size(); ++i) {
        rig.editor().Redo();
        EXPECT_EQ(seen(rig), states[i]) << "after redoing to state " << i;
    }
    rig.editor().Redo();  // nothing left to do again
    EXPECT_EQ(seen(rig), states.back());
    EXPECT_EQ(rig.placed().size(), 0u);
}

TEST(UndoTest, UndoingARemovalPutsTheElementBackAndSpendsItsAllowanceAgain) {
    EditorRig rig({{0, 0}});
    draw(rig, "Rail", {0, 0}, {2, 0});
    tapRemove(rig, {1, 0});
    ASSERT_EQ(rig.placed().size(), 0u);
    ASSERT_EQ(rig.shown("Rail"), "3");
    rig.editor().Undo();
    ASSERT_EQ(rig.placed().size(), 1u);
    EXPECT_EQ(rig.placed()[0]->beginPivotPos, (Vec2{0, 0}));
    EXPECT_EQ(rig.placed()[0]->endPivotPos, (Vec2{2, 0}));
    EXPECT_EQ(rig.level().rails, 2);
    EXPECT_EQ(rig.shown("Rail"), "2");
    // Put back, it is a placed element like any other: it can be removed and undone again.
    tapRemove(rig, {1, 0});
    EXPECT_EQ(rig.placed().size(), 0u);
    rig.editor().Undo();
    EXPECT_EQ(rig.placed().size(), 1u);
}

TEST(UndoTest, ANewEditDropsTheRedoAndNothingIsUndoneDuringARun) {
    EditorRig rig({{0, 0}});
    draw(rig, "Rail", {0, 0}, {2, 0});
    draw(rig, "Rail", {0, 0}, {0, 2});
    rig.editor().Undo();
    EXPECT_EQ(rig.editor().redoDepth(), 1u);
    draw(rig, "Prop", {0, 0}, {2, 2});
    EXPECT_EQ(rig.editor().redoDepth(), 0u) << "a new edit starts a new branch";
    rig.editor().Redo();
    EXPECT_EQ(rig.placed().size(), 2u);

    rig.level().startLevel();
    rig.game.frames(2);
    rig.editor().Undo();
    EXPECT_EQ(rig.placed().size(), 2u) << "the bridge is not edited while it runs";
    EXPECT_EQ(rig.editor().undoDepth(), 2u);
    rig.level().startLevel();
    rig.game.frames(2);
    rig.editor().Undo();
    EXPECT_EQ(rig.placed().size(), 1u);
    EXPECT_EQ(rig.shown("Prop"), "2");
}

// The undo and redo buttons look usable exactly while the history has a step that way, and
// neither does during a run, when they do nothing.
TEST(UndoTest, TheButtonsLookDisabledWhileThereIsNothingToUndoOrRedo) {
    EditorRig rig({{0, 0}});
    auto looks = [&] {
        rig.game.frame();
        const EditorFeedback& f = rig.editor().feedback();
        return std::pair{f.undoLooksOn(), f.redoLooksOn()};
    };
    EXPECT_EQ(looks(), std::pair(false, false)) << "a fresh level";
    draw(rig, "Rail", {0, 0}, {2, 0});
    EXPECT_EQ(looks(), std::pair(true, false));
    rig.editor().Undo();
    EXPECT_EQ(looks(), std::pair(false, true));
    rig.editor().Redo();
    EXPECT_EQ(looks(), std::pair(true, false));
    rig.level().startLevel();
    rig.game.frames(2);
    EXPECT_EQ(looks(), std::pair(false, false)) << "during a run";
    rig.level().startLevel();
    EXPECT_EQ(looks(), std::pair(true, false)) << "back to building";
}
