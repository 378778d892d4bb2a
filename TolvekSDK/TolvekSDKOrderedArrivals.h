#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Results that arrive in any order but are handed on in the order they were
// asked for: a result waits until every one before it has arrived.
template <class T> class TolvekSDKOrderedArrivals {
  public:
    explicit TolvekSDKOrderedArrivals(size_t count) : waiting_(count) {}

    // Takes the `index`-th result; returns those now due, in order.
    std::vector<T> arrive(size_t index, T result) {
        std::vector<T> due;
        if (index >= waiting_.size() || waiting_[index]) return due;
        waiting_[index] = std::move(result);
        while (next_ < waiting_.size() && waiting_[next_]) {
            due.push_back(std::move(*waiting_[next_]));
            waiting_[next_++].reset();
        }
        return due;
    }

  private:
    std::vector<std::optional<T>> waiting_;
    size_t next_ = 0;
};
