#pragma once

#include <cairo.h>

namespace ui {
class View;
}

namespace render {

// Draws what a view of a known kind shows of its own (text, image, track
// and thumb, dots, spinner) into its local rectangle, between its
// background and its subviews.
class ViewPainter {
  public:
    static void paintContent(cairo_t* cr, ui::View& view);
};

} // namespace render
