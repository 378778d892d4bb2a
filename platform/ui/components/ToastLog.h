#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One toast as shown, for tests and the shell's log.
struct ToastRecord {
    std::string text;
    int gravity = 0;
    int durationMs = 0;
    std::optional<int> type;
    std::string imageName; // name of the image shown ("" for none)
    double shownAt = 0;    // clock time
    std::string shownBy;   // the class that showed it: "ToastView", or the SDK's own toast
};

// Every toast shown in the process, whichever toast class showed it: the
// platform's ToastView and the SDK's own toast both report here, so the host
// prints and checks them alike. Safe from any thread.
class ToastLog {
  public:
    using Observer = std::function<void(const ToastRecord&)>;

    // Keeps the record and tells the observer, on the calling thread.
    static void record(const ToastRecord& toast);
    // Oldest first, since the start or the last reset.
    static std::vector<ToastRecord> entries();
    // No records and no observer, as at start.
    static void reset();
    static void setObserver(Observer observer);
};

} // namespace ui
