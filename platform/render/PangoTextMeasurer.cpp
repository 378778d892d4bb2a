/*
 * Answers an editor's questions about the caret with pango, so the caret follows the same line
 * breaks the text is drawn with. Measuring goes to TextLayout; placing the caret and hit-testing
 * build a layout broken to the editing width with no line limit. Stepping the caret uses pango's
 * log attributes: caretPlaces marks each character that may hold the caret, and the walks move one
 * UTF-8 character at a time until they reach a marked place. Every index taken or returned is a
 * byte offset into the UTF-8 text.
 */
#include "platform/render/PangoTextMeasurer.h"

#include "platform/render/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace render {

namespace {

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// The layout an editable text is set in: broken to `width`, never cut short.
LayoutPtr wrappedLayout(const std::string& text, const ui::TextStyle& style, double width) {
    ui::TextStyle s = style;
    // Zero lines means no limit, so a caret past a style's line count still gets a place. The
    // width is kept at 1 or more, so a width of 0 becomes 1.
    s.numberOfLines = 0;
    return {TextLayout::createLayout(nullptr, text, s, std::max(1.0, width)), &g_object_unref};
}

// Where pango lets the caret stand in `text` (valid UTF-8): one flag per
// character and one more for the end.
std::vector<bool> caretPlaces(const std::string& text) {
    const int characters = int(g_utf8_strlen(text.c_str(), gssize(text.size())));
    // pango_get_log_attrs wants one attribute per character plus one for the end, so "ab" needs 3.
    std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
    pango_get_log_attrs(text.c_str(), int(text.size()), -1, pango_language_get_default(), attrs.data(),
                        characters + 1);
    std::vector<bool> places;
    places.reserve(attrs.size());
    for (const auto& a : attrs)
        places.push_back(a.is_cursor_position);
    return places;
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
    // An index past the text is held at its end. The caret has zero width, and pango units are
    // divided by PANGO_SCALE to give points.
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
    // Moves past as many characters as trailing counts, stopping at the text's end.
    for (; trailing > 0 && *p; --trailing)
        p = g_utf8_next_char(p);
    return size_t(p - text.c_str());
}

size_t PangoTextMeasurer::previousCaretPlace(const std::string& text, size_t index) const {
    const auto places = caretPlaces(text);
    const char* base = text.c_str();
    const char* at = base + std::min(index, text.size());
    // The character offset follows the byte pointer, so places can be indexed by character. In
    // "aé", byte 3 is offset 2; one step back reaches byte 1 at offset 1.
    long offset = g_utf8_pointer_to_offset(base, at);
    while (at > base) {
        at = g_utf8_prev_char(at);
        // At the text's start the loop ends and 0 is returned.
        if (places[size_t(--offset)]) break;
    }
    return size_t(at - base);
}

size_t PangoTextMeasurer::nextCaretPlace(const std::string& text, size_t index) const {
    const auto places = caretPlaces(text);
    const char* base = text.c_str();
    const char* end = base + text.size();
    const char* at = base + std::min(index, text.size());
    long offset = g_utf8_pointer_to_offset(base, at);
    while (at < end) {
        at = g_utf8_next_char(at);
        // offset stays within the characters + 1 flags.
        if (places[size_t(++offset)]) break;
    }
    return size_t(at - base);
}

} // namespace render
