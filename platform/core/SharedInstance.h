#pragma once

#include <memory>
#include <mutex>

namespace core {

// Holds a process-wide object made at its first use. Concurrent first uses
// wait for the one that makes it. `reset` lets the next use make a fresh
// one (tests); whoever still holds the old object keeps it alive.
template <class T> class SharedInstance {
  public:
    // The process's holder for T, made at first use and never destroyed:
    // workers may reach it while the process exits. Used from T's own
    // source file.
    static SharedInstance& ofProcess() {
        static auto* holder = new SharedInstance;
        return *holder;
    }
    template <class Make> std::shared_ptr<T> get(Make&& make) {
        std::lock_guard lock(mutex_);
        if (!object_) object_ = make();
        return object_;
    }
    void reset() {
        std::shared_ptr<T> gone;
        std::lock_guard lock(mutex_);
        gone.swap(object_);
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<T> object_;
};

} // namespace core
