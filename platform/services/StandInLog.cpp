#include "platform/services/StandInLog.h"

#include <mutex>

namespace services {
namespace {

struct State {
    std::mutex mutex;
    std::vector<StandInLog::Entry> entries;
    StandInLog::Observer observer;
};

// Never destroyed: workers may still record while the process exits.
State& state() {
    static auto* s = new State;
    return *s;
}

} // namespace

void StandInLog::record(const std::string& service, const std::string& call) {
    Entry entry{service, call};
    Observer observer;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.entries.push_back(entry);
        observer = s.observer;
    }
    if (observer) observer(entry);
}

std::vector<StandInLog::Entry> StandInLog::entries() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

std::vector<std::string> StandInLog::lines() {
    std::vector<std::string> out;
    for (const auto& e : entries())
        out.push_back(e.service + " " + e.call);
    return out;
}

void StandInLog::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

void StandInLog::setObserver(Observer observer) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.observer = std::move(observer);
}

} // namespace services
