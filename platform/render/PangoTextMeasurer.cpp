#include "platform/render/PangoTextMeasurer.h"

#include "platform/render/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace render {

namespace {

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// The layout an editable text is set in: broken to `width`, never cut short.
LayoutPtr wrappedLayout(const std::string& text, const ui::TextStyle& style, double width) {
    ui::TextStyle s = style;
    s.numberOfLines = 0;
    return {TextLayout::createLayout(nullptr, text, s, std::max(1.0, width)), &g_object_unref};
}

} // namespace

ui::Size PangoTextMeasurer::measure(const std::string& text, const ui::TextStyle& style,
                                    double maxWidth) const {
    return TextLayout::measure(text, style, maxWidth);
}

ui::Rect PangoTextMeasurer::caretRect(const std::string& text, const ui::TextStyle& style, double width,
                                      size_t index) const {
    auto layout = wrappedLayout(text, style, width);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout.get(), int(std::min(index, text.size())), &strong, nullptr);
    return {double(strong.x) / PANGO_SCALE, double(strong.y) / PANGO_SCALE, 0,
            double(strong.height) / PANGO_SCALE};
}

size_t PangoTextMeasurer::caretIndexAt(const std::string& text, const ui::TextStyle& style, double width,
                                       ui::Point point) const {
    auto layout = wrappedLayout(text, style, width);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout.get(), int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index,
                             &trailing);
    // Past the middle of a character the caret goes after it.
    const char* p = text.c_str() + std::clamp<size_t>(index, 0, text.size());
    for (; trailing > 0 && *p; --trailing)
        p = g_utf8_next_char(p);
    return size_t(p - text.c_str());
}

} // namespace render
