#pragma once

#include "platform/ui/Geometry.h"

#include <cairo.h>

namespace ui {
class View;
}

namespace render {

class Fingerprint;

// Draws what a view of a known kind shows of its own (text, image, track
// and thumb, dots, spinner) into its local rectangle, between its
// background and its subviews. Each kind drawn also says what its drawing
// depends on and where it may reach, which tells when and where it needs
// drawing again.
class ViewPainter {
  public:
    static void paintContent(cairo_t* cr, ui::View& view);
    // Adds what paintContent's drawing of `view` depends on beyond its size.
    static void describeContent(Fingerprint& fingerprint, ui::View& view);
    // Local rectangle that paintContent may draw in when `view`'s own is
    // `box` (the content is clipped to it); empty for plain views.
    static ui::Rect contentExtent(ui::View& view, const ui::Rect& box);
};

} // namespace render
