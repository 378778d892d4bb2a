#pragma once
#include <cairo.h>
#include <string>

#include "tools/make_resources/Paint.h"

namespace mkres {

// Draws a flat icon named `name` centred on (cx, cy) within a square of side `s`, in colour `ink`.
// Unknown names draw a plain dot.
void drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, Rgb ink);

} // namespace mkres
