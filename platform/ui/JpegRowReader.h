#pragma once

#include "platform/ui/RowDecoder.h"

#include <string_view>

namespace ui {

// RowDecoder's JPEG reader (libjpeg): baseline and progressive, grey, YCbCr,
// CMYK and YCCK (Adobe's inverted CMYK too) as RGBA, at the smallest of
// libjpeg's scales (down to 1/8) that still gives the size asked; at 1/8 a
// progressive file is read only until its DC scans are in. A file cut
// before its last row is broken. A progressive (or other multi-scan) file
// holds its coefficients while it is read: such reads pass the
// large-decode gate.
class JpegRowReader {
  public:
    // Scans a file may have; encoders write a few dozen at most.
    static constexpr int kMaxScans = 200;

    static bool recognizes(std::string_view bytes);
    static RowDecoder::Result read(std::string_view bytes, int wantWidth, int wantHeight,
                                   const RowDecoder::Start& start, const RowDecoder::Row& row);
    // The file's markers run to its end, its header reads, and a one-scan
    // file reads at 1/8 (at most 512 x 512 pixels made). A progressive
    // file's scans are not decoded: that needs all its coefficients (48 MB
    // for 4096 x 4096), the cost of drawing it.
    static RowDecoder::Result check(std::string_view bytes);

  private:
    static RowDecoder::Result decode(std::string_view bytes, int wantWidth, int wantHeight,
                                     const RowDecoder::Start& start, const RowDecoder::Row& row,
                                     bool multiScanHeaderOnly);
};

} // namespace ui
