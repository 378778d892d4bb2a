/*
 * Owns one cairo ARGB32 image surface together with its pixel size and scale. Moving hands the
 * pointer over and nulls the source, so exactly one destructor frees it. Pixel reads flush pending
 * drawing and undo premultiplication; writePng encodes into memory and passes the bytes to
 * Files::writeAtomic.
 */
#include "platform/render/Surface.h"

#include "platform/core/Files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace render {

// Sizes below one pixel are raised to one before the surface is created.
Surface::Surface(int width, int height, double scale)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), scale_(scale),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {}

Surface::~Surface() {
    if (surface_) cairo_surface_destroy(surface_);
}

Surface::Surface(Surface&& other) noexcept
    : width_(other.width_), height_(other.height_), scale_(other.scale_),
      surface_(std::exchange(other.surface_, nullptr)) {}

// Self-move is skipped, otherwise the surface would be destroyed and then adopted.
Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        width_ = other.width_, height_ = other.height_, scale_ = other.scale_;
        surface_ = std::exchange(other.surface_, nullptr);
    }
    return *this;
}

const uint8_t* Surface::data() const {
    // Flushing makes cairo's pending drawing reach memory before the caller reads it.
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

int Surface::stride() const {
    return cairo_image_surface_get_stride(surface_);
}

Rgba Surface::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* row = data() + size_t(y) * size_t(stride());
    uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
    uint8_t a = uint8_t(word >> 24);
    if (a == 0) return {};
    // Undoes premultiplication with rounding: alpha 128 and stored red 64 give (16320 + 64) / 128
    // = 128; results are capped at 255.
    auto un = [a](uint32_t c) { return uint8_t(std::min(255u, (c * 255 + a / 2) / a)); };
    return {un((word >> 16) & 0xff), un((word >> 8) & 0xff), un(word & 0xff), a};
}

Rgba Surface::pixelAtPoint(ui::Point p) const {
    // Points to pixels by flooring: at scale 2, point (10.7, 3.2) reads pixel (21, 6).
    return pixel(int(std::floor(p.x * scale_)), int(std::floor(p.y * scale_)));
}

bool Surface::writePng(const std::filesystem::path& path) const {
    if (!surface_) return false;
    std::string bytes;
    auto append = [](void* closure, const unsigned char* d, unsigned int n) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(d), n);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_flush(surface_);
    // The whole PNG is encoded before anything is written, so an encoding failure leaves the path
    // untouched.
    if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS) return false;
    return core::Files::writeAtomic(path, bytes);
}

} // namespace render
