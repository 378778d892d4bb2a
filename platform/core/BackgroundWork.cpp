#include "platform/core/BackgroundWork.h"

#include "platform/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace core {

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable idle;
    size_t pending = 0;
};

Counter& counter() {
    // Never destroyed: workers still end while the process exits.
    static auto* c = new Counter();
    return *c;
}

} // namespace

void BackgroundWork::begin() {
    auto& c = counter();
    std::lock_guard lock(c.mutex);
    ++c.pending;
}

void BackgroundWork::end() {
    auto& c = counter();
    {
        std::lock_guard lock(c.mutex);
        if (c.pending > 0) --c.pending;
        if (c.pending > 0) return;
    }
    c.idle.notify_all();
    // The main loop may be waiting for the last worker (RunLoop::settle).
    RunLoop::main().wake();
}

size_t BackgroundWork::pending() {
    auto& c = counter();
    std::lock_guard lock(c.mutex);
    return c.pending;
}

bool BackgroundWork::waitUntilIdle(double timeout) {
    auto& c = counter();
    std::unique_lock lock(c.mutex);
    return c.idle.wait_for(lock, std::chrono::duration<double>(std::max(timeout, 0.0)),
                           [&c] { return c.pending == 0; });
}

} // namespace core
