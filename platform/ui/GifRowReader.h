#pragma once

#include "platform/ui/RowDecoder.h"

#include <cstddef>
#include <string_view>

namespace ui {

// RowDecoder's GIF reader (giflib): the first frame on a clear canvas of
// the file's screen size, as the whole-picture decoder composes it. A frame
// stored row by row is read with one row of memory; an interlaced one keeps
// its colour indices (a byte a pixel) until its rows can go out in order.
class GifRowReader {
  public:
    static bool recognizes(std::string_view bytes);
    static RowDecoder::Result read(std::string_view bytes, const RowDecoder::Start& start,
                                   const RowDecoder::Row& row);
    // The first frame's data runs whole to its end, and its first `pixels`
    // pixels decode.
    static RowDecoder::Result check(std::string_view bytes, size_t pixels);
};

} // namespace ui
