// Where a press snaps the start of a new element: big pivots before element ends, array and
// key order, the inclusive radius of 0.5, and the grid point of the pivot found.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_scene.h"

using editor_testing::EditorRig;
using engine::Vec2;
using engine::Vec3;

namespace {

// A rail drawn before the press under test. Both ends sit on whole grid points, so the rail's
// pivots lie exactly where the case says.
struct Segment {
    Vec2 from, to;
};

}  // namespace

// At most two rails are drawn per case. The allowance is three, so one is left for the press
// itself; a third segment would leave none and fail the construction check.
TEST(SnappingTest, TheFirstPivotInRangeGivesItsGridPoint) {
    struct Case {
        const char* what;
        std::vector<Vec2> bigPivots;
        std::vector<Segment> placed;  // drawn in order, so keys 0, 1, …
        Vec2 press;                   // pressed at the screen centre: an exact world point
        std::optional<Vec2> start;    // none: no pivot in range
        bool pivotsAway = false;      // the big pivots move far off after the drawing
    };
    // Most presses at (0.5, 0) lie exactly 0.5 from both (0, 0) and (1, 0), so distance cannot
    // decide and the search order must. Mirrored cases swap the two points to rule out a
    // preference for one side. In the nearest case, 0.9 is 0.4 away and 0.4 only 0.1, yet 0.9 wins
    // and rounds to 1.
    const Case cases[] = {
        {"a big pivot before an element end",
         {{0, 0}, {1, 2}},
         {{{1, 2}, {1, 0}}},
         {0.5f, 0},
         Vec2{0, 0}},
        {"the other way round", {{1, 0}, {0, -2}}, {{{0, -2}, {0, 0}}}, {0.5f, 0}, Vec2{1, 0}},
        {"big pivots in array order", {{1, 0}, {0, 0}}, {}, {0.5f, 0}, Vec2{1, 0}},
        {"the first in range, not the nearest", {{0.9f, 0}, {0.4f, 0}}, {}, {0.5f, 0}, Vec2{1, 0}},
        {"elements by key",
         {{1, 2}, {0, -2}},
         {{{1, 2}, {1, 0}}, {{0, -2}, {0, 0}}},
         {0.5f, 0},
         Vec2{1, 0}},
        {"an element's begin before its end",
         {{0, 0}},
         {{{0, 0}, {1, 0}}},
         {0.5f, 0},
         Vec2{0, 0},
         true},
        {"the same the other way", {{1, 0}}, {{{1, 0}, {0, 0}}}, {0.5f, 0}, Vec2{1, 0}, true},
        {"big pivots are where they are now", {{0, 0}}, {}, {0, 0}, std::nullopt, true},
        {"exactly 0.5 away is in range", {{0, 0.5f}}, {}, {0, 0}, Vec2{0, 0}},
        {"just beyond 0.5 is not", {{0, 0.50001f}}, {}, {0, 0}, std::nullopt},
        {"the pivot's grid point, not its position", {{2.3f, 4.7f}}, {}, {2.5f, 4.5f}, Vec2{2, 5}},
        {"nothing near", {{0, 0}}, {}, {2, 2}, std::nullopt},
    };
    for (const Case& c : cases) {
        EditorRig rig(c.bigPivots);
        for (const Segment& s : c.placed) {
            rig.input.press(rig.px(s.from)).moveTo(rig.px(s.to), 2).release();
            rig.play();
        }
        // Stops here if a rail was not placed, since its ends could then not compete for the
        // press.
        ASSERT_EQ(rig.placed().size(), c.placed.size()) << c.what;
        // With the big pivots gone, only element ends remain in range; otherwise the big pivot
        // under the rail's begin would win and hide their order.
        for (size_t i = 0; c.pivotsAway && i < c.bigPivots.size(); ++i) {
            rig.game.find("Big pivot " + std::to_string(i))->setPosition({40, 40, 0});
        }
        rig.camera().setPosition({c.press.x, c.press.y, -10});
        // Held, not released, while checking: the element under construction and the pivot found
        // last only as long as the gesture.
        rig.input.press({640, 360});
        rig.play();
        const TouchActions& ed = rig.editor();
        if (c.start) {
            EXPECT_EQ(ed.touchPivotPos, (Vec3{c.start->x, c.start->y, 0})) << c.what;
            ASSERT_TRUE(ed.construction) << c.what;
            EXPECT_EQ(ed.construction->position(), (Vec3{c.start->x, c.start->y, 0})) << c.what;
        } else {
            EXPECT_TRUE(ed.touchPivotPos == TouchActions::kNoPivot) << c.what;
            EXPECT_FALSE(ed.construction) << c.what;
        }
        rig.input.release();
        rig.play();
    }
}

TEST(SnappingTest, ARemovedElementsEndsAreNoLongerPivots) {
    EditorRig rig({{0, 0}});
    rig.input.press(rig.px({0, 0})).moveTo(rig.px({3, 0}), 2).release();
    rig.play();
    rig.vars().buildType = "Remove";
    // The middle of the rail, 1.5 from either end.
    rig.input.press(rig.px({1.5f, 0})).release();
    rig.play();
    ASSERT_TRUE(rig.placed().empty());

    // Drawing must be possible again, or the missing element below would prove nothing.
    rig.vars().buildType = "Rail";
    // Only 0.2 from the removed rail's end but about 3 from the big pivot, so only a leftover end
    // could catch this press.
    rig.input.press(rig.px({3, 0.2f}));
    rig.play();
    EXPECT_TRUE(rig.editor().touchPivotPos == TouchActions::kNoPivot);
    EXPECT_FALSE(rig.editor().construction);
    rig.input.release();
    rig.play();
}
