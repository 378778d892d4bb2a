#include "platform/ui/Device.h"

#include <cstdlib>

namespace ui {

Device& Device::current() {
    static Device device;
    return device;
}

double Device::systemVersionNumber() const {
    // "7.0.4" reads as 7.0: the leading number with its first fraction.
    const char* s = systemVersion_.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    return end == s ? 0 : v;
}

void Device::reset() {
    *this = Device();
}

} // namespace ui
