#pragma once

#include <fstream>
#include <string>

namespace testsupport {

// The process's peak resident memory since the last reset, in MB (Linux's
// VmHWM).
inline double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Starts the peak over from the memory resident now.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace testsupport
