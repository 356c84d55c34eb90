// Drawing, committing and discarding elements, the extent limit of a drag, and removal by a
// tap in removal mode, all played as gestures on the editor's level.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "constructions/bridge_kit.h"
#include "editor/editor_scene.h"
#include "support/temp_dir.h"

using editor_testing::EditorRig;
using engine::Vec2;
using engine::Vec3;

namespace {

// Presses at from, drags to to and lets go (world points under the level camera).
void draw(EditorRig& rig, Vec2 from, Vec2 to) {
    rig.input.press(rig.px(from)).moveTo(rig.px(to), 2).release();
    rig.play();
}

float zAngle(const Construction& c) {
    float a = c.gameObject().eulerAngles().z;
    return a > 180 ? a - 360 : a;
}

}  // namespace

TEST(PlacingTest, ACommittedElementSpendsOneOfItsKindsAllowance) {
    struct Case {
        const char* kind;
        float length;  // sprite pixels for rails and props, world units for ropes
        int left;
    };
    const float d = std::sqrt(5.0f);
    const Case cases[] = {{"Rail", d * 100, 2}, {"Prop", d * 100, 1}, {"Rope", d, 0}};
    for (const Case& c : cases) {
        EditorRig rig({{0, 0}});
        rig.vars().buildType = c.kind;
        // The press snaps to the pivot; the free end follows the grid, not the finger.
        rig.input.press(rig.px({0.2f, -0.1f})).moveTo(rig.px({2.2f, 0.9f}), 3);
        rig.play();
        ASSERT_TRUE(rig.editor().construction) << c.kind;
        EXPECT_EQ(rig.editor().construction->position(), (Vec3{0, 0, 0})) << c.kind;
        rig.input.release();
        rig.play();

        ASSERT_EQ(rig.placed().size(), 1u) << c.kind;
        const Construction& e = *rig.placed()[0];
        EXPECT_TRUE(e.gameObject().compareTag(c.kind));
        EXPECT_EQ(e.beginPivotPos, (Vec2{0, 0})) << c.kind;
        EXPECT_EQ(e.endPivotPos, (Vec2{2, 1})) << c.kind;
        EXPECT_NEAR(e.length, c.length, 1e-3f) << c.kind;
        EXPECT_NEAR(zAngle(e), 26.56505f, 1e-3f) << c.kind;
        EXPECT_EQ(rig.shown(c.kind), std::to_string(c.left)) << c.kind;
        EXPECT_FALSE(rig.editor().construction) << c.kind;
    }
}

// A kind whose template cannot make an element draws nothing, spends nothing and says why once,
// however often the player tries.
TEST(PlacingTest, AnElementThatCannotBeMadeIsReportedOnceAndDrawsNothing) {
    testing_support::TempDir assets;
    std::filesystem::copy(testing_support::shippedAssets(), assets.path(),
                          std::filesystem::copy_options::recursive);
    assets.write("Prefabs/Constructions/Rail.json", R"({"name": "Rail", "components": [)");
    assets.write("Prefabs/Constructions/Prop.json", R"({"name": "Prop", "tag": "Prop"})");
    struct Case {
        const char* kind;
        const char* named;  // what the error line must name
        const char* why;
    };
    for (const Case& c : {Case{"Rail", "\"Prefabs/Constructions/Rail\"", "cannot be built ("},
                          Case{"Prop", "\"Prefabs/Constructions/Prop\"", "has no Construction"},
                          Case{"Plank", "buildType \"Plank\"", "is no element kind"}}) {
        SCOPED_TRACE(c.kind);
        EditorRig rig(assets.path(), {{0, 0}});
        rig.vars().buildType = c.kind;
        const size_t before = rig.game.log.texts(engine::LogLevel::Error).size();
        draw(rig, {0, 0}, {2, 0});
        draw(rig, {0, 0}, {0, 2});
        EXPECT_TRUE(rig.placed().empty());
        EXPECT_EQ(rig.countTagged(c.kind), 0);
        EXPECT_EQ(rig.shown("Rail"), "3");
        EXPECT_EQ(rig.shown("Prop"), "2");
        const auto errors = rig.game.log.texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_NE(errors.back().find(c.named), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find(c.why), std::string::npos) << errors.back();
    }
}

