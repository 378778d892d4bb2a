#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// Decoded pixels: straight RGBA, rows top to bottom.
struct DecodedPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The decoder behind Image and GifImage (stb_image). The size is read from
// the header first and pictures larger than kMaxSide pixels on a side are
// refused before any pixel is decoded: a small file must not become a huge
// bitmap. The cap is well above the app's own art.
class ImageDecoder {
  public:
    static constexpr int kMaxSide = 4096;
    // All frames of a GIF together: a few kilobytes of repeated frames must
    // not become gigabytes of pixels either.
    static constexpr size_t kMaxGifBytes = 256u << 20;

    static std::optional<DecodedPixels> decode(std::string_view bytes);
    // Width and height from the picture's header, without decoding its
    // pixels; nullopt when the bytes are no picture the decoder knows.
    static std::optional<std::pair<int, int>> dimensions(std::string_view bytes);
    // Every frame of a GIF, composed, and each frame's delay in milliseconds.
    // Empty when the bytes are not a GIF or its frames exceed kMaxGifBytes.
    static std::vector<DecodedPixels> decodeGif(std::string_view bytes, std::vector<int>& delaysMs);
};

} // namespace ui
