/*
 * The main thread's loop: `post` appends to a queue under the mutex and wakes any waiter, and
 * timers sit in a map ordered by fire time and scheduling order. `runOnce` drains the queue and
 * fires due timers until a pass runs nothing. On the manual clock, `advance` jumps the clock from
 * timer to timer, and can settle background work between steps. `runUntil`, `settle` and `run`
 * sleep on the condition variable between passes. The queue, timers and wake flags are shared
 * under the mutex; the mode, worker wait and longest-task figure are used on the main thread
 * alone.
 */
#include "platform/core/RunLoop.h"

#include "platform/core/BackgroundWork.h"
#include "platform/core/Clock.h"
#include "platform/core/Timer.h"

#include <algorithm>
#include <chrono>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace core {

namespace {
// Steady real time, apart from `Clock::current`, so timeouts and task timing still pass while a
// manual clock stands still.
double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
// Null when the current clock is not manual; this chooses how `advance` and `runUntil` treat time.
ManualClock* manualClock() {
    return dynamic_cast<ManualClock*>(&Clock::current());
}
} // namespace

RunLoop::RunLoop() = default;

bool RunLoop::isMainThread() const {
    // On Linux the first thread's id is the process id.
    thread_local const bool isFirst = ::syscall(SYS_gettid) == ::getpid();
    return isFirst;
}

RunLoop& RunLoop::main() {
    // Never destroyed: workers may still post while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

void RunLoop::post(std::function<void()> task) {
    // Copied under the lock and called outside it, so the observer may post again, and a
    // replacement set meanwhile does not destroy the one running.
    std::shared_ptr<const std::function<void()>> observer;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
        observer = postObserver_;
    }
    wake_.notify_all();
    if (observer) (*observer)();
}

void RunLoop::setPostObserver(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    postObserver_ = observer ? std::make_shared<const std::function<void()>>(std::move(observer)) : nullptr;
}

std::shared_ptr<Timer> RunLoop::after(double seconds, std::function<void()> task, RunLoopMode modes) {
    // A negative delay fires at the next pass, like zero.
    return Timer::scheduled(
        std::max(seconds, 0.0), false, [task = std::move(task)](Timer&) { task(); }, modes);
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer) {
    {
        std::lock_guard lock(mutex_);
        // The rising key orders timers with equal fire dates: two timers due at 2.0 with keys 7
        // and 8 fire 7 first.
        timer->scheduleKey = ++order_;
        timers_[{timer->fireDate(), timer->scheduleKey}] = timer;
    }
    wake_.notify_all();
}

// The key is rebuilt from the current fire date, so a timer's date must not change while it is
// scheduled; `fireDueTimers` unschedules before moving it.
void RunLoop::unschedule(const Timer* timer) {
    std::lock_guard lock(mutex_);
    timers_.erase({timer->fireDate(), timer->scheduleKey});
}

size_t RunLoop::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

void RunLoop::resetForTesting() {
    // What the last test left queued never runs, but is kept, as a process
    // that ends keeps it: an unfinished animation's completion may hold the
    // view that holds the animation.
    static auto* dropped = new std::vector<std::function<void()>>;
    static auto* droppedTimers = new std::vector<std::shared_ptr<Timer>>;
    std::lock_guard lock(mutex_);
    for (auto& task : posted_)
        dropped->push_back(std::move(task));
    posted_.clear();
    for (auto& [key, timer] : timers_)
        droppedTimers->push_back(timer);
    timers_.clear();
    postObserver_ = nullptr;
    if (onWorkerTimeout_) dropped->push_back(std::move(onWorkerTimeout_));
    onWorkerTimeout_ = nullptr;
    workerWait_ = 0;
    longestTask_ = 0;
    stopped_ = false;
    woken_ = false;
    mode_ = RunLoopMode::Default;
}

// The lock is released for each task, so tasks may post, and what they post runs in this same
// call.
bool RunLoop::runPosted() {
    bool ran = false;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) break;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        timed(task);
        ran = true;
    }
    return ran;
}

void RunLoop::timed(const std::function<void()>& task) {
    double start = realSeconds();
    task();
    longestTask_ = std::max(longestTask_, realSeconds() - start);
}