TEST(PlacingTest, TheFreeEndStopsWhereTheLineLeavesTheSquareOfMaxLength) {
    struct Case {
        const char* kind;  // rails reach 4 along each axis, ropes 6
        Vec2 pivot;
        Vec2 press;  // pressed at the screen centre: an exact world point
        Vec2 finger;
        Vec2 start, end;
        float angle;
    };
    const Case cases[] = {
        {"Rail", {0, 0}, {0, 0}, {10, 10}, {0, 0}, {4, 4}, 45},
        {"Rail", {0, 0}, {0, 0}, {-10, 2}, {0, 0}, {-4, 1}, 165.96376f},  // (−4, 0.8) on the grid
        {"Rail", {0, 0}, {0, 0}, {1, -10}, {0, 0}, {0, -4}, -90},         // the right side misses
        {"Rail", {0, 0}, {0, 0}, {10, 0}, {0, 0}, {4, 0}, 0},
        {"Rail", {0, 0}, {0, 0}, {3, -3}, {0, 0}, {3, -3}, -45},  // inside the square
        {"Rope", {0, 0}, {0, 0}, {10, 10}, {0, 0}, {6, 6}, 45},
        // Measured from the press, 0.5 from a pivot whose grid point lies the other way: the
        // end stays within 4 of the press and so goes 5 from the start.
        {"Rail", {2.5f, 0}, {3, 0}, {7, 0}, {2, 0}, {7, 0}, 0},
    };
    for (const Case& c : cases) {
        EditorRig rig({c.pivot});
        rig.vars().buildType = c.kind;
        rig.camera().setPosition({c.press.x, c.press.y, -10});
        rig.input.press({640, 360}).moveTo(rig.px(c.finger), 2).release();
        rig.play();
        const std::string what = std::string(c.kind) + " to " + std::to_string(c.finger.x) + ", " +
                                 std::to_string(c.finger.y);
        ASSERT_EQ(rig.placed().size(), 1u) << what;
        const Construction& e = *rig.placed()[0];
        EXPECT_EQ(e.beginPivotPos, c.start) << what;
        EXPECT_EQ(e.endPivotPos, c.end) << what;
        EXPECT_NEAR(zAngle(e), c.angle, 1e-3f) << what;
        const float length = (c.end - c.start).length();
        EXPECT_NEAR(e.length, std::string(c.kind) == "Rope" ? length : length * 100, 1e-3f) << what;
    }
}

