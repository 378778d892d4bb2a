#include "platform/ui/components/ToastLog.h"

#include <mutex>

namespace ui {
namespace {

struct State {
    std::mutex mutex;
    std::vector<ToastRecord> entries;
    ToastLog::Observer observer;
};

// Never destroyed: a toast may still be shown while the process exits.
State& state() {
    static auto* s = new State;
    return *s;
}

} // namespace

void ToastLog::record(const ToastRecord& toast) {
    Observer observer;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.entries.push_back(toast);
        observer = s.observer;
    }
    if (observer) observer(toast);
}

std::vector<ToastRecord> ToastLog::entries() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

void ToastLog::reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.observer = nullptr;
}

void ToastLog::setObserver(Observer observer) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(observer);
}

} // namespace ui
