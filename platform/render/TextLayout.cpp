#include "platform/render/TextLayout.h"

#include "platform/core/Utf8.h"
#include "platform/render/LineBalancer.h"
#include "platform/render/Shapes.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace render {

namespace {

constexpr const char* kDefaultFamily = "WenQuanYi Micro Hei";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool isBoldName(const std::string& name) {
    std::string n = lower(name);
    return n.find("bold") != std::string::npos || n.find("heavy") != std::string::npos ||
           n.find("medium") != std::string::npos;
}

PangoFontDescription* fontDescription(const ui::Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, TextLayout::familyFor(font.name).c_str());
    pango_font_description_set_absolute_size(d, std::max(1.0, font.size) * PANGO_SCALE);
    if (font.bold || isBoldName(font.name)) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    return d;
}

PangoAlignment alignmentOf(ui::TextAlignment a) {
    switch (a) {
    case ui::TextAlignment::Center:
        return PANGO_ALIGN_CENTER;
    case ui::TextAlignment::Right:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

PangoEllipsizeMode ellipsizeOf(ui::LineBreakMode m) {
    switch (m) {
    case ui::LineBreakMode::TruncateHead:
        return PANGO_ELLIPSIZE_START;
    case ui::LineBreakMode::TruncateMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case ui::LineBreakMode::TruncateTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

guint16 channel(double v) {
    return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

PangoAttrList* attributesOf(const TextStyle& style, size_t textLength) {
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : style.runs) {
        if (run.location >= textLength) continue;
        auto start = guint(run.location), end = guint(std::min(textLength, run.location + run.length));
        auto add = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(list, a);
        };
        if (run.color) {
            add(pango_attr_foreground_new(channel(run.color->r), channel(run.color->g),
                                          channel(run.color->b)));
            add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(run.color->a))));
        }
        if (run.font) {
            PangoFontDescription* d = fontDescription(*run.font);
            add(pango_attr_font_desc_new(d));
            pango_font_description_free(d);
        }
    }
    return list;
}

// The text as pango is given it: a NUL (where pango would end the text) and
// each byte that is no UTF-8 character (which pango complains of) shown as
// U+FFFD, the attribute runs moved with the text.
struct Shown {
    std::string text;
    TextStyle style;
};
constexpr std::string_view kReplacement = "\uFFFD";

bool showsAsItIs(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        char32_t point = 0;
        size_t used = core::Utf8::characterAt(text, i, point);
        if (used == 0 || point == 0) return false;
        i += used;
    }
    return true;
}

Shown shown(const std::string& text, const TextStyle& style) {
    if (showsAsItIs(text)) return {text, style};
    Shown out{{}, style};
    std::vector<size_t> moved(text.size() + 1); // each byte's offset in the shown text
    for (size_t i = 0; i < text.size();) {
        char32_t point = 0;
        size_t used = core::Utf8::characterAt(text, i, point);
        std::fill_n(moved.begin() + long(i), std::max<size_t>(used, 1), out.text.size());
        if (used == 0 || point == 0)
            out.text += kReplacement;
        else
            out.text.append(text, i, used);
        i += std::max<size_t>(used, 1);
    }
    moved[text.size()] = out.text.size();
    for (auto& run : out.style.runs) {
        size_t from = moved[std::min(run.location, text.size())];
        size_t to = moved[std::min(run.location + run.length, text.size())];
        run.location = from;
        run.length = to - from;
    }
    return out;
}

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// A layout of the text; `width` <= 0 leaves lines unbroken.
LayoutPtr makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width) {
    LayoutPtr layout(pango_cairo_create_layout(cr), &g_object_unref);
    PangoLayout* l = layout.get();
    // Fractional metrics and glyph positions, so that a text measures the
    // same at every scale: measured on a scratch surface, drawn at the
    // screen's scale. Set in points whatever the surface's scale, since
    // pango sizes an empty line from font metrics that a scaled context
    // gets wrong (half a line at twice the size).
    PangoContext* context = pango_layout_get_context(l);
    pango_context_set_matrix(context, nullptr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_layout_context_changed(l);

    PangoFontDescription* d = fontDescription(style.font);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    pango_layout_set_text(l, text.c_str(), int(text.size()));
    PangoAttrList* attrs = attributesOf(style, text.size());
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);

    bool wraps = style.numberOfLines != 1;
    if (width > 0 && (wraps || ellipsizeOf(style.lineBreak) != PANGO_ELLIPSIZE_NONE)) {
        pango_layout_set_width(l, int(width * PANGO_SCALE));
        pango_layout_set_alignment(l, alignmentOf(style.alignment));
        pango_layout_set_justify(l, style.alignment == ui::TextAlignment::Justified);
        pango_layout_set_wrap(l, style.lineBreak == ui::LineBreakMode::CharWrap ? PANGO_WRAP_CHAR
                                                                                : PANGO_WRAP_WORD_CHAR);
        if (style.numberOfLines > 0) {
            pango_layout_set_height(l, -style.numberOfLines);
            PangoEllipsizeMode e = ellipsizeOf(style.lineBreak);
            pango_layout_set_ellipsize(l, e == PANGO_ELLIPSIZE_NONE ? PANGO_ELLIPSIZE_END : e);
        }
    }
    return layout;
}

