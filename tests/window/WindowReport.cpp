/*
 * Parses the host's one-line status report and subtracts one report from another to get what
 * happened between them.
 */
#include "tests/window/WindowReport.h"

#include <cstdio>

namespace windowtest {

std::optional<WindowReport> WindowReport::parse(const std::string& line) {
    WindowReport r;
    int used = 0;
    int n = std::sscanf(line.c_str(),
                        "window: %ld frames, %ld pixels, %ld wake-ups, %ld touches in %lf s; "
                        "last touch held %lf s%n",
                        &r.frames, &r.pixels, &r.wakeUps, &r.touches, &r.seconds, &r.held, &used);
    // %n adds nothing to n, so the line is accepted only when all six fields match and used
    // reaches the line's end; a partial line or trailing text is rejected.
    if (n != 6 || size_t(used) != line.size()) return std::nullopt;
    return r;
}

WindowReport WindowReport::since(const WindowReport& e) const {
    WindowReport d = *this;
    d.frames -= e.frames;
    d.pixels -= e.pixels;
    d.wakeUps -= e.wakeUps;
    d.touches -= e.touches;
    d.seconds -= e.seconds;
    // held keeps this report's value; only the counts and seconds are subtracted.
    return d;
}

} // namespace windowtest
