#include "platform/render/TextViewPainter.h"

#include "platform/render/LineBalancer.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/TextView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace render {

namespace {

const ui::Color kCaretColor = ui::Color::rgba(0.0, 0.478, 1.0);
const ui::Color kPlaceholderColor = ui::Color::white(0.7);
constexpr double kCaretWidth = 2;

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// Underlines the composition, which sits in the text at `from`.
void underline(PangoLayout* layout, size_t from, size_t length) {
    PangoAttrList* existing = pango_layout_get_attributes(layout);
    PangoAttrList* attrs = existing ? pango_attr_list_copy(existing) : pango_attr_list_new();
    PangoAttribute* line = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    line->start_index = guint(from);
    line->end_index = guint(from + length);
    pango_attr_list_insert(attrs, line);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

} // namespace

void TextViewPainter::paint(cairo_t* cr, ui::TextView& view) {
    ui::Rect box = view.textRect();
    if (box.width() <= 0 || box.height() <= 0) return;
    // The visible part of the text area: the scrolled text is cut at its edges.
    cairo_save(cr);
    cairo_rectangle(cr, 0, box.y() + view.contentOffset(), view.bounds().width(), box.height());
    cairo_clip(cr);

    std::string shown = view.displayedText();
    ui::TextStyle style = view.textStyle();
    bool placeholder = shown.empty() && !view.placeholder().empty();
    if (placeholder) {
        shown = view.placeholder();
        style.color = kPlaceholderColor;
    }
    LayoutPtr layout(TextLayout::createLayout(cr, shown, style, box.width()), &g_object_unref);
    // The placeholder is not edited: it is set as a label's text is.
    if (placeholder) LineBalancer::balance(layout.get());
    if (!view.markedText().empty()) underline(layout.get(), view.caret(), view.markedText().size());
    Shapes::setColor(cr, style.color);
    cairo_move_to(cr, box.x(), box.y());
    pango_cairo_show_layout(cr, layout.get());

    if (view.isFirstResponder()) {
        PangoRectangle at;
        size_t index = placeholder ? 0 : std::min(view.displayedCaret(), shown.size());
        pango_layout_get_cursor_pos(layout.get(), int(index), &at, nullptr);
        double x = box.x() + double(at.x) / PANGO_SCALE, y = box.y() + double(at.y) / PANGO_SCALE;
        // Kept inside the text area at the end of a full line.
        x = std::clamp(x - kCaretWidth / 2, box.x() - kCaretWidth / 2, box.maxX() - kCaretWidth / 2);
        cairo_rectangle(cr, x, y, kCaretWidth, double(at.height) / PANGO_SCALE);
        Shapes::setColor(cr, kCaretColor);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace render
