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
    // Joins every thread that is ending, waiting for its exit handlers;
    // the process calls it before exiting. Returns how many are left running.
    static size_t joinEnding();
};

} // namespace core
