/*
 * Tests the main run loop under a ManualClock: timers, delayed and posted tasks fire in clock
 * order and by mode, a serial queue keeps order and its group notifies on the main queue, queue
 * delays wait on the loop's clock, and notifications posted from other threads reach main-queue
 * observers in registration order. Two clock tests cover local time parts and HeldTime.
 */
#include "platform/core/BackgroundWork.h"
#include "platform/core/Clock.h"
#include "platform/core/Group.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace core;

class RunLoopTest : public testsupport::FreshProcessTest {
  protected:
    // A ManualClock is installed before each test, so loop time moves only where a test advances
    // it.
    void SetUp() override { clock = ManualClock::install(); }
    std::shared_ptr<ManualClock> clock;
    RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, TimersAndDelaysFireInClockOrder) {
    std::vector<std::string> order;
    loop.after(2.0, [&] { order.push_back("b@" + std::to_string(int(clock->now()))); });
    loop.after(1.0, [&] { order.push_back("a@" + std::to_string(int(clock->now()))); });
    auto tick = Timer::scheduled(1.5, true, [&](Timer&) { order.push_back("t"); });
    loop.post([&] { order.push_back("posted"); });

    loop.advance(0.5);
    // The post runs on the first turn with nothing due; the first timer is at 1.0, past 0.5.
    EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
    loop.advance(3.0); // to 3.5: a@1, t@1.5, b@2, t@3.0
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "a@1", "t", "b@2", "t"}));
    EXPECT_DOUBLE_EQ(clock->now(), 3.5);

    tick->invalidate();
    loop.advance(10);
    EXPECT_EQ(order.size(), 5u);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(RunLoopTest, DefaultModeTimersWaitWhileTracking) {
    int defaults = 0, commons = 0;
    Timer::scheduled(1, true, [&](Timer&) { ++defaults; });
    Timer::scheduled(
        1, true, [&](Timer&) { ++commons; }, RunLoopMode::Common);
    // In Tracking mode only the Common timer runs, firing at 1, 2 and 3; the Default one waits.
    loop.setMode(RunLoopMode::Tracking);
    loop.advance(3);
    EXPECT_EQ(defaults, 0);
    EXPECT_EQ(commons, 3);
    loop.setMode(RunLoopMode::Default);
    loop.runOnce(); // the overdue timer fires once, missed periods are skipped
    EXPECT_EQ(defaults, 1);
}

TEST_F(RunLoopTest, OneShotTimerFiresOnceAndManualFireKeepsRepeatingSchedule) {
    int once = 0, rep = 0;
    auto t1 = Timer::scheduled(1, false, [&](Timer&) { ++once; });
    auto t2 = Timer::scheduled(1, true, [&](Timer&) { ++rep; });
    // A manual fire runs the block without moving the schedule: rep is 1 here and advance(5) adds
    // five periodic fires, making 6.
    t2->fire();
    EXPECT_EQ(rep, 1);
    loop.advance(5);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(t1->isValid());
    EXPECT_EQ(rep, 6);
}

