/*
 * Captures render surfaces as packed 24-bit pixels, writes them as PNG through cairo, and compares
 * captures. of copies each row by stride and drops the top byte. between counts compared and
 * differing pixels outside the ignored rectangles. highlight paints a diff image. Both comparisons
 * use the same per-channel tolerance test.
 */
#include "tests/window/Picture.h"

#include "platform/render/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace windowtest {

namespace {

// Scans every rectangle for each pixel, so comparison cost grows with pixel count times rectangle
// count.
bool ignoredAt(const std::vector<PixelRect>& ignored, int x, int y) {
    return std::any_of(ignored.begin(), ignored.end(),
                       [x, y](const PixelRect& r) { return r.contains(x, y); });
}

// Only the low three bytes are checked, one at a time; with tolerance 2, 0x102030 against 0x102033
// differs by 3 in the low byte and returns true.
bool differs(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        int ca = int(a >> shift) & 0xff, cb = int(b >> shift) & 0xff;
        if (std::abs(ca - cb) > tolerance) return true;
    }
    return false;
}

} // namespace

Picture Picture::of(const render::Surface& surface) {
    Picture p;
    p.width = surface.width();
    p.height = surface.height();
    // size_t products keep large surfaces from overflowing int.
    p.pixels.resize(size_t(p.width) * size_t(p.height));
    const uint8_t* data = surface.data();
    for (int y = 0; y < p.height; ++y) {
        // Rows are addressed by stride, not width, since the surface row may be longer than
        // width*4 bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(surface.stride()));
        for (int x = 0; x < p.width; ++x)
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = row[x] & 0xffffff;
    }
    return p;
}

bool Picture::writePng(const std::filesystem::path& path) const {
    if (empty()) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo needs a flush before its data is written directly and mark_dirty afterwards.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        std::memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(width)], size_t(width) * 4);
    cairo_surface_mark_dirty(s);
    // The surface is destroyed whether or not the write succeeded.
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

PictureDifference PictureDifference::between(const Picture& a, const Picture& b,
                                             const std::vector<PixelRect>& ignored, int tolerance) {
    PictureDifference d;
    // Mismatched sizes or an empty first picture return d with nothing counted.
    if (a.width != b.width || a.height != b.height || a.empty()) return d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (ignoredAt(ignored, x, y)) continue;
            ++d.compared;
            if (differs(a.at(x, y), b.at(x, y), tolerance)) ++d.differing;
        }
    return d;
}

Picture PictureDifference::highlight(const Picture& a, const Picture& b,
                                     const std::vector<PixelRect>& ignored, int tolerance) {
    Picture out = a;
    // A size mismatch returns an unmarked copy of a.
    if (a.width != b.width || a.height != b.height) return out;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            uint32_t& p = out.pixels[size_t(y) * size_t(a.width) + size_t(x)];
            // Ignored pixels turn blue, differing ones red, and the rest are dimmed to a quarter;
            // the mask strips bits shifted in from the next channel, so 0x80c0ff becomes 0x20303f.
            if (ignoredAt(ignored, x, y))
                p = 0x0000c0;
            else if (differs(a.at(x, y), b.at(x, y), tolerance))
                p = 0xff0000;
            else
                p = (p >> 2) & 0x3f3f3f;
        }
    return out;
}

} // namespace windowtest
