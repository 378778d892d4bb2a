#include "platform/ui/BoxScaler.h"

#include <algorithm>

namespace ui {

namespace {

// Source positions to average for each of `target` spans of `source`:
// every one of a short span, kSamples evenly spaced ones of a long span.
// Calls use(sourceIndex, targetIndex) in increasing source order.
template <class Use> void samples(int source, int target, Use use) {
    for (int t = 0; t < target; ++t) {
        int from = int((int64_t(t) * source + target - 1) / target);
        int to = int((int64_t(t + 1) * source + target - 1) / target);
        int span = to - from, k = std::min(span, BoxScaler::kSamples);
        for (int i = 0; i < k; ++i)
            use(from + i * span / k, t);
    }
}

} // namespace

BoxScaler::BoxScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sw_(std::max(sourceWidth, 1)), sh_(std::max(sourceHeight, 1)), tw_(std::clamp(targetWidth, 1, sw_)),
      th_(std::clamp(targetHeight, 1, sh_)), rowUsed_(size_t(sh_)), sums_(size_t(tw_) * 5, 0) {
    samples(sh_, th_, [this](int y, int) { rowUsed_[size_t(y)] = true; });
    samples(sw_, tw_, [this](int x, int t) { columns_.emplace_back(x, t); });
    out_.width = tw_;
    out_.height = th_;
    out_.rgba.assign(size_t(tw_) * size_t(th_) * 4, 0);
}

void BoxScaler::addRow(const uint8_t* rgba) {
    if (y_ >= sh_) return;
    int y = y_++;
    if (!rowUsed_[size_t(y)]) return;
    // The target row of source row y: the one whose span holds it.
    int row = int(int64_t(y) * th_ / sh_);
    if (row != row_) flushRow();
    row_ = row;
    for (auto [x, t] : columns_) {
        const uint8_t* p = rgba + size_t(x) * 4;
        uint64_t* s = &sums_[size_t(t) * 5];
        uint64_t a = p[3];
        s[0] += p[0] * a;
        s[1] += p[1] * a;
        s[2] += p[2] * a;
        s[3] += a;
        s[4] += 1;
    }
}

void BoxScaler::flushRow() {
    uint8_t* out = out_.rgba.data() + size_t(row_) * size_t(tw_) * 4;
    for (int x = 0; x < tw_; ++x) {
        uint64_t* s = &sums_[size_t(x) * 5];
        if (s[4] > 0) {
            uint64_t alpha = s[3];
            for (int c = 0; c < 3; ++c)
                out[size_t(x) * 4 + size_t(c)] = alpha ? uint8_t((s[c] + alpha / 2) / alpha) : 0;
            out[size_t(x) * 4 + 3] = uint8_t((alpha + s[4] / 2) / s[4]);
        }
        std::fill(s, s + 5, 0);
    }
}

DecodedPixels BoxScaler::finish() {
    flushRow();
    y_ = sh_;
    return std::move(out_);
}

} // namespace ui
