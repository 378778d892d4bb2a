#pragma once

#include <cstddef>
#include <mutex>

namespace ui {

// Decodes that hold much memory for a while (a whole picture, a JPEG's
// coefficients of every scan) pass one at a time through this gate, so
// that pictures decoded at once on several threads cannot add up.
class LargeDecodeGate {
  public:
    static constexpr size_t kLargeBytes = 16u << 20;

    // Holds the gate while the returned lock lives, when `bytes` is over
    // kLargeBytes; holds nothing otherwise. Never nest two holds.
    static std::unique_lock<std::mutex> enter(size_t bytes);
};

} // namespace ui