TEST_F(RunLoopTest, SerialQueueKeepsOrderAndGroupNotifies) {
    auto queue = Queue::serial("test.serial");
    auto group = Group::create();
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i)
        group->async(queue, [&seen, i] { seen.push_back(i); });
    bool notified = false;
    group->notify(Queue::main(), [&] { notified = true; });
    // The group's notify block is posted to the main queue, so it runs only while runUntil turns
    // the loop here; the second argument bounds the wait.
    ASSERT_TRUE(loop.runUntil([&] { return notified; }, 60));
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);

    int value = 0;
    queue->sync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST_F(RunLoopTest, QueueAfterUsesTheClock) {
    // Waiting for idle first keeps leftover work from earlier tests out of the pending count
    // checked below.
    ASSERT_TRUE(BackgroundWork::waitUntilIdle(60));
    std::atomic<bool> ran{false};
    auto queue = Queue::global(Queue::Priority::High);
    queue->after(2, [&] { ran = true; });
    loop.advance(1.9);
    // Not yet handed to the queue: no worker has it, none ran it.
    EXPECT_EQ(BackgroundWork::pending(), 0u);
    EXPECT_FALSE(ran);
    // This step crosses the two-second mark, so the task is handed to a worker and waitUntilIdle
    // lets it finish.
    loop.advance(0.2);
    EXPECT_TRUE(BackgroundWork::waitUntilIdle(60));
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, NotificationFromWorkerArrivesOnMainQueueInRegistrationOrder) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> got;
    std::thread::id deliveredOn;
    auto a = center.addObserver("ping", Queue::main(), [&](const Notification& n) {
        got.push_back("a:" + n.userInfo.value("k", std::string()));
        deliveredOn = std::this_thread::get_id();
    });
    auto b = center.addObserver("ping", Queue::main(), [&](const Notification&) { got.push_back("b"); });
    auto other = center.addObserver("pong", Queue::main(), [&](const Notification&) { got.push_back("x"); });

    // The post comes from a detached thread, yet both blocks must run on this thread, through the
    // main queue that runUntil turns.
    Thread::detach([] { NotificationCenter::defaultCenter().post("ping", {{"k", "v"}}); });
    ASSERT_TRUE(loop.runUntil([&] { return got.size() == 2; }, 60));
    EXPECT_EQ(got, (std::vector<std::string>{"a:v", "b"}));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());

    // With a removed, the next ping reaches only b, so exactly one "b" is added.
    center.removeObserver(a);
    center.post("ping");
    loop.runOnce();
    EXPECT_EQ(got.back(), "b");
    EXPECT_EQ(got.size(), 3u);
    center.removeObserver(b);
    center.removeObserver(other);
}

// The loop measures how long the main thread was held by any one task or
// timer: only lower bounds are asserted, so a loaded machine cannot tip it.
TEST_F(RunLoopTest, TheLongestTaskIsMeasuredUntilReset) {
    using namespace std::chrono_literals;
    loop.resetLongestTask();
    loop.post([] { std::this_thread::sleep_for(30ms); });
    loop.post([] {});
    loop.runOnce();
    EXPECT_GE(loop.longestTask(), 0.03);
    loop.resetLongestTask();
    EXPECT_EQ(loop.longestTask(), 0);
    // A timer's block counts as a task too: its 20 ms sleep is seen once advance fires it.
    loop.after(1.0, [] { std::this_thread::sleep_for(20ms); });
    loop.advance(1.0);
    EXPECT_GE(loop.longestTask(), 0.02);
}

TEST(ClockTest, LocalPartsFollowTheTimeZone) {
    ManualClock clock(1800000000.0); // 2027-01-15 08:00:00 UTC
    auto utc = clock.localNow();
    EXPECT_EQ(utc.year, 2027);
    EXPECT_EQ(utc.month, 1);
    EXPECT_EQ(utc.day, 15);
    EXPECT_EQ(utc.hour, 8);
    // An offset of eight hours turns 8 o'clock UTC into 16; twelve more hours give 4 o'clock on
    // the next day.
    clock.setTimeZoneOffset(8 * 3600);
    EXPECT_EQ(clock.localNow().hour, 16);
    clock.advance(12 * 3600);
    auto later = clock.localNow();
    EXPECT_EQ(later.day, 16);
    EXPECT_EQ(later.hour, 4);
}

TEST(ClockTest, AHeldTimeStopsTheRealClockOnItsOwnThreadOnly) {
    RealClock clock;
    double now, wall;
    {
        HeldTime hold;
        now = clock.now(), wall = clock.wallTime();
        { HeldTime inner; }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(clock.now(), now) << "an inner hold's end lets the outer one go on";
        EXPECT_EQ(clock.wallTime(), wall);
        // The check runs on a new thread, which holds no HeldTime, so its reading passes the
        // frozen one.
        std::thread([&] { EXPECT_GT(clock.now(), now) << "another thread's clock runs on"; }).join();
    }
    EXPECT_GT(clock.now(), now);
    EXPECT_GT(clock.wallTime(), wall);
}
