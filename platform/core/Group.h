#pragma once

#include "platform/core/Queue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

// Counts outstanding work; `notify` blocks run on their queue once the count
// is back to zero (at once if it already is).
class Group : public std::enable_shared_from_this<Group> {
public:
    static std::shared_ptr<Group> create() { return std::make_shared<Group>(); }

    void enter();
    void leave();
    void notify(std::shared_ptr<Queue> queue, Queue::Task task);
    // Runs the task on the queue inside the group.
    void async(const std::shared_ptr<Queue>& queue, Queue::Task task);

private:
    std::mutex mutex_;
    int count_ = 0;
    std::vector<std::pair<std::shared_ptr<Queue>, Queue::Task>> waiting_;
};

// Runs `task` once per flag for the life of the process.
using OnceFlag = std::once_flag;
template <class F> void once(OnceFlag& flag, F&& task) { std::call_once(flag, std::forward<F>(task)); }

} // namespace core
