#pragma once

#include <fstream>
#include <string>

namespace testsupport {

// A memory figure of this process from Linux's /proc/self/status, in MB.
inline double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024;
    return 0;
}

// Resident memory now.
inline double residentMegabytes() {
    return statusMegabytes("VmRSS:");
}

// Peak resident memory since the last reset.
inline double peakMegabytes() {
    return statusMegabytes("VmHWM:");
}

// Starts the peak over from the memory resident now.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace testsupport
