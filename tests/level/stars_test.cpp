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

TEST(StarsTest, ThePanelSaysWhatWasUsedAgainstThreeStarsAndWhatTheNextStarNeeds) {
    struct Case {
        int used, allowance, par;
        const char* text;
    };
    const Case cases[] = {
        {3, 5, 3, "3 used · 3 for ★★★"},
        {2, 5, 3, "2 used · 3 for ★★★"},
        {4, 8, 3, "4 used · 3 for ★★★ · 1 fewer for ★★★"},
        {7, 8, 3, "7 used · 3 for ★★★ · 2 fewer for ★★"},
        // The whole allowance spent, as on the level that gave one star without a word.
        {6, 6, 3, "6 used · 3 for ★★★ · 2 fewer for ★★"},
        // Without a par, half the allowance earns three.
        {6, 8, 0, "6 used · 4 for ★★★ · 2 fewer for ★★★"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starsText(c.used, c.allowance, c.par, kStarsUsedEnglish, kStarsNextEnglish),
                  c.text)
            << c.used << " of " << c.allowance << ", par " << c.par;
    }
    // Another language's order of the numbers.
    EXPECT_EQ(starsText(4, 8, 3, "Использовано: {0} · для ★★★: {1}", "на {0} меньше для {1}"),
              "Использовано: 4 · для ★★★: 3 · на 1 меньше для ★★★");
}

TEST(StarsTest, TheNumbersThePanelGivesAreTheOnesThatEarnTheStars) {
    for (int allowance = 1; allowance <= 12; ++allowance) {
        for (int par = 0; par <= allowance; ++par) {
            for (int stars = 2; stars <= 3; ++stars) {
                const int most = mostFor(stars, allowance, par);
                const auto at = [&](int used) { return starsFor(used, allowance, par); };
                if (most >= 1) {
                    EXPECT_GE(at(most), stars) << allowance << " allowed, par " << par;
                }
                if (most + 1 <= allowance) {
                    EXPECT_LT(at(most + 1), stars) << allowance << " allowed, par " << par;
                }
            }
        }
    }
}
