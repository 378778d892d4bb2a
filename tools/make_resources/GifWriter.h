#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkres {

// One frame in cairo's ARGB32 layout (premultiplied, native-endian 32-bit pixels).
struct RgbaFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Writes a looping GIF89a animation: one global palette chosen from all frames (index 0 is
// transparent for pixels under half opacity), LZW-compressed frames, fixed frame delay.
class GifWriter {
  public:
    static std::vector<uint8_t> encode(const std::vector<RgbaFrame>& frames, int delayCentiseconds);
};

} // namespace mkres
