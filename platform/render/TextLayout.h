#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

namespace render {

// How to set a piece of text.
struct TextStyle {
    ui::Font font;
    ui::Color color = ui::Color::black();
    ui::TextAlignment alignment = ui::TextAlignment::Left;
    int numberOfLines = 1; // 0 = as many as needed
    ui::LineBreakMode lineBreak = ui::LineBreakMode::TruncateTail;
    std::optional<ui::Color> shadowColor;
    ui::Size shadowOffset{0, -1};
    std::optional<ui::TextOutline> outline; // stroked first, the fill drawn over it
    std::vector<ui::TextAttributeRun> runs;
};

// Text set with pango. Fonts: the system font (and the phone's usual
// families) map to "WenQuanYi Micro Hei", which also covers Chinese; other
// names are tried first with that family as the fallback.
class TextLayout {
  public:
    // Pango font family list for a font name.
    static std::string familyFor(const std::string& fontName);

    // Size the text takes when set no wider than `maxWidth` (0 = unlimited).
    static ui::Size measure(const std::string& text, const TextStyle& style, double maxWidth = 0);

    // Draws the text in `box` (local coordinates), vertically centred as a
    // label does, aligned and truncated per the style.
    static void draw(cairo_t* cr, const std::string& text, const TextStyle& style, const ui::Rect& box);

    // The style a label draws with now (colour by highlight; font shrunk
    // to fit when the label asks for it and `width` is too small).
    static TextStyle styleOf(const ui::Label& label, double width);
};

} // namespace render
