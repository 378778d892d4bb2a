#pragma once

#include "platform/ui/Geometry.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>

namespace render {

// One pixel, straight (not premultiplied) 8-bit RGBA.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// A picture drawn by the renderer: a cairo ARGB32 image surface (native
// 32-bit words 0xAARRGGBB, premultiplied) of `width` x `height` pixels at
// `scale` pixels per point. Move-only.
class Surface {
  public:
    Surface(int width, int height, double scale);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    double scale() const { return scale_; }
    cairo_surface_t* cairo() const { return surface_; }

    // Raw rows for uploading (e.g. an SDL texture of format ARGB8888).
    const uint8_t* data() const;
    int stride() const;

    // Clear outside the picture.
    Rgba pixel(int x, int y) const;
    // The pixel under a point given in points.
    Rgba pixelAtPoint(ui::Point p) const;

    // Writes a PNG through a temporary file and a rename.
    bool writePng(const std::filesystem::path& path) const;

  private:
    int width_, height_;
    double scale_;
    cairo_surface_t* surface_;
};

} // namespace render
