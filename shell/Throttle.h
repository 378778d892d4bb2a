#pragma once

// Lets a repeated job (drawing a frame, printing what the app did) run when
// asked for, but not more often than once per `interval` seconds: requests
// made in between are merged into one run at the interval's end. Times are
// the caller's seconds on one monotonic scale.
class Throttle {
  public:
    explicit Throttle(double interval) : interval_(interval) {}

    void request() { pending_ = true; }
    bool pending() const { return pending_; }
    // True (and no longer pending) when a requested run may happen at `now`.
    bool take(double now);
    // Seconds from `now` until a requested run may happen; -1 when none is requested.
    double secondsToNext(double now) const;
    double lastRun() const { return last_; }

  private:
    double interval_;
    double last_ = -1e300;
    bool pending_ = false;
};
