#pragma once

#include "platform/core/RunLoop.h"

#include <atomic>
#include <functional>
#include <memory>

namespace core {

// A one-shot or repeating timer on the main run loop. The loop keeps a
// scheduled timer alive until it is invalidated or, for a one-shot timer,
// has fired.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action,
                                            RunLoopMode modes = RunLoopMode::Default);

    void invalidate();
    bool isValid() const { return valid_; }
    // Runs the action now; a one-shot timer is invalidated by it, a repeating
    // one keeps its schedule.
    void fire();

    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }
    RunLoopMode modes() const { return modes_; }
    bool firesIn(RunLoopMode mode) const {
        return (static_cast<int>(modes_) & static_cast<int>(mode)) != 0;
    }

    // Used by RunLoop.
    void setFireDate(double t) { fireDate_ = t; }
    uint64_t scheduleKey = 0;
    void fireFromLoop();

    Timer(double interval, bool repeats, Action action, RunLoopMode modes);

private:
    double interval_;
    bool repeats_;
    Action action_;
    RunLoopMode modes_;
    double fireDate_ = 0;
    std::atomic<bool> valid_{true};
};

} // namespace core
