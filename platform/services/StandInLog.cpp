#include "platform/services/StandInLog.h"

#include "platform/core/RecordList.h"

namespace services {
namespace {

// Never destroyed: workers may still record while the process exits.
core::RecordList<StandInLog::Entry>& records() {
    static auto* list = new core::RecordList<StandInLog::Entry>;
    return *list;
}

} // namespace

void StandInLog::record(const std::string& service, const std::string& call) {
    records().add(Entry{service, call});
}

std::vector<StandInLog::Entry> StandInLog::entries() {
    return records().all();
}

// Example: Entry{"ShareSheet", "cancel"} becomes "ShareSheet cancel".
std::vector<std::string> StandInLog::lines() {
    std::vector<std::string> out;
    for (const auto& e : entries())
        out.push_back(e.service + " " + e.call);
    return out;
}

void StandInLog::clear() {
    records().clear();
}

void StandInLog::setObserver(Observer observer) {
    records().setObserver(std::move(observer));
}

} // namespace services
