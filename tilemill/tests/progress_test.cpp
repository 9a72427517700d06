/*
 * Checks how progress within one step becomes a percentage of the whole job, and how that is
 * printed. Labels and percentages end in a carriage return, so each print overwrites the one
 * before.
 */
#include "tilemill/console.h"

#include <gtest/gtest.h>

TEST(ProgressLine, PercentWithAndWithoutWeights)
{
    ProgressLine p;
    progress_set_weights(p, 2, nullptr);
    EXPECT_EQ(progress_percent(p, 50, 100), 25);
    // Zero advances by one step; 1 goes back to the first step and 2, further down, to the second.
    progress_next_step(p, 0);
    EXPECT_EQ(progress_percent(p, 50, 100), 75);
    progress_next_step(p, 1);
    EXPECT_EQ(progress_percent(p, 0, 100), 0);

    const int weights[] = {1, 3};
    progress_set_weights(p, 2, weights);
    // Half of weight 1 out of 4 is 12.5, cut to 12. One third of weight 3 after it makes (1 + 1) /
    // 4 = 50.
    EXPECT_EQ(progress_percent(p, 1, 2), 12);
    progress_next_step(p, 2);
    EXPECT_EQ(progress_percent(p, 1, 3), 50);
}

TEST(ProgressLine, PrintsOnlyChangesAndShortensLongLabels)
{
    bool quiet = false;
    ProgressLine p;
    // Held by pointer, so switching quiet on later silences the last update.
    p.quiet = &quiet;
    progress_set_label(p, "   level 1 -");
    testing::internal::CaptureStdout();
    progress_update(p, 1, 100);
    progress_update(p, 1, 100);
    progress_update(p, 10, 100);
    // Of 80 characters, the first and last 30 remain, joined by three dots.
    progress_set_label(p, std::string(40, 'a') + std::string(40, 'b'));
    progress_update(p, 100, 100);
    quiet = true;
    progress_update(p, 50, 100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "   level 1 - 1%    \r   level 1 - 10%    \r" +
                                                          std::string(30, 'a') + "..." + std::string(30, 'b') +
                                                          " 100%    \r");
}
