/*
 * Lets a requested run happen only once `interval` has passed since the last run, and never
 * earlier.
 */
#include "shell/Throttle.h"

#include <algorithm>

bool Throttle::take(double now) {
    if (!pending_ || now < last_ + interval_) return false;
    pending_ = false;
    last_ = now;
    return true;
}

double Throttle::secondsToNext(double now) const {
    if (!pending_) return -1;
    return std::max(0.0, last_ + interval_ - now);
}
