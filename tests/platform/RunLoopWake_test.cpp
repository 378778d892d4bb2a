#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// What a host waiting on something other than the loop needs: a call when a
// worker posts, and when the next timer is due.
TEST(RunLoopWake, WorkerPostsReachTheObserverAndTimersTellWhenTheyAreDue) {
    auto clock = core::ManualClock::install();
    auto& loop = core::RunLoop::main();
    loop.runOnce();
    EXPECT_EQ(loop.nextFireTime(), -1);
    auto late = loop.after(2, [] {});
    auto tracking = loop.after(
        0.5, [] {}, core::RunLoopMode::Tracking);
    auto soon = loop.after(1, [] {});
    // The tracking-mode timer does not fire in the default mode.
    EXPECT_DOUBLE_EQ(loop.nextFireTime(), clock->now() + 1);

    std::atomic<int> wakes{0};
    loop.setPostObserver([&wakes] { ++wakes; });
    bool ran = false;
    std::thread([&] { loop.post([&ran] { ran = true; }); }).join();
    EXPECT_EQ(wakes, 1);
    loop.runOnce();
    EXPECT_TRUE(ran);

    loop.setPostObserver(nullptr);
    loop.post([] {});
    EXPECT_EQ(wakes, 1);
    loop.runOnce();
    for (const auto& t : {late, tracking, soon})
        t->invalidate();
}

} // namespace