ui::Size logicalSize(PangoLayout* l) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(l, &ink, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

// A context to lay text out in for measuring, one per thread.
cairo_t* scratchContext() {
    struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Scratch() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local Scratch scratch;
    return scratch.cr;
}

// How many of the layout's lines end within `height` (at least one), and
// the byte index where the first line that does not begins.
struct Fit {
    int lines = 0, total = 0;
    size_t cut = 0;
};
Fit linesWithin(PangoLayout* l, double height) {
    Fit fit;
    fit.total = pango_layout_get_line_count(l);
    PangoLayoutIter* it = pango_layout_get_iter(l);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        // Half a point of slack: boxes are sized from rounded measures.
        bool fits = double(logical.y + logical.height) / PANGO_SCALE <= height + 0.5;
        if (!fits && fit.lines > 0) {
            fit.cut = size_t(pango_layout_iter_get_index(it));
            break;
        }
        ++fit.lines;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return fit;
}

// `end` with the blanks before it dropped.
size_t trimmedEnd(const std::string& text, size_t end) {
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return end;
}
// The start of the character as the reader sees it (a letter with its
// marks, a flag, an emoji with its skin tone or joined sequence) that ends
// at `end` in the layout's text.
size_t previousCharacter(PangoLayout* l, size_t end) {
    const char* text = pango_layout_get_text(l);
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &count);
    const char* at = text + end;
    long offset = g_utf8_pointer_to_offset(text, at);
    do {
        at = g_utf8_prev_char(at);
        --offset;
    } while (at > text && offset < count && !attrs[offset].is_cursor_position);
    return size_t(at - text);
}

// A wrapped text taller than its box shows only the lines that fit, the last
// one ending in an ellipsis. nullptr when the whole text fits.
LayoutPtr fitToHeight(cairo_t* cr, const std::string& text, PangoLayout* full, const TextStyle& style,
                      const ui::Rect& box) {
    if (pango_layout_get_width(full) < 0 || logicalSize(full).height <= box.height() + 0.5)
        return {nullptr, &g_object_unref};
    const Fit fit = linesWithin(full, box.height());
    if (fit.lines >= fit.total) return {nullptr, &g_object_unref};
    size_t end = trimmedEnd(text, fit.cut);
    while (true) {
        auto layout = makeLayout(cr, text.substr(0, end) + "…", style, box.width());
        if (end == 0 || pango_layout_get_line_count(layout.get()) <= fit.lines) return layout;
        end = trimmedEnd(text, previousCharacter(full, end));
    }
}

