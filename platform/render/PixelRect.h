#pragma once

#include <algorithm>
#include <cmath>

namespace render {

// A rectangle of whole pixels of a picture: columns x0 to x1 - 1, rows y0
// to y1 - 1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    int width() const { return std::max(0, x1 - x0); }
    int height() const { return std::max(0, y1 - y0); }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return long(width()) * long(height()); }
    bool operator==(const PixelRect&) const = default;

    PixelRect intersected(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool intersects(const PixelRect& o) const { return !intersected(o).empty(); }
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect united(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }

    // The pixels that a rectangle given in pixel coordinates touches.
    static PixelRect around(double left, double top, double right, double bottom) {
        auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        return {clampInt(std::floor(left)), clampInt(std::floor(top)), clampInt(std::ceil(right)),
                clampInt(std::ceil(bottom))};
    }
};

} // namespace render
