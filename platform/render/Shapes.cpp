/*
 * Path and colour helpers: roundedRect traces four quarter arcs clockwise from the top right, and
 * setColor hands the colour's straight RGBA to cairo as the source.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <numbers>

namespace render {

void Shapes::roundedRect(cairo_t* cr, const ui::Rect& r, double radius) {
    // A 40x10 rectangle asked for radius 8 gets 5, so the arcs meet; a radius of zero or less
    // gives a plain rectangle.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) return cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    constexpr double pi = std::numbers::pi;
    // A new sub-path keeps the first arc from being joined to the current point by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void Shapes::setColor(cairo_t* cr, const ui::Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

} // namespace render
