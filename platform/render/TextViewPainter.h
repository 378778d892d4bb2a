#pragma once

#include <cairo.h>

namespace ui {
class TextView;
}

namespace render {

// Draws an editable text view's content: its text (or placeholder) from the
// top, scrolled as the view says, the input method's composition underlined,
// and the caret while the view has the keyboard's focus.
class TextViewPainter {
  public:
    static void paint(cairo_t* cr, ui::TextView& view);
};

} // namespace render
