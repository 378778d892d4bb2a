#pragma once

// Small encoded pictures made in the test: PNG through cairo, GIF by hand.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testimages {

struct Px {
    uint8_t r, g, b, a;
};

// A PNG of w x h pixels coloured by `at(x, y)`.
inline std::string png(int w, int h, const std::function<Px(int, int)>& at) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            Px p = at(x, y);
            auto pre = [&](uint8_t c) { return uint32_t(c) * p.a / 255; };
            row[x] = (uint32_t(p.a) << 24) | (pre(p.r) << 16) | (pre(p.g) << 8) | pre(p.b);
        }
    }
    cairo_surface_mark_dirty(s);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* c, const unsigned char* d, unsigned n) {
            static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

inline std::string solidPng(int w, int h, Px c) {
    return png(w, h, [c](int, int) { return c; });
}

// A GIF of frames of palette indices (0 red, 1 green, 2 blue, 3 white),
// each w x h, with delays in hundredths of a second. The image data is LZW
// with a clear code before every pixel, so codes stay 3 bits wide.
inline std::string gif(int w, int h, const std::vector<std::vector<uint8_t>>& frames, int delayCs) {
    std::string out = "GIF89a";
    auto u16 = [&](int v) {
        out.push_back(char(v & 0xff));
        out.push_back(char((v >> 8) & 0xff));
    };
    u16(w);
    u16(h);
    out += std::string("\x91\x00\x00", 3); // global table of 4 colours
    out += std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    out += std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const auto& frame : frames) {
        out += std::string("\x21\xf9\x04\x04", 4);
        u16(delayCs);
        out += std::string("\x00\x00", 2);
        out.push_back(0x2c);
        u16(0), u16(0), u16(w), u16(h);
        out.push_back(0);
        out.push_back(2); // minimum code size
        std::vector<uint8_t> bytes;
        uint32_t acc = 0;
        int bits = 0;
        auto code = [&](uint32_t c) {
            acc |= c << bits;
            bits += 3;
            while (bits >= 8) {
                bytes.push_back(uint8_t(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (uint8_t index : frame) {
            code(4); // clear
            code(index);
        }
        code(5); // end
        if (bits > 0) bytes.push_back(uint8_t(acc & 0xff));
        for (size_t i = 0; i < bytes.size(); i += 255) {
            size_t n = std::min<size_t>(255, bytes.size() - i);
            out.push_back(char(n));
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
        }
        out.push_back(0);
    }
    out.push_back(0x3b);
    return out;
}

} // namespace testimages
