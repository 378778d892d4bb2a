#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ui {

// Reads a PNG (libpng) or a JPEG (libjpeg) one row at a time, as straight
// RGBA, so a large picture can be shrunk while it is read without its
// full-size pixels ever being held. Pictures these readers cannot stream
// (other formats, interlaced PNGs, progressive or CMYK JPEGs) are left to
// the whole-picture decoder.
class RowDecoder {
  public:
    enum class Result { Read, Stopped, Broken, Unsupported };
    // Called once with the size of the rows to come; returns false to stop.
    using Start = std::function<bool(int width, int height)>;
    // Called for each row in order: width RGBA pixels; returns false to
    // read no further (Stopped).
    using Row = std::function<bool(const uint8_t* rgba)>;

    // Reads every row. Broken: the picture is damaged, larger than
    // ImageDecoder::kMaxSide on a side, or `start` refused it (rows already
    // delivered stay delivered). Unsupported: nothing was delivered.
    // A JPEG may be delivered at a reduced size (a power of two down to
    // 1/8) no smaller than `wantWidth` x `wantHeight`; `start` hears the
    // size that is delivered.
    static Result read(std::string_view bytes, int wantWidth, int wantHeight, const Start& start,
                       const Row& row);

  private:
    static Result readPng(std::string_view bytes, const Start& start, const Row& row);
    static Result readJpeg(std::string_view bytes, int wantWidth, int wantHeight, const Start& start,
                           const Row& row);
};

} // namespace ui
