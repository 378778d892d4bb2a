#pragma once

#include "platform/core/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Takes the process log's lines (from any thread) for its own life, then
// puts standard error back.
class LogCapture {
  public:
    LogCapture() {
        core::Log::setSink([this](core::Log::Level, const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { core::Log::setSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines that begin with `prefix`.
    std::vector<std::string> linesFrom(const std::string& prefix) const {
        std::vector<std::string> found;
        for (auto& line : lines())
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace testsupport
