#pragma once

#include "platform/ui/Geometry.h"

#include <cairo.h>

namespace render {

// Path and colour helpers shared by the painters.
struct Shapes {
    // Adds a rectangle with round corners (radius capped at half a side) to the path.
    static void roundedRect(cairo_t* cr, const ui::Rect& r, double radius);
    static void setColor(cairo_t* cr, const ui::Color& c);
};

} // namespace render
