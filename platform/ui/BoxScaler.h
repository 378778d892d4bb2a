#pragma once

#include "platform/ui/ImageDecoder.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

// Shrinks a picture that arrives one row at a time: each target pixel is
// the average of the source pixels it covers, and a target row is written
// out as soon as its last source row has come. Holds one row of sums and
// the target pixels, never the source picture. Of a large span at most
// kSamples evenly spaced rows and columns are averaged, so shrinking a
// huge picture costs little more than reading it. Colours are weighted by
// their alpha, so clear pixels do not darken what they surround.
class BoxScaler {
  public:
    static constexpr int kSamples = 4;

    // Target sides are clamped to 1..source: a scaler never enlarges.
    BoxScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // The next source row: sourceWidth straight RGBA pixels.
    void addRow(const uint8_t* rgba);
    // The target pixels; rows whose source rows never came stay clear.
    DecodedPixels finish();

  private:
    void flushRow();

    int sw_, sh_, tw_, th_;
    int y_ = 0;
    int row_ = 0;                              // the target row being summed
    std::vector<bool> rowUsed_;                // per source row
    std::vector<std::pair<int, int>> columns_; // (source column, target column) sampled
    std::vector<uint64_t> sums_;               // per target pixel: r*a, g*a, b*a, a, count
    DecodedPixels out_;
};

} // namespace ui
