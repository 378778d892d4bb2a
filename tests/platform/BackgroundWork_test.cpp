#include "platform/core/BackgroundWork.h"
#include "platform/core/Clock.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace core;

namespace {

class BackgroundWorkTest : public ::testing::Test {
  protected:
    void SetUp() override { clock = ManualClock::install(); }
    void TearDown() override {
        loop.setWorkerWait(0);
        EXPECT_TRUE(BackgroundWork::waitUntilIdle(10));
    }
    static void nap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    std::shared_ptr<ManualClock> clock;
    RunLoop& loop = RunLoop::main();
};

TEST_F(BackgroundWorkTest, CountsQueueTasksFromQueueingAndDetachedThreadsUntilTheyEnd) {
    std::promise<void> release;
    auto gate = release.get_future().share();
    auto serial = Queue::serial("test.counted");
    serial->async([gate] { gate.wait(); });
    serial->async([] {}); // queued behind the first
    Thread::detach([gate] { gate.wait(); }, "test.detached");
    Queue::global()->async([gate] { gate.wait(); });
    EXPECT_EQ(BackgroundWork::pending(), 4u);
    EXPECT_FALSE(BackgroundWork::waitUntilIdle(0.05));
    release.set_value();
    EXPECT_TRUE(BackgroundWork::waitUntilIdle(10));
    EXPECT_EQ(BackgroundWork::pending(), 0u);
}

// A stop handed through a queue thread to the main queue (as the recorder's
// is) lands before the clock moves on, however slow the thread is.
TEST_F(BackgroundWorkTest, WithTheWorkerWaitTheClockStepsOnlyOnceWorkersAndTheirResultsAreDone) {
    loop.setWorkerWait(10);
    std::vector<std::string> order;
    auto recording = Timer::scheduled(
        0.02, true, [&](Timer&) { order.push_back("tick@" + std::to_string(clock->now())); });
    loop.after(0.01, [&] {
        Queue::serial("test.stop")->async([&] {
            nap(150);
            Queue::main()->async([&] {
                order.push_back("stop@" + std::to_string(clock->now()));
                recording->invalidate();
            });
        });
    });
    loop.advance(1);
    EXPECT_EQ(order, (std::vector<std::string>{"stop@" + std::to_string(0.01)}));
    EXPECT_DOUBLE_EQ(clock->now(), 1);
}

TEST_F(BackgroundWorkTest, SettleReturnsAtOnceWhenOnlyATimerIsPendingAndTimesOutOnAStuckWorker) {
    bool fired = false;
    loop.after(30, [&] { fired = true; });
    // A settle that waited for the timer would run out: the manual clock does not move.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(loop.settle(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not at once";
    EXPECT_FALSE(fired);

    std::promise<void> release;
    Thread::detach([gate = release.get_future().share()] { gate.wait(); });
    int timeouts = 0;
    loop.setWorkerWait(0.05, [&] { ++timeouts; });
    loop.advance(31); // steps regardless once the wait has run out
    EXPECT_TRUE(fired);
    EXPECT_GE(timeouts, 1);
    EXPECT_FALSE(loop.settle(0.01));
    release.set_value();
    EXPECT_TRUE(loop.settle(10));
}

} // namespace

namespace {

// Stands for a library's per-thread state: freed by the thread's exit
// handlers, after its task has returned and its work count has dropped.
struct ExitHandler {
    std::atomic<int>* freed = nullptr;
    ~ExitHandler() {
        if (!freed) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++*freed;
    }
};
thread_local ExitHandler tExitHandler;

} // namespace

// A process about to exit waits for workers still on their last lines,
// joins the threads that are ending (a detached worker's, a dropped serial
// queue's) with their exit handlers, and lets go of those still at work.
TEST_F(BackgroundWorkTest, ThreadsThatEndAreJoinedWithTheirExitHandlersBeforeTheProcessExits) {
    std::atomic<int> freed{0};
    auto mark = [&freed] { tExitHandler.freed = &freed; };
    std::atomic<bool> seen{false};
    Thread::detach(
        [&] {
            mark();
            seen = true;
            // Its effect is seen; the worker has not returned yet.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        },
        "test.ending");
    Queue::serial("test.dropped")->async(mark);
    while (!seen)
        std::this_thread::yield();
    WorkerThreads::finishAtExit(10);
    EXPECT_EQ(freed.load(), 2);

    // Threads still at work past the wait are let go, not waited on: a kept
    // queue's, and a dropped queue's whose last task has not finished.
    std::promise<void> release;
    auto gate = release.get_future().share();
    auto kept = Queue::serial("test.kept");
    kept->async([gate] { gate.wait(); });
    std::promise<void> started;
    Queue::serial("test.dropped.busy")->async([gate, &started] {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait();
    EXPECT_GE(WorkerThreads::finishAtExit(0.05), 2u);

    release.set_value();
    EXPECT_TRUE(BackgroundWork::waitUntilIdle(10));
}