TEST(PlacingTest, ElementsOfNoLengthAndDuplicatesAreDiscarded) {
    struct Case {
        const char* what;
        bool placeFirst;  // a rail from (0, 0) to (2, 0) is placed first
        Vec2 from;
        Vec2 via;
        Vec2 to;
    };
    const Case cases[] = {
        {"released on its pivot", false, {0.1f, 0}, {0.1f, 0}, {0.1f, 0}},
        {"dragged away and back onto its pivot", false, {0, 0}, {3, 1}, {0.2f, 0.1f}},
        {"the same two points as a placed rail", true, {0, 0}, {1, 1}, {2, 0}},
        {"the same two points the other way", true, {2, 0}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        EditorRig rig({{0, 0}});
        if (c.placeFirst) {
            draw(rig, {0, 0}, {2, 0});
        }
        const int placed = c.placeFirst ? 1 : 0;
        rig.input.press(rig.px(c.from)).moveTo(rig.px(c.via)).moveTo(rig.px(c.to)).release();
        rig.play();
        EXPECT_EQ(rig.countTagged("Rail"), placed) << c.what << ": destroyed at once";
        rig.game.frame();
        EXPECT_EQ(rig.game.world().findAllWithTag("Rail").size(), size_t(placed)) << c.what;
        EXPECT_EQ(rig.pool().constructionsCount, placed) << c.what;
        EXPECT_EQ(rig.level().rails, 3 - placed) << c.what << ": allowance unchanged";
    }
}

TEST(PlacingTest, ASecondFingerFreezesTheElementUntilEveryFingerHasLifted) {
    EditorRig rig({{0, 0}});
    rig.input.press(rig.px({0, 0})).moveTo(rig.px({2, 0}), 2);
    rig.play();
    rig.input.land(1, {100, 100});
    rig.input.land(2, {300, 100});
    rig.game.frame();
    // The pointer moves on and the fingers spread: neither drags nor zooms.
    rig.input.moveTo(rig.px({3, 1}), 2);
    rig.input.move(2, {700, 100});
    rig.play();
    rig.input.lift(2);
    rig.input.wait(1).moveTo(rig.px({-1, 3}), 2);
    rig.play();
    EXPECT_EQ(rig.zoomFactor(), 1);
    EXPECT_EQ(rig.camera().position(), (Vec3{0, 0, -10}));
    rig.input.release();
    rig.play();
    rig.input.lift(1);
    rig.game.frame();
    ASSERT_EQ(rig.placed().size(), 1u);
    EXPECT_EQ(rig.placed()[0]->endPivotPos, (Vec2{2, 0})) << "the end of its last drag step";
    EXPECT_NEAR(rig.placed()[0]->length, 200, 1e-3f);
}

TEST(PlacingTest, ATapInRemovalModeRemovesTheElementAndReturnsItsAllowance) {
    EditorRig rig({{0, 0}});
    draw(rig, {0, 0}, {2, 0});
    rig.vars().buildType = "Prop";
    draw(rig, {0, 0}, {0, 2});
    ASSERT_EQ(rig.placed().size(), 2u);
    engine::ObjectRef rail = rig.pool().constructions[0];

    rig.vars().buildType = "Remove";
    rig.input.press(rig.px({1, 0})).release();
    rig.play();
    EXPECT_FALSE(rail) << "destroyed";
    EXPECT_EQ(rig.level().rails, 3);
    EXPECT_EQ(rig.shown("Rail"), "3");
    EXPECT_FALSE(rig.pool().constructions[0]) << "the entry is emptied";
    EXPECT_EQ(rig.pool().constructionsCount, 2) << "and its key kept";

    // A tap that lands and lifts within one frame removes too.
    rig.input.tap(rig.px({0, 1}));
    rig.play();
    EXPECT_EQ(rig.level().props, 2);
    EXPECT_EQ(rig.shown("Prop"), "2");
    EXPECT_TRUE(rig.placed().empty());

    // The returned allowance can be spent again at once; keys go on from 2.
    rig.vars().buildType = "Rail";
    draw(rig, {0, 0}, {2, 0});
    EXPECT_EQ(rig.level().rails, 2);
    ASSERT_EQ(rig.pool().constructionsCount, 3);
    EXPECT_TRUE(rig.pool().constructions[2]);
}

TEST(PlacingTest, RemovalNeedsBuildModeAStillCameraAndNoControl) {
    struct Case {
        const char* what;
        bool run;
        Vec2 press;
        Vec2 release;
    };
    // The control covers the level's (2.5 … 3.5, 1.5 … 2.5); the second rail runs up
    // x = 3 from its big pivot at (3, 1), whose trigger circle reaches to y = 1.3.
    const Case cases[] = {
        {"run mode", true, {1, 0}, {1, 0}},
        {"the drag moved the camera", false, {1, 0}, {1.5f, 0}},
        {"released over a control", false, {3, 1.45f}, {3, 1.53f}},
    };
    for (const Case& c : cases) {
        EditorRig rig({{0, 0}, {3, 1}});
        draw(rig, {0, 0}, {2, 0});
        draw(rig, {3, 1}, {3, 4});
        ASSERT_EQ(rig.placed().size(), 2u) << c.what;
        rig.vars().buildType = "Remove";
        rig.vars().levelStart = c.run;
        rig.input.press(rig.px(c.press)).moveTo(rig.px(c.release), 2).release();
        rig.play();
        EXPECT_EQ(rig.placed().size(), 2u) << c.what;
        EXPECT_EQ(rig.level().rails, 1) << c.what;
    }
}

TEST(PlacingTest, ATapOnAnElementWhereItLiesOnABigPivotRemovesTheElement) {
    // The big pivot's collider answers the point query too, and may answer first.
    for (const Vec2 at : {Vec2{0.15f, 0}, Vec2{0, 0}, Vec2{1.85f, 0.05f}}) {
        EditorRig rig({{0, 0}, {2, 0}});
        draw(rig, {0, 0}, {2, 0});
        ASSERT_EQ(rig.placed().size(), 1u);
        rig.vars().buildType = "Remove";
        rig.input.tap(rig.px(at));
        rig.play();
        EXPECT_TRUE(rig.placed().empty()) << at.x;
        EXPECT_EQ(rig.level().rails, 3) << at.x;
        EXPECT_EQ(rig.countTagged("BigPivot"), 2) << "the big pivots stay";
    }
}

TEST(PlacingTest, AReleaseAndANewPressInOneFrameCompleteTheOldElementFirst) {
    // Finger 1 draws; in one frame it lifts and finger 2 lands, which takes the pointer.
    for (const bool newOnPivot : {true, false}) {
        EditorRig rig({{0, 0}});
        rig.input.land(1, rig.px({0, 0}));
        rig.game.frame();
        rig.input.move(1, rig.px({1, 0}));
        rig.game.frame();
        rig.input.move(1, rig.px({2, 0}));
        rig.game.frame();
        rig.input.lift(1);
        rig.input.land(2, rig.px(newOnPivot ? Vec2{2, 0} : Vec2{5, 5}));
        rig.game.frame();
        rig.input.move(2, rig.px(newOnPivot ? Vec2{2, 2} : Vec2{5, 6}));
        rig.game.frames(2);
        rig.input.lift(2);
        rig.game.frames(2);

        const size_t want = newOnPivot ? 2 : 1;
        ASSERT_EQ(rig.placed().size(), want) << newOnPivot;
        EXPECT_EQ(rig.placed()[0]->endPivotPos, (Vec2{2, 0}));
        EXPECT_EQ(rig.countTagged("Rail"), static_cast<int>(want)) << "no element left unbuilt";
        EXPECT_EQ(rig.level().rails, 3 - static_cast<int>(want));
        // Every one of them can be removed again.
        rig.vars().buildType = "Remove";
        for (Construction* c : rig.placed()) {
            const Vec2 mid = (c->beginPivotPos + c->endPivotPos) * 0.5f;
            rig.input.tap(rig.px(mid));
            rig.play();
        }
        EXPECT_EQ(rig.countTagged("Rail"), 0) << newOnPivot;
        EXPECT_EQ(rig.level().rails, 3);
    }
}

TEST(PlacingTest, AKindAddedAsARowIsDrawnUndoneAndRedoneByTheEditorLikeTheOthers) {
    // A rigid cable on the rail's template, with an allowance of its own.
    auto table = KindTable::parse(testing_support::kindTableWith(R"(,
      {"name": "Cable", "template": "Prefabs/Constructions/Rail", "button": "4_Cable button",
       "allowance": "cables"})"),
                                  "the test's kinds");
    ASSERT_TRUE(table) << table.error().message;
    const KindTable::Override inUse(std::move(*table));
    EditorRig rig({{0, 0}});
    const ElementKind cable = parseElementKind("Cable").value();
    Bridge& bridge = rig.pool().bridge();
    bridge.setAllowance(cable, 1);
    rig.vars().buildType = "Cable";

    draw(rig, {0, 0}, {3, 0});
    draw(rig, {0, 0}, {0, 3});
    ASSERT_EQ(rig.placed().size(), 1u) << "one allowed";
    const Construction& c = *rig.placed()[0];
    EXPECT_TRUE(c.gameObject().compareTag("Cable"));
    EXPECT_FALSE(c.ropeLike());
    EXPECT_EQ(c.endPivotPos, (Vec2{3, 0}));
    EXPECT_EQ(bridge.allowance(cable), 0);
    EXPECT_EQ(rig.level().rails, 3) << "a cable spends no rail";
    EXPECT_NE(rig.game.store.getString("Design1").find("\"Cable\""), std::string::npos);

    rig.editor().Undo();
    rig.game.frame();
    EXPECT_TRUE(rig.placed().empty());
    EXPECT_EQ(bridge.allowance(cable), 1);
    EXPECT_FALSE(rig.game.store.hasKey("Design1"));
    rig.editor().Redo();
    rig.game.frame();
    ASSERT_EQ(rig.placed().size(), 1u);
    EXPECT_TRUE(rig.placed()[0]->gameObject().compareTag("Cable"));
    EXPECT_EQ(bridge.allowance(cable), 0);
}
