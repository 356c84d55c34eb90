// The pool's dense keys and its duplicate test.

#include "constructions/pool.h"

#include <gtest/gtest.h>

#include "constructions/bridge_kit.h"

using engine::Vec2;
using testing_support::BridgeKit;
using testing_support::TestGame;

namespace {

class PoolTest : public ::testing::Test {
  protected:
    // Runs after both members are built, so here, unlike in the other element tests, the kit
    // exists before the level is loaded.
    void SetUp() override { ASSERT_TRUE(game.load(testing_support::levelScene({}), "Level1")); }
    // Must stay above kit: members are built in the order they are declared, and kit takes game in
    // its initialiser.
    TestGame game;
    BridgeKit kit{game};
};

}  // namespace

TEST_F(PoolTest, KeysStayDenseWhenAnElementIsRemoved) {
    Pool& pool = kit.pool();
    Construction* a = kit.draw("Rail", {0, 0}, {1, 0});
    Construction* b = kit.draw("Rail", {1, 0}, {2, 0});
    Construction* c = kit.draw("Rail", {2, 0}, {3, 0});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.constructionsCount, 3);
    // Taken while b is at hand, so the lookup below can ask for an object whose entry is already
    // empty.
    engine::GameObject& removed = b->gameObject();
    // The editor empties the entry itself, then destroys the element.
    pool.constructions[1] = {};
    game.world().destroy(removed);
    EXPECT_EQ(pool.findConstructionIndex(removed), -1);
    // Elements behind the gap are not moved down: c keeps key 2. The count is therefore the next
    // key to hand out, not the number of elements left.
    EXPECT_EQ(pool.findConstructionIndex(c->gameObject()), 2);
    EXPECT_EQ(pool.constructionsCount, 3);
    game.frame();
    Construction* d = kit.draw("Prop", {5, 0}, {6, 0});
    // The new prop gets key 3; the empty key 1 is not used again.
    EXPECT_EQ(pool.findConstructionIndex(d->gameObject()), 3);
    EXPECT_EQ(pool.constructionsCount, 4);
    EXPECT_EQ(pool.cO.size(), 4u) << "cO keeps a key for every element ever added";
    EXPECT_FALSE(pool.constructions[1]);

    pool.removeConstruction(c->gameObject());
    EXPECT_FALSE(pool.constructions[2]);
    EXPECT_EQ(pool.constructionsCount, 4);
    pool.removeConstruction(c->gameObject());  // not in the pool any more: nothing happens
    EXPECT_EQ(pool.constructionsCount, 4);
}

TEST_F(PoolTest, DuplicatesJoinTheSameTwoPointsInEitherDirection) {
    Pool& pool = kit.pool();
    // Stretched but not placed, so the pool is still empty when it is asked.
    Construction* probe = kit.stretch("Rail", {0, 0}, {2, 0});
    EXPECT_FALSE(pool.isDuplicateConstruction(probe->gameObject())) << "empty pool";
    kit.draw("Rail", {2, 0}, {0, 0});
    Construction* removedLater = kit.draw("Rail", {5, 5}, {6, 5});
    pool.constructions[1] = {};
    game.world().destroy(removedLater->gameObject());

    // Each candidate is checked against the rail from (2, 0) to (0, 0) at key 0. Kind and
    // direction do not matter, but both ends must match. Key 1 was emptied, so its old points (5,
    // 5) and (6, 5) are free again.
    struct Case {
        const char* what;
        const char* kind;
        Vec2 from, to;
        bool duplicate;
    };
    const Case cases[] = {
        {"a rope the other way", "Rope", {0, 0}, {2, 0}, true},
        {"a rail the same way as the placed one", "Rail", {2, 0}, {0, 0}, true},
        {"1e-6 apart counts as equal", "Rail", {1e-6f, 0}, {2, 0}, true},
        {"1e-4 apart does not", "Rail", {1e-4f, 0}, {2, 0}, false},
        {"sharing one end only", "Rail", {0, 0}, {2, 1}, false},
        {"the removed element's points", "Rail", {5, 5}, {6, 5}, false},
    };
    for (const Case& c : cases) {
        // Only stretched, never added, so one case cannot become a duplicate for the next.
        Construction* e = kit.stretch(c.kind, c.from, c.to);
        EXPECT_EQ(pool.isDuplicateConstruction(e->gameObject()), c.duplicate) << c.what;
        game.world().destroy(e->gameObject());
    }
}
