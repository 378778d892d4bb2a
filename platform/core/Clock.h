#pragma once

#include <cstdint>
#include <memory>

namespace core {

// Calendar fields of a moment in the clock's time zone.
struct DateParts {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int weekday = 4; // 0 = Sunday
};

// Source of time for the whole process: monotonic time for timers and delays,
// wall time (seconds since 1970, UTC) for dates, and a time zone offset that
// turns wall time into local calendar fields. The app uses the real clock;
// tests install a manual one and move it forward themselves.
class Clock {
  public:
    virtual ~Clock() = default;

    virtual double now() const = 0;      // monotonic seconds
    virtual double wallTime() const = 0; // seconds since 1970-01-01 UTC

    void setTimeZoneOffset(int seconds) { zoneOffset_ = seconds; }
    int timeZoneOffset() const { return zoneOffset_; }
    DateParts localParts(double wall) const;
    DateParts localNow() const { return localParts(wallTime()); }

    // The process-wide clock (a real clock until another is installed).
    static Clock& current();
    static void install(std::shared_ptr<Clock> clock);

  private:
    int zoneOffset_ = 0;
};

class RealClock : public Clock {
  public:
    RealClock();
    double now() const override;
    double wallTime() const override;
};

// While one lives, the real clock reads, on this thread only, the moment it
// was made: what is drawn of one frame in two passes (what changed, then the
// drawing) sees every animation at the same moment. Holds nest.
class HeldTime {
public:
    HeldTime();
    ~HeldTime();
    HeldTime(const HeldTime&) = delete;
    HeldTime& operator=(const HeldTime&) = delete;
};

// A clock that only moves when told to. Wall time moves with it.
class ManualClock : public Clock {
  public:
    // Where a manual clock starts unless told otherwise: 2027-01-15 08:00:00 UTC.
    static constexpr double kDefaultStart = 1800000000.0;

    explicit ManualClock(double wallStart = kDefaultStart) : wall_(wallStart) {}

    double now() const override;
    double wallTime() const override;
    void advance(double seconds);
    void setNow(double monotonic);
    void setWallTime(double wall);

    // Installs a fresh manual clock as the process clock and returns it.
    static std::shared_ptr<ManualClock> install(double wallStart = kDefaultStart);

  private:
    double now_ = 0;
    double wall_;
};

} // namespace core
