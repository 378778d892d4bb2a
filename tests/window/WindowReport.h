#pragma once

#include <optional>
#include <string>

namespace windowtest {

// What the window host says it did when asked (SIGUSR1): frames drawn,
// pixels sent, loop wake-ups and touches ended since it opened, over how
// many seconds, and how long its last touch was held.
struct WindowReport {
    long frames = 0, pixels = 0, wakeUps = 0, touches = 0;
    double seconds = 0, held = 0;

    // The report in a line of the host's output; nullopt when it is none.
    static std::optional<WindowReport> parse(const std::string& line);
    // What happened between `earlier` and this one.
    WindowReport since(const WindowReport& earlier) const;
};

} // namespace windowtest
