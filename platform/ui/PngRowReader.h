#pragma once

#include "platform/ui/RowDecoder.h"

#include <cstddef>
#include <string_view>

namespace ui {

// RowDecoder's PNG reader (libpng): every colour type and depth as 8-bit
// RGBA. An interlaced picture shrunk to half its height or less is read
// as the rows of its last pass (every odd row, whole), which needs no more
// than a row; drawn larger, it is read whole.
class PngRowReader {
  public:
    static bool recognizes(std::string_view bytes);
    static RowDecoder::Result read(std::string_view bytes, int wantHeight, const RowDecoder::Start& start,
                                   const RowDecoder::Row& row);
    // The chunks run whole to IEND with sound checksums, and the first
    // `pixels` pixels (pass by pass for an interlaced picture) decode.
    static RowDecoder::Result check(std::string_view bytes, size_t pixels);
};

} // namespace ui
