#pragma once

#include "platform/core/Queue.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

struct Notification {
    std::string name;
    nlohmann::json userInfo; // null when there is none
    const void* object = nullptr;
};

// Observers by name. An observer with a queue gets the notification as a task
// on that queue; one without gets it at once on the posting thread. Observers
// are told in the order they registered.
class NotificationCenter {
  public:
    using Token = uint64_t;
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification.
    Token addObserver(const std::string& name, std::shared_ptr<Queue> queue, Block block);
    void removeObserver(Token token);
    // Drops every observer (deliveries already queued included), as in a
    // fresh process.
    void removeAllObservers();
    void post(const std::string& name, nlohmann::json userInfo = nullptr, const void* object = nullptr);
    void post(const Notification& notification);
    size_t observerCount(const std::string& name) const;

  private:
    struct Observer {
        Token token;
        std::string name;
        std::shared_ptr<Queue> queue;
        std::shared_ptr<Block> block;
        std::shared_ptr<std::atomic<bool>> removed;
    };
    mutable std::mutex mutex_;
    std::vector<Observer> observers_;
    Token next_ = 0;
};

} // namespace core
