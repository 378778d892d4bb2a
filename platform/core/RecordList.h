#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

// Records kept in the order they were made, from any thread, with one
// observer told of each as it is added (on the adding thread, outside the
// lock, so it may read the list again).
template <typename Record> class RecordList {
  public:
    using Observer = std::function<void(const Record&)>;

    void add(const Record& record) {
        Observer observer;
        {
            std::lock_guard lock(mutex_);
            records_.push_back(record);
            observer = observer_;
        }
        if (observer) observer(record);
    }

    std::vector<Record> all() const {
        std::lock_guard lock(mutex_);
        return records_;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

    void setObserver(Observer observer) {
        std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
    Observer observer_;
};

} // namespace core
