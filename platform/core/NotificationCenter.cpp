/*
 * post copies the matching observers under the lock, then delivers without it, so a block may add
 * or remove observers without deadlocking. Each block and removed flag sit behind shared pointers,
 * so a queued task keeps the block alive and still sees a removal made after it was queued.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace core {

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          std::shared_ptr<Queue> queue, Block block) {
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and are never reused.
    Token token = ++next_;
    observers_.push_back({token, name, std::move(queue), std::make_shared<Block>(std::move(block)),
                          std::make_shared<std::atomic<bool>>(false)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](const Observer& o) { return o.token == token; });
    if (it == observers_.end()) return;
    *it->removed = true; // a delivery already queued is dropped
    observers_.erase(it);
}

void NotificationCenter::removeAllObservers() {
    std::lock_guard lock(mutex_);
    for (auto& o : observers_)
        *o.removed = true;
    observers_.clear();
}

void NotificationCenter::post(const std::string& name, nlohmann::json userInfo, const void* object) {
    post(Notification{name, std::move(userInfo), object});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<Observer> targets;
    {
        std::lock_guard lock(mutex_);
        for (auto& o : observers_)
            if (o.name.empty() || o.name == notification.name) targets.push_back(o);
    }
    for (auto& o : targets) {
        if (!o.queue) {
            // The flag is checked again here, because another thread may remove the observer after
            // the snapshot.
            if (!*o.removed) (*o.block)(notification);
            continue;
        }
        // The notification is copied into the task, which may run after post returns.
        o.queue->async([block = o.block, removed = o.removed, notification] {
            if (!*removed) (*block)(notification);
        });
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // Counts exact name matches only; observers of every name are counted only when the name asked
    // for is empty.
    return std::count_if(observers_.begin(), observers_.end(),
                         [&](const Observer& o) { return o.name == name; });
}

} // namespace core
