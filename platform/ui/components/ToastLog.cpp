#include "platform/ui/components/ToastLog.h"

#include "platform/core/RecordList.h"

namespace ui {
namespace {

// Never destroyed: a toast may still be shown while the process exits.
core::RecordList<ToastRecord>& records() {
    static auto* list = new core::RecordList<ToastRecord>;
    return *list;
}

} // namespace

void ToastLog::record(const ToastRecord& toast) {
    records().add(toast);
}

std::vector<ToastRecord> ToastLog::entries() {
    return records().all();
}

void ToastLog::reset() {
    records().clear();
    records().setObserver(nullptr);
}

void ToastLog::setObserver(Observer observer) {
    records().setObserver(std::move(observer));
}

} // namespace ui
