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

// The decoder behind Image and GifImage: stb_image for whole pictures,
// RowDecoder for pictures shrunk as they are read. The size is read from
// the header first and pictures larger than kMaxSide pixels on a side are
// refused before any pixel is decoded: a small file must not become a huge
// bitmap. The cap is well above the app's own art. Whole decodes larger
// than LargeDecodeGate::kLargeBytes run one at a time in the process, so
// pictures decoded at once on several threads cannot add up.
class ImageDecoder {
  public:
    static constexpr int kMaxSide = 4096;
    // All frames of a GIF together: a few kilobytes of repeated frames must
    // not become gigabytes of pixels either.
    static constexpr size_t kMaxGifBytes = 256u << 20;

    static std::optional<DecodedPixels> decode(std::string_view bytes);
    // The picture shrunk to at most maxWidth x maxHeight pixels (each side
    // on its own; never enlarged). PNG, JPEG and GIF (its first frame), of
    // every kind, are shrunk row by row as they are read, without their
    // full-size pixels; other pictures are decoded whole first.
    static std::optional<DecodedPixels> decodeScaled(std::string_view bytes, int maxWidth, int maxHeight);
    // Whether the picture is one the decoder reads, within the caps: its
    // file is whole to its end (a download cut short fails) and its first
    // kCheckPixels pixels decode (a one-scan JPEG is read whole at 1/8, a
    // progressive one's scans only walked). A check of downloaded bytes that
    // holds no picture (other formats than PNG, JPEG and GIF are decoded
    // whole, small).
    static constexpr size_t kCheckPixels = 1u << 20;
    static bool looksDecodable(std::string_view bytes);
    // Width and height from the picture's header, without decoding its
    // pixels; nullopt when the bytes are no picture the decoder knows.
    static std::optional<std::pair<int, int>> dimensions(std::string_view bytes);
    // Every frame of a GIF, composed, and each frame's delay in milliseconds.
    // Empty when the bytes are not a GIF or its frames exceed kMaxGifBytes.
    static std::vector<DecodedPixels> decodeGif(std::string_view bytes, std::vector<int>& delaysMs);
};

} // namespace ui
