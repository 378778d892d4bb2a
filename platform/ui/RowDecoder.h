#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace ui {

// Reads a PNG (libpng), a JPEG (libjpeg) or a GIF's first frame (giflib)
// one row at a time, as straight RGBA, so that a large picture can be
// shrunk while it is read without its full-size pixels ever being held.
// Every kind of these files is read so: interlaced and 16-bit PNGs,
// progressive and CMYK JPEGs, interlaced GIFs. Other formats are left to
// the whole-picture decoder.
class RowDecoder {
  public:
    enum class Result { Read, Stopped, Broken, Unsupported };
    // Called once with the size of the rows to come; returns false to stop.
    using Start = std::function<bool(int width, int height)>;
    // Called for each row in order: width RGBA pixels; returns false to
    // read no further (Stopped).
    using Row = std::function<bool(const uint8_t* rgba)>;

    // Reads every row. Broken: the picture is damaged or cut short, larger
    // than ImageDecoder::kMaxSide on a side, or `start` refused it (rows
    // already delivered stay delivered). Unsupported: nothing was delivered.
    // The picture may be delivered at a reduced size no smaller than
    // `wantWidth` x `wantHeight`, which `start` hears: a JPEG at a power of
    // two down to 1/8, an interlaced PNG as its odd rows (its last pass).
    static Result read(std::string_view bytes, int wantWidth, int wantHeight, const Start& start,
                       const Row& row);

    // Whether the picture is whole (its file runs to its proper end) and its
    // first `pixels` pixels, in the order the file stores them, decode: Read
    // or Broken; Unsupported for other formats. Holds no picture.
    static Result check(std::string_view bytes, size_t pixels);
};

} // namespace ui
