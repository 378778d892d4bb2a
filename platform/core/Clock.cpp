/*
 * Keeps one process-wide clock behind a mutex; current() makes a RealClock on first use unless
 * install() already put another there. RealClock reads steady and system time, except on a thread
 * with a live HeldTime, where both readings are the moment the outermost hold began. ManualClock
 * moves only when told, its monotonic and wall time moving together. localParts shifts wall
 * seconds by the zone offset and splits them into calendar fields.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace core {

namespace {

// Never destroyed: workers still read the clock while the process exits.
struct Installed {
    std::mutex mutex;
    std::shared_ptr<Clock> clock;
};

Installed& installed() {
    static auto* i = new Installed();
    return *i;
}

// The moment a HeldTime holds on this thread (depth 0: none).
struct Held {
    int depth = 0;
    double now = 0, wall = 0;
};
// Per thread, so a hold on one thread leaves every other thread's readings live.
thread_local Held held;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double systemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::mutex& manualMutex() {
    // One mutex shared by every manual clock in the process.
    static auto* m = new std::mutex();
    return *m;
}

} // namespace

DateParts Clock::localParts(double wall) const {
    std::time_t t = static_cast<std::time_t>(wall) + zoneOffset_;
    // The cast truncates toward zero, so a negative fractional time is floored by hand: -1.5 casts
    // to -1, which differs from -1.5, so t becomes -2 plus the offset.
    if (wall < 0 && static_cast<double>(static_cast<std::time_t>(wall)) != wall) --t;
    std::tm tm{};
    // The time is already shifted by the offset, so gmtime_r gives local fields without consulting
    // the process time zone.
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

Clock& Clock::current() {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.clock) i.clock = std::make_shared<RealClock>();
    return *i.clock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    i.clock = std::move(clock);
}

RealClock::RealClock() {
    // The local offset of the machine at start; settable afterwards.
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    setTimeZoneOffset(static_cast<int>(local.tm_gmtoff));
}

double RealClock::now() const {
    return held.depth > 0 ? held.now : steadySeconds();
}

double RealClock::wallTime() const {
    return held.depth > 0 ? held.wall : systemSeconds();
}

HeldTime::HeldTime() {
    // Only the outermost hold samples the time; nested holds keep its moment, and readings go live
    // again once the depth is back to 0.
    if (held.depth++ == 0) held.now = steadySeconds(), held.wall = systemSeconds();
}

HeldTime::~HeldTime() {
    --held.depth;
}

double ManualClock::now() const {
    std::lock_guard lock(manualMutex());
    return now_;
}

double ManualClock::wallTime() const {
    std::lock_guard lock(manualMutex());
    return wall_;
}

void ManualClock::advance(double seconds) {
    // Zero or negative steps are ignored, so the clock never goes back.
    if (seconds <= 0) return;
    std::lock_guard lock(manualMutex());
    now_ += seconds;
    wall_ += seconds;
}

void ManualClock::setNow(double monotonic) {
    std::lock_guard lock(manualMutex());
    // Only forward: with now 10, setNow(15) adds 5 to wall time too, and setNow(8) changes
    // nothing.
    if (monotonic > now_) {
        wall_ += monotonic - now_;
        now_ = monotonic;
    }
}

void ManualClock::setWallTime(double wall) {
    std::lock_guard lock(manualMutex());
    wall_ = wall;
}

std::shared_ptr<ManualClock> ManualClock::install(double wallStart) {
    auto clock = std::make_shared<ManualClock>(wallStart);
    Clock::install(clock);
    return clock;
}

} // namespace core
