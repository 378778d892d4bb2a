#pragma once

#include "platform/core/BackgroundWork.h"

#include <cstdio>

namespace testsupport {

// Waits, bounded, for queue tasks and detached workers to end, so that none
// outlives the test's home or writes into the next one. Runs nothing on the
// main queue: a test's leftover completions may point at its finished locals.
inline void awaitWorkers(double timeout = 60) {
    if (core::BackgroundWork::waitUntilIdle(timeout)) return;
    std::fprintf(stderr, "testsupport: %zu worker(s) still running %g s after the test\n",
                 core::BackgroundWork::pending(), timeout);
}

} // namespace testsupport
