/*
 * Keeps one count of outstanding work and the notify tasks waiting for it, both under one mutex;
 * tasks that become ready go to their queues only after the lock is released.
 */
#include "platform/core/Group.h"

namespace core {

void Group::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void Group::leave() {
    std::vector<std::pair<std::shared_ptr<Queue>, Queue::Task>> ready;
    {
        std::lock_guard lock(mutex_);
        // An unmatched leave keeps the count at zero.
        if (count_ > 0) --count_;
        if (count_ == 0) ready.swap(waiting_);
    }
    for (auto& [queue, task] : ready) queue->async(std::move(task));
}

void Group::notify(std::shared_ptr<Queue> queue, Queue::Task task) {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            waiting_.emplace_back(std::move(queue), std::move(task));
            return;
        }
    }
    queue->async(std::move(task));
}

void Group::async(const std::shared_ptr<Queue>& queue, Queue::Task task) {
    // Entered before queuing so a notify made meanwhile waits for this task; shared_from_this
    // keeps the group alive until the task leaves, so the group must be owned by a shared_ptr, as
    // create() makes it.
    enter();
    queue->async([self = shared_from_this(), task = std::move(task)] {
        task();
        self->leave();
    });
}

} // namespace core
