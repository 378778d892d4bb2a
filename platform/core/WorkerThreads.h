#pragma once

#include <cstddef>
#include <functional>

namespace core {

// Threads that end before the process does: a serial queue's once it is
// dropped, a detached worker's once its task returns. They are joined, not
// left to end alone: a thread's exit handlers free per-thread library state
// (the TLS library's random generators), and a process that exits while
// they run loses that state half freed.
class WorkerThreads {
  public:
    // Runs `body` on a new thread. `ending` tells whether the thread has no
    // work left and returns soon (it may take a lock of the caller's).
    static void start(std::function<void()> body, std::function<bool()> ending);
    // The process calls it last: waits up to `timeout` real seconds for
    // background work still finishing, joins every thread that is ending
    // (with its exit handlers) and lets the rest go to end alone, as a
    // detached thread would; a thread left joinable past exit is a leak.
    // Returns how many were let go.
    static size_t finishAtExit(double timeout);
};

} // namespace core
