#include "platform/core/WorkerThreads.h"

#include "platform/core/BackgroundWork.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace core {

namespace {

struct Entry {
    std::thread thread;
    std::function<bool()> ending;
    std::shared_ptr<std::atomic<bool>> returned = std::make_shared<std::atomic<bool>>(false);
};

struct Registry {
    std::mutex mutex;
    std::list<Entry> threads;
};

Registry& registry() {
    // Never destroyed: threads still register while the process exits.
    static auto* r = new Registry();
    return *r;
}

// Takes out the entries `pick` chooses, to be joined outside the lock.
template <typename Pick> std::list<Entry> takeOut(Registry& r, Pick pick) {
    std::list<Entry> taken;
    std::lock_guard lock(r.mutex);
    for (auto it = r.threads.begin(); it != r.threads.end();) {
        auto next = std::next(it);
        if (pick(*it)) taken.splice(taken.end(), r.threads, it);
        it = next;
    }
    return taken;
}

void joinAll(std::list<Entry>& entries) {
    for (auto& e : entries)
        if (e.thread.joinable()) e.thread.join();
}

} // namespace

void WorkerThreads::start(std::function<void()> body, std::function<bool()> ending) {
    auto& r = registry();
    // Threads that have returned are reaped here, so the list stays short.
    auto done = takeOut(r, [](const Entry& e) { return e.returned->load(); });
    joinAll(done);

    Entry entry;
    entry.ending = std::move(ending);
    entry.thread = std::thread([body = std::move(body), returned = entry.returned] {
        body();
        returned->store(true);
    });
    std::lock_guard lock(r.mutex);
    r.threads.push_back(std::move(entry));
}

size_t WorkerThreads::finishAtExit(double timeout) {
    // A worker whose effect was seen may still be on its last lines.
    BackgroundWork::waitUntilIdle(timeout);
    size_t letGo = 0;
    for (auto& e : takeOut(registry(), [](const Entry&) { return true; })) {
        if (e.returned->load() || e.ending()) {
            e.thread.join();
        } else {
            e.thread.detach();
            ++letGo;
        }
    }
    return letGo;
}

} // namespace core
