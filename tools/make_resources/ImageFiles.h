#pragma once
#include <cairo.h>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/make_resources/GifWriter.h"

namespace mkres {

// Runs `draw` on a transparent canvas of w x h points at `scale` pixels per point.
cairo_surface_t* renderSurface(double w, double h, double scale, const std::function<void(cairo_t*)>& draw);

std::vector<uint8_t> pngBytes(cairo_surface_t* surface);
// JPEG of the surface flattened on white.
std::vector<uint8_t> jpegBytes(cairo_surface_t* surface, int quality);
RgbaFrame frameOf(cairo_surface_t* surface);

} // namespace mkres
