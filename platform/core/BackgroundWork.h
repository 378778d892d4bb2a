#pragma once

#include <cstddef>

namespace core {

// Counts the work that runs off the main thread: tasks queued or running on
// serial and global queues, and detached threads. The manual clock moves only
// once none is left (see RunLoop::setWorkerWait), and the process waits for it
// before exiting. Thread-safe.
class BackgroundWork {
  public:
    // One more piece of work, queued or started; `end` when it has finished.
    static void begin();
    static void end();
    // Pieces of work queued or running now.
    static size_t pending();
    // Blocks until nothing is pending or `timeout` real seconds have passed;
    // true when nothing is pending. Runs nothing itself.
    static bool waitUntilIdle(double timeout);
};

} // namespace core