std::shared_ptr<Timer> RunLoop::nextFirable(double limit) {
    std::lock_guard lock(mutex_);
    for (auto& [key, timer] : timers_) {
        // The map is ordered by time, so the first key past the limit ends the search. A timer
        // that does not fire in the current mode is passed over and stays scheduled.
        if (key.first > limit) break;
        if (timer->firesIn(mode_)) return timer;
    }
    return nullptr;
}

double RunLoop::nextFireTime() const {
    std::lock_guard lock(mutex_);
    for (auto& [key, timer] : timers_)
        if (timer->firesIn(mode_)) return key.first;
    return -1;
}

bool RunLoop::fireDueTimers(double now) {
    bool ran = false;
    // One timer is fetched at a time, because firing may add or remove timers.
    while (auto timer = nextFirable(now)) {
        unschedule(timer.get());
        timed([&timer] { timer->fireFromLoop(); });
        if (timer->repeats() && timer->isValid()) {
            // Missed periods are skipped, as a phone's timer does.
            double next = timer->fireDate() + timer->interval();
            // Example: fire date 1.0, interval 0.5, now 2.2 gives 1.5, then 2.0, then 2.5.
            while (next <= now)
                next += timer->interval();
            timer->setFireDate(next);
            schedule(timer);
        }
        runPosted();
        ran = true;
    }
    return ran;
}

bool RunLoop::runOnce() {
    bool ran = false;
    // The returned value tells whether the first pass ran anything; later passes catch work that
    // earlier work made due.
    for (;;) {
        bool any = runPosted();
        any = fireDueTimers(Clock::current().now()) || any;
        if (!any) return ran;
        ran = true;
    }
}

void RunLoop::advance(double seconds) {
    ManualClock* manual = manualClock();
    if (!manual) {
        runUntil([] { return false; }, seconds);
        return;
    }
    double target = manual->now() + std::max(seconds, 0.0);
    runOnce();
    settleBeforeStep();
    // With the clock at 10, seconds 3 and timers at 11 and 12.5, the clock is set to 11, then
    // 12.5, then 13, so each timer sees its own time.
    while (auto timer = nextFirable(target)) {
        manual->setNow(timer->fireDate());
        runOnce();
        settleBeforeStep();
    }
    manual->setNow(target);
    runOnce();
    settleBeforeStep();
}

void RunLoop::setWorkerWait(double timeout, std::function<void()> onTimeout) {
    workerWait_ = timeout;
    onWorkerTimeout_ = std::move(onTimeout);
}

void RunLoop::settleBeforeStep() {
    // With the wait off, or with everything settled in time, the hook is not called.
    if (workerWait_ <= 0 || settle(workerWait_)) return;
    // A copy: the hook may turn the wait off.
    auto hook = onWorkerTimeout_;
    if (hook) hook();
}

bool RunLoop::settle(double timeout) {
    return runUntil(
        [this] {
            // Workers post their results before they end, so once none is
            // pending, everything they posted is already in the queue.
            if (BackgroundWork::pending() > 0) return false;
            std::lock_guard lock(mutex_);
            return posted_.empty();
        },
        timeout);
}

void RunLoop::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void RunLoop::waitForWork(double seconds) {
    if (seconds <= 0) return;
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::duration<double>(seconds),
                   [this] { return !posted_.empty() || stopped_ || woken_; });
    // Cleared after each wait, so one `wake` serves one wait.
    woken_ = false;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeout) {
    double deadline = realSeconds() + timeout;
    for (;;) {
        runOnce();
        if (done()) return true;
        double left = deadline - realSeconds();
        if (left <= 0) return false;
        // Waits at most 5 ms, so `done` is checked again even when nothing notifies. On a manual
        // clock, waiting brings no timer due, so the next fire time is ignored.
        double wait = std::min(left, 0.005);
        if (!manualClock()) {
            double next = nextFireTime();
            if (next >= 0) wait = std::min(wait, std::max(0.0, next - Clock::current().now()));
        }
        waitForWork(wait);
    }
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // A `stop` made before `run` starts is forgotten.
        stopped_ = false;
    }
    for (;;) {
        runOnce();
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        double wait = 0.05;
        double next = nextFireTime();
        if (next >= 0) wait = std::min(wait, std::max(0.0, next - Clock::current().now()));
        waitForWork(wait);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

} // namespace core
