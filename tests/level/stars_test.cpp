// Stars for a completion: the thresholds, and the best kept per level.

#include <gtest/gtest.h>

#include "level/stars.h"
#include "platform/store/memory_store.h"

TEST(StarsTest, TheThresholdsFollowTheShareOfTheAllowanceUsed) {
    struct Case {
        int used, allowance, par, stars;
    };
    const Case cases[] = {
        // Against the level's par: within it 3, up to half the spare allowance 2, more 1.
        {1, 3, 1, 3},
        {2, 3, 1, 2},
        {3, 3, 1, 1},
        {5, 5, 5, 3},  // a level that needs every element it allows
        {4, 5, 5, 3},  // fewer than the par still earns the most
        {7, 9, 6, 2},
        {8, 9, 6, 1},
        {6, 10, 4, 2},
        {7, 10, 4, 2},
        {8, 10, 4, 1},
        // Without a par, the share of the whole allowance: up to 1/2, up to 3/4, more.
        {2, 4, 0, 3},
        {3, 4, 0, 2},
        {4, 4, 0, 1},
        {3, 8, 0, 3},
        {6, 8, 0, 2},
        {7, 8, 0, 1},
        // A par above the allowance is no par.
        {4, 4, 9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starsFor(c.used, c.allowance, c.par), c.stars)
            << c.used << " of " << c.allowance << ", par " << c.par;
    }
}

TEST(StarsTest, AStoredBestOutsideOneToThreeCountsAsNone) {
    engine::MemorySettingsStore store;
    EXPECT_EQ(storedStars(store, 4), 0);
    for (auto [value, read] : {std::pair{1, 1}, {3, 3}, {0, 0}, {4, 0}, {-2, 0}}) {
        store.setInt(starsKey(4), value);
        EXPECT_EQ(storedStars(store, 4), read) << value;
    }
    store.setString(starsKey(4), "three");
    EXPECT_EQ(storedStars(store, 4), 0);
    EXPECT_EQ(starsKey(12), "Stars12");
}
