// In a sanitizer build a report ends the process with the sanitizer's own exit code, never the
// 1 that `play` uses for a run that did not complete.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "app/sanitizer_options.h"

#ifdef QM_SANITIZE_BUILD

TEST(SanitizerExitTest, AReportExitsWithItsOwnCodeNotOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            volatile int* p = new int[2];
            p[2] = 1;
            delete[] p;
            std::exit(0);
        },
        testing::ExitedWithCode(QM_ASAN_EXIT_CODE), "heap-buffer-overflow");
    EXPECT_EXIT(
        {
            volatile int big = INT_MAX;
            volatile int sum = big + 1;
            std::exit(sum == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(QM_UBSAN_EXIT_CODE), "signed integer overflow");
}

#endif
