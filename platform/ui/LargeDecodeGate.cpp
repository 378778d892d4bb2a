#include "platform/ui/LargeDecodeGate.h"

namespace ui {

std::unique_lock<std::mutex> LargeDecodeGate::enter(size_t bytes) {
    // Never destroyed: a worker may still decode while the process exits.
    static auto* gate = new std::mutex();
    if (bytes <= kLargeBytes) return {};
    return std::unique_lock(*gate);
}

} // namespace ui
