#include "shell/Throttle.h"

#include <gtest/gtest.h>

namespace {

TEST(Throttle, RunsOnlyWhenAskedAndNotMoreOftenThanItsInterval) {
    Throttle t(0.1);
    EXPECT_FALSE(t.take(0));
    EXPECT_EQ(t.secondsToNext(0), -1);

    t.request();
    EXPECT_EQ(t.secondsToNext(5), 0);
    EXPECT_TRUE(t.take(5));
    EXPECT_FALSE(t.take(5)) << "one request, one run";

    // Requests within the interval merge into one run at its end.
    t.request();
    t.request();
    EXPECT_NEAR(t.secondsToNext(5.04), 0.06, 1e-9);
    EXPECT_FALSE(t.take(5.04));
    EXPECT_TRUE(t.take(5.1));
    EXPECT_FALSE(t.pending());
    EXPECT_EQ(t.lastRun(), 5.1);
}

} // namespace
