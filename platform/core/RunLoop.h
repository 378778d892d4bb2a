#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace core {

class Timer;

// Run-loop modes. A timer names the modes it fires in; `Common` is both.
enum class RunLoopMode : uint8_t { Default = 1, Tracking = 2, Common = 3 };

// The main thread's loop: posted tasks in FIFO order and timers ordered by
// fire time on the process clock. Posting is thread-safe; everything else is
// for the main thread. Tests drive it with `advance` on the manual clock.
class RunLoop {
  public:
    static RunLoop& main();

    // Queues a task; safe from any thread.
    void post(std::function<void()> task);

    // Runs a task after `seconds` on the clock, in the given modes.
    std::shared_ptr<Timer> after(double seconds, std::function<void()> task,
                                 RunLoopMode modes = RunLoopMode::Default);

    void setMode(RunLoopMode mode) { mode_ = mode; }
    RunLoopMode mode() const { return mode_; }

    // Runs the posted tasks and the timers due now. Returns true if anything ran.
    bool runOnce();
    // Moves time forward by `seconds` (the manual clock jumps timer by timer;
    // the real clock is waited on), running everything due in order.
    void advance(double seconds);
    // Runs until `done` is true or `timeout` real seconds pass; tasks posted
    // by workers run as they arrive. Returns the last value of `done`.
    bool runUntil(const std::function<bool()>& done, double timeout);
    // Runs posted tasks and the timers due now until no background work is
    // pending and nothing is posted, without moving the clock; false when
    // work is still pending after `timeout` real seconds.
    bool settle(double timeout);
    // With a timeout above zero, `advance` on the manual clock settles before
    // every step of the clock, so that the clock moves only when nothing but
    // clock work is pending and a run gives the same result on any machine.
    // `onTimeout` hears each settle that timed out. Off by default.
    void setWorkerWait(double timeout, std::function<void()> onTimeout = {});
    // Wakes a waiting `runUntil` to look at its condition again; any thread.
    void wake();
    // Runs until `stop` (the desktop host's loop).
    void run();
    void stop();

    // The process's first thread, whichever thread first asked for the loop.
    bool isMainThread() const;
    size_t pendingTimers() const;
    // The longest any one posted task or timer ran, in real seconds, since
    // the last reset: how long the main thread was held at a time. Main
    // thread.
    double longestTask() const { return longestTask_; }
    void resetLongestTask() { longestTask_ = 0; }
    // Clock time of the earliest timer that fires in the current mode; -1
    // when there is none.
    double nextFireTime() const;
    // Called on the posting thread after every post, so that a host waiting
    // on something other than this loop (the window's event queue) wakes up.
    void setPostObserver(std::function<void()> observer);
    // Forgets every posted task and timer, the post observer and the worker
    // wait, and returns to the default mode, as a fresh process has it
    // (tests). Main thread.
    void resetForTesting();

    // Used by Timer.
    void schedule(const std::shared_ptr<Timer>& timer);
    void unschedule(const Timer* timer);

  private:
    RunLoop();
    bool runPosted();
    bool fireDueTimers(double now);
    std::shared_ptr<Timer> nextFirable(double limit);
    void waitForWork(double seconds);
    void settleBeforeStep();
    void timed(const std::function<void()>& task);

    RunLoopMode mode_ = RunLoopMode::Default;
    mutable std::mutex mutex_;
    std::shared_ptr<const std::function<void()>> postObserver_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
    // Keyed by (fire time, schedule order) so equal times fire in order.
    std::map<std::pair<double, uint64_t>, std::shared_ptr<Timer>> timers_;
    uint64_t order_ = 0;
    bool stopped_ = false;
    bool woken_ = false;
    double workerWait_ = 0;
    double longestTask_ = 0;
    std::function<void()> onWorkerTimeout_;
};

} // namespace core
