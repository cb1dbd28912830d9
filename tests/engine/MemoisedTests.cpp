#include "engine/Memoised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (Memoised, worksOutAgainOnlyWhenAnArgumentChanges)
{
    Memoised<float, float, int> memo;
    int calls = 0;
    auto function = [&calls] (float x, int n) { ++calls; return x * (float) n; };

    struct Step { float x; int n; float result; int calls; };
    const Step steps[] { { 2.0f, 3, 6.0f, 1 }, { 2.0f, 3, 6.0f, 1 }, { 2.5f, 3, 7.5f, 2 },
                         { 2.5f, 4, 10.0f, 3 }, { 2.5f, 4, 10.0f, 3 }, { 2.0f, 3, 6.0f, 4 } };

    for (const auto& step : steps)
    {
        EXPECT_EQ (memo (function, step.x, step.n), step.result);
        EXPECT_EQ (calls, step.calls);
    }

    // NaN never equals itself, so it never returns a stale result.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (memo (function, nan, 1)));
    EXPECT_TRUE (std::isnan (memo (function, nan, 1)));
    EXPECT_EQ (calls, 6);
}
