/*
 * Turns cairo drawings into image data: renderSurface runs a drawing callback on a new transparent
 * ARGB32 surface scaled from points to pixels, and the other functions read that surface back as
 * PNG bytes, as JPEG bytes flattened on white, or as a frame of raw pixel words. The caller owns
 * the returned surface and destroys it after encoding.
 */
#include "tools/make_resources/ImageFiles.h"

#include <cmath>
#include <cstring>

// The writer's implementation is compiled here; its own code is not ours to warn about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace mkres {

cairo_surface_t* renderSurface(double w, double h, double scale, const std::function<void(cairo_t*)>& draw) {
    // Pixel size rounds to nearest: 100.3 points at scale 1.5 gives 150.45, so 150 pixels.
    int pw = int(std::lround(w * scale)), ph = int(std::lround(h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

std::vector<uint8_t> pngBytes(cairo_surface_t* surface) {
    std::vector<uint8_t> out;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* v = static_cast<std::vector<uint8_t>*>(closure);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

std::vector<uint8_t> jpegBytes(cairo_surface_t* surface, int quality) {
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            // An ARGB32 pixel is one native-endian word with alpha in its top byte, so it is read
            // as a whole word.
            std::memcpy(&p, data + y * stride + x * 4, 4);
            uint32_t a = p >> 24;
            // Premultiplied colour over white.
            for (int c = 0; c < 3; ++c) {
                uint32_t v = (p >> (16 - 8 * c)) & 255;
                // Colour is premultiplied, so v never exceeds a and the sum stays within 255:
                // a=128, v=64 gives 191, and a fully transparent pixel becomes white.
                rgb[(size_t(y) * w + x) * 3 + c] = uint8_t(v + (255 - a));
            }
        }
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* context, void* bytes, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(context);
            auto* b = static_cast<uint8_t*>(bytes);
            v->insert(v->end(), b, b + size);
        },
        &out, w, h, 3, rgb.data(), quality);
    return out;
}

RgbaFrame frameOf(cairo_surface_t* surface) {
    RgbaFrame f;
    f.width = cairo_image_surface_get_width(surface);
    f.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    f.pixels.resize(size_t(f.width) * f.height);
    for (int y = 0; y < f.height; ++y)
        std::memcpy(&f.pixels[size_t(y) * f.width], data + y * stride, size_t(f.width) * 4);
    return f;
}

} // namespace mkres