// The text set in `box` as drawn: broken to its width, the lines that fit
// its height when it wraps (the last ending in "…" when some do not),
// balanced otherwise.
LayoutPtr setInBox(cairo_t* cr, const std::string& text, const TextStyle& style, const ui::Rect& box) {
    auto layout = makeLayout(cr, text, style, box.width());
    if (auto fitted = fitToHeight(cr, text, layout.get(), style, box)) return fitted;
    LineBalancer::balance(layout.get());
    return layout;
}

} // namespace

std::string TextLayout::familyFor(const std::string& fontName) {
    std::string n = lower(fontName);
    static const char* systemLike[] = {"system",   "helvetica", "arial", "pingfang", "stheiti",  "heiti",
                                       "hiragino", ".sf",       "sfui",  "avenir",   "trebuchet"};
    if (n.empty()) return kDefaultFamily;
    for (const char* s : systemLike) {
        if (n.find(s) != std::string::npos) return kDefaultFamily;
    }
    // "Family-Style" names: the family part first, then the fallback.
    std::string family = fontName.substr(0, fontName.find('-'));
    return family + "," + kDefaultFamily;
}

ui::Size TextLayout::measure(const std::string& text, const TextStyle& style, double maxWidth) {
    auto [shownText, s] = shown(text, style);
    if (maxWidth <= 0) s.numberOfLines = 1, s.lineBreak = ui::LineBreakMode::Clip;
    auto layout = makeLayout(scratchContext(), shownText, s, maxWidth);
    LineBalancer::balance(layout.get());
    ui::Size size = logicalSize(layout.get());
    if (maxWidth > 0) size.width = std::min(size.width, maxWidth);
    return {std::ceil(size.width), std::ceil(size.height)};
}

void TextLayout::draw(cairo_t* cr, const std::string& text, const TextStyle& textStyle, const ui::Rect& box) {
    if (text.empty() || box.width() <= 0) return;
    const auto [shownText, style] = shown(text, textStyle);
    auto layout = setInBox(cr, shownText, style, box);
    PangoLayout* l = layout.get();
    ui::Size size = logicalSize(l);
    double x = box.x();
    // An unbroken line is placed by hand (pango aligns only within a width),
    // and so is a balanced text set narrower than its box.
    const int set = pango_layout_get_width(l);
    const double spare =
        set < 0 ? box.width() - size.width : double(int(box.width() * PANGO_SCALE) - set) / PANGO_SCALE;
    if (style.alignment == ui::TextAlignment::Center) x += spare / 2;
    if (style.alignment == ui::TextAlignment::Right) x += spare;
    double y = box.y() + (box.height() - size.height) / 2;
    cairo_save(cr);
    if (pango_layout_get_width(l) < 0) {
        cairo_rectangle(cr, box.x(), box.y() - size.height, box.width(), box.height() + 2 * size.height);
        cairo_clip(cr);
    }
    if (style.shadowColor && style.shadowColor->a > 0) {
        Shapes::setColor(cr, *style.shadowColor);
        cairo_move_to(cr, x + style.shadowOffset.width, y + style.shadowOffset.height);
        pango_cairo_show_layout(cr, l);
    }
    if (style.outline && style.outline->width > 0) {
        Shapes::setColor(cr, style.outline->color);
        cairo_set_line_width(cr, style.outline->width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, x, y);
        pango_cairo_layout_path(cr, l);
        cairo_stroke(cr);
    }
    Shapes::setColor(cr, style.color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
}

std::vector<std::string> TextLayout::lines(const std::string& text, const TextStyle& style, double width,
                                           double height) {
    const auto [shownText, s] = shown(text, style);
    const ui::Rect box{0, 0, width, height > 0 ? height : std::numeric_limits<double>::max()};
    return LineBalancer::lines(setInBox(scratchContext(), shownText, s, box).get());
}

PangoLayout* TextLayout::createLayout(cairo_t* cr, const std::string& text, const TextStyle& style,
                                      double width) {
    const auto [shownText, s] = shown(text, style);
    return makeLayout(cr ? cr : scratchContext(), shownText, s, width).release();
}

} // namespace render
