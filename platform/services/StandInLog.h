#pragma once

#include <functional>
#include <string>
#include <vector>

namespace services {

// The calls of every outside-service stand-in in the one order they were
// made, across services, so that a test can read a sequence such as the
// app's launch. Each stand-in also keeps its own log. Thread-safe.
class StandInLog {
  public:
    struct Entry {
        std::string service; // "Analytics", "ShareSheet", "WeChat", ...
        std::string call;    // as in the service's own log
    };
    // Told of each entry as it is recorded, on the calling thread. The
    // recording stand-in may hold its own lock, so the observer must not call
    // back into a stand-in.
    using Observer = std::function<void(const Entry&)>;

    static void record(const std::string& service, const std::string& call);
    static std::vector<Entry> entries();
    // "service call" for each entry.
    static std::vector<std::string> lines();
    static void clear();
    static void setObserver(Observer observer);
};

} // namespace services
