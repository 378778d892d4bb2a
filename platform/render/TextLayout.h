#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyle.h"

#include <cairo.h>
#include <pango/pango-layout.h>

#include <string>
#include <vector>

namespace render {

using TextStyle = ui::TextStyle;

// Text set with pango. Fonts: the system font (and the phone's usual
// families) map to "WenQuanYi Micro Hei", which also covers Chinese; other
// names are tried first with that family as the fallback. A wrapped
// paragraph never ends in one character alone (see LineBalancer).
class TextLayout {
  public:
    // Pango font family list for a font name.
    static std::string familyFor(const std::string& fontName);

    // Size the text takes when set no wider than `maxWidth` (0 = unlimited).
    static ui::Size measure(const std::string& text, const TextStyle& style, double maxWidth = 0);

    // Draws the text in `box` (local coordinates), vertically centred as a
    // label does, aligned and truncated per the style. A NUL or a byte that
    // is no UTF-8 character shows as U+FFFD, here and wherever text is set.
    static void draw(cairo_t* cr, const std::string& text, const TextStyle& style, const ui::Rect& box);

    // The lines `draw` sets the text in when `width` wide and `height` tall
    // (0: tall enough for all of them), each without its trailing blanks.
    static std::vector<std::string> lines(const std::string& text, const TextStyle& style, double width,
                                          double height = 0);

    // The pango layout an editable text is set in when `width` wide, made on
    // `cr` (a measuring context when null): broken where the width ends, so
    // that its lines stay put while typing. The caller owns it (g_object_unref).
    static PangoLayout* createLayout(cairo_t* cr, const std::string& text, const TextStyle& style,
                                     double width);
};

} // namespace render
