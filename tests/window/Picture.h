#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace render {
class Surface;
}

namespace windowtest {

// A rectangle of pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// An opaque picture: 0xRRGGBB words, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The renderer's picture with its alpha dropped (the screen is opaque).
    static Picture of(const render::Surface& surface);
    bool writePng(const std::filesystem::path& path) const;
};

// How two pictures of one size differ outside the ignored areas: a pixel
// differs when one of its channels differs by more than `tolerance`.
struct PictureDifference {
    long compared = 0, differing = 0;
    double fraction() const { return compared ? double(differing) / double(compared) : 1; }

    static PictureDifference between(const Picture& a, const Picture& b,
                                     const std::vector<PixelRect>& ignored, int tolerance);
    // `a` dimmed with the differing pixels in red; ignored areas blue.
    static Picture highlight(const Picture& a, const Picture& b, const std::vector<PixelRect>& ignored,
                             int tolerance);
};

} // namespace windowtest
