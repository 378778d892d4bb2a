/*
 * Timers fired by the main run loop: scheduled builds one, sets its first fire date to now plus
 * the interval and hands it to the loop, and invalidate takes it off again.
 */
#include "platform/core/Timer.h"

#include "platform/core/Clock.h"

#include <algorithm>

namespace core {

namespace {
// Shortest period of a repeating timer, so a zero interval cannot spin.
constexpr double kMinimumInterval = 0.0001;
} // namespace

// For example, a repeating timer given 0 gets 0.0001, and a one-shot given -5 gets 0.
Timer::Timer(double interval, bool repeats, Action action, RunLoopMode modes)
    : interval_(repeats ? std::max(interval, kMinimumInterval) : std::max(interval, 0.0)), repeats_(repeats),
      action_(std::move(action)), modes_(modes) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action, RunLoopMode modes) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(action), modes);
    timer->fireDate_ = Clock::current().now() + timer->interval_;
    RunLoop::main().schedule(timer);
    return timer;
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    RunLoop::main().unschedule(this);
}

void Timer::fire() {
    if (!valid_) return;
    // Keeps the timer alive through the action and the invalidate that follows, even if the loop
    // lets go of it meanwhile.
    auto keep = shared_from_this();
    if (action_) action_(*this);
    if (!repeats_) invalidate();
}

void Timer::fireFromLoop() {
    if (!valid_) return;
    // A one-shot is marked invalid before its action runs, so the action already sees it as done;
    // it is not unscheduled here.
    if (!repeats_) valid_ = false;
    auto action = action_;
    if (action) action(*this);
}

} // namespace core
