/*
 * Finds the smallest pixel rectangle holding every pixel where two images differ. It keeps the
 * answers for recent pairs in a static queue, which holds weak pointers so it keeps no image
 * alive. A pair is found only in the order it was first asked for.
 */
#include "platform/render/PictureDifference.h"

#include "platform/ui/Image.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace render {

namespace {

// The oldest pair is dropped once this many are kept.
constexpr size_t kRemembered = 64;

struct Pair {
    std::weak_ptr<ui::Image> a, b;
    PixelRect difference;
};

PixelRect compare(const ui::Image& a, const ui::Image& b) {
    int w = a.pixelWidth(), h = a.pixelHeight();
    if (w != b.pixelWidth() || h != b.pixelHeight())
        return {0, 0, std::max(w, b.pixelWidth()), std::max(h, b.pixelHeight())};
    const uint8_t* pa = a.rgba().data();
    const uint8_t* pb = b.rgba().data();
    const size_t row = size_t(w) * 4;
    // out starts inverted, so the first row that differs sets it. If no row differs it stays
    // empty.
    PixelRect out{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint8_t* ra = pa + size_t(y) * row;
        const uint8_t* rb = pb + size_t(y) * row;
        if (std::memcmp(ra, rb, row) == 0) continue;
        int x0 = 0, x1 = w;
        // Neither scan can leave the row, because the row is known to differ. Rows 3 and 5
        // differing in columns 2 to 4 give {2, 3, 5, 6}.
        while (std::memcmp(ra + size_t(x0) * 4, rb + size_t(x0) * 4, 4) == 0)
            ++x0;
        while (std::memcmp(ra + size_t(x1 - 1) * 4, rb + size_t(x1 - 1) * 4, 4) == 0)
            --x1;
        out = {std::min(out.x0, x0), std::min(out.y0, y), std::max(out.x1, x1), y + 1};
    }
    return out.empty() ? PixelRect{} : out;
}

} // namespace

PixelRect PictureDifference::between(const std::shared_ptr<ui::Image>& a,
                                     const std::shared_ptr<ui::Image>& b) {
    // Two null pointers, or one image compared with itself, give an empty rectangle.
    if (a == b) return {};
    if (!a || !b) {
        const auto& one = a ? a : b;
        return {0, 0, one->pixelWidth(), one->pixelHeight()};
    }
    static std::deque<Pair> remembered;
    for (const auto& p : remembered)
        if (p.a.lock() == a && p.b.lock() == b) return p.difference;
    PixelRect difference = compare(*a, *b);
    if (remembered.size() == kRemembered) remembered.pop_front();
    remembered.push_back({a, b, difference});
    return difference;
}

} // namespace render
