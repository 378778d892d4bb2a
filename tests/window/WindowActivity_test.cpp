#include "shell/WindowActivity.h"
#include "tests/window/WindowReport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using windowtest::WindowReport;

// What the host counts reads back whole from its line: frames that sent
// something, their pixels, wake-ups, ended touches and the last one's hold.
TEST(WindowActivity, CountsWhatTheWindowDidAndReadsBackFromItsLine) {
    WindowActivity activity(100);
    activity.wokeUp();
    activity.drew({});
    activity.drew({{0, 0, 640, 40}});
    activity.drew({{0, 0, 10, 10}, {20, 20, 30, 40}});
    activity.wokeUp();
    activity.touchUp(101); // no touch down yet: nothing ended
    activity.touchDown(102);
    activity.touchUp(105.25);
    activity.touchDown(106);

    auto r = WindowReport::parse(activity.line(110.5));
    ASSERT_TRUE(r) << activity.line(110.5);
    EXPECT_EQ(r->frames, 2);
    EXPECT_EQ(r->pixels, 640 * 40 + 100 + 200);
    EXPECT_EQ(r->wakeUps, 2);
    EXPECT_EQ(r->touches, 1) << "the touch still down has not ended";
    EXPECT_DOUBLE_EQ(r->seconds, 10.5);
    EXPECT_DOUBLE_EQ(r->held, 3.25);

    EXPECT_FALSE(WindowReport::parse(activity.line(110.5) + " and more"));
    EXPECT_FALSE(WindowReport::parse("window: 2 frames"));
}

TEST(WindowActivity, SIGUSR1AsksForOneReport) {
    WindowActivity::listenForRequests();
    EXPECT_FALSE(WindowActivity::requested());
    std::raise(SIGUSR1);
    std::raise(SIGUSR1);
    EXPECT_TRUE(WindowActivity::requested());
    EXPECT_FALSE(WindowActivity::requested());
}

} // namespace
