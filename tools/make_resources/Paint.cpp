/*
 * Drawing helpers shared by the resource images: colour arithmetic, path builders for rounded
 * rectangles, circles and stars, gradient, shadow and panel fills, and text in one fixed font
 * through Pango. Path builders only add subpaths and leave filling or stroking to the caller,
 * while the fill helpers consume the current path. Each text call builds its own layout with
 * makeLayout, paints it with paintLayout and releases it. wrappedHeight measures with
 * wrappedText's wrap settings, so a block can be sized before it is drawn.
 */
#include "tools/make_resources/Paint.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <pango/pangocairo.h>

namespace mkres {

Rgb hex(unsigned v) {
    // 0xFF7A2F gives r = 1, g = 122/255 ≈ 0.48, b = 47/255 ≈ 0.18.
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side: a 20 x 10 box asked for r = 8 gets r = 5 and
    // becomes a pill.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void fillGradient(cairo_t* cr, cairo_pattern_t* pattern, Rgb from, Rgb to) {
    cairo_pattern_add_color_stop_rgb(pattern, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(pattern, 1, to.r, to.g, to.b);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    // The pattern is released here, so callers pass a fresh one and must not use it afterwards;
    // cairo_fill also clears the path.
    cairo_pattern_destroy(pattern);
}

void fillVertical(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    // Clearing first keeps any pending subpaths out of the gradient fill.
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    fillGradient(cr, cairo_pattern_create_linear(0, y, 0, y + h), top, bottom);
}

void framedPanel(cairo_t* cr, double w, double h, double inset, double radius, double shadow, Rgb top,
                 Rgb bottom, Rgb line, double lineWidth) {
    const double pw = w - 2 * inset, ph = h - 2 * inset;
    shadowRect(cr, inset, inset, pw, ph, radius, shadow);
    cairo_save(cr);
    roundedRect(cr, inset, inset, pw, ph, radius);
    // The clip keeps the gradient rectangle inside the rounded shape; restore drops the clip
    // before the outline, whose path is rebuilt because the fill consumed it.
    cairo_clip(cr);
    fillVertical(cr, inset, inset, pw, ph, top, bottom);
    cairo_restore(cr);
    roundedRect(cr, inset, inset, pw, ph, radius);
    setColor(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void shadowRect(cairo_t* cr, double x, double y, double w, double h, double r, double depth) {
    // Four 0.06-black layers, widest first, stack to about 22% darkness where all of them overlap
    // and thin out toward the edge. With depth 12 the widest layer grows by 12 and sits 4 lower;
    // the narrowest grows by 3 and sits 8.5 lower.
    for (int i = 4; i >= 1; --i) {
        double grow = depth * i / 4.0;
        roundedRect(cr, x - grow / 2, y + depth / 2 - grow / 2 + depth / 3, w + grow, h + grow, r + grow / 2);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.06);
        cairo_fill(cr);
    }
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    cairo_new_sub_path(cr);
    // Vertices alternate outer and inner radius, starting straight up and stepping π/points: five
    // points give ten vertices 36° apart.
    for (int i = 0; i < points * 2; ++i) {
        double a = -M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

namespace {

PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Turning hinting off for both outlines and metrics keeps glyph positions and measured extents
    // from snapping to the device pixel grid.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), opts);
    cairo_font_options_destroy(opts);
    PangoFontDescription* desc = pango_font_description_from_string("WenQuanYi Micro Hei");
    pango_font_description_set_absolute_size(desc, style.size * PANGO_SCALE);
    if (style.bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

void paintLayout(cairo_t* cr, PangoLayout* layout, double x, double y, const TextStyle& style) {
    // The outline is stroked first and the text filled over it, so only the outline's outer half
    // shows; its width is size/6 but at least 1.5.
    if (style.outline) {
        cairo_move_to(cr, x, y);
        pango_cairo_layout_path(cr, layout);
        setColor(cr, style.outlineColor, 0.8 * style.alpha);
        cairo_set_line_width(cr, std::max(1.5, style.size / 6));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, x, y);
    setColor(cr, style.color, style.alpha);
    pango_cairo_show_layout(cr, layout);
}

} // namespace

void centredText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style) {
    PangoLayout* layout = makeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    paintLayout(cr, layout, cx - logical.width / 2.0, cy - logical.height / 2.0, style);
    g_object_unref(layout);
}

double wrappedHeight(cairo_t* cr, const std::string& text, double width, const TextStyle& style) {
    PangoLayout* layout = makeLayout(cr, text, style);
    // Uses the same width and wrap mode as wrappedText; wrappedText's balancing keeps the line
    // count found here.
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    g_object_unref(layout);
    return logical.height;
}

double wrappedText(cairo_t* cr, const std::string& text, double x, double y, double width,
                   const TextStyle& style) {
    PangoLayout* layout = makeLayout(cr, text, style);
    pango_layout_set_width(layout, int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    // Balanced lines, so that no character is left alone on the last one:
    // a break after the punctuation mark that evens the lines best, else the
    // narrowest width that keeps the number of lines.
    double used = width;
    // Balancing runs only when the text wraps; single-line text keeps the full width.
    if (int lines = pango_layout_get_line_count(layout); lines > 1) {
        std::string best;
        int bestWidth = INT_MAX;
        for (const char* mark : {"、", "，", "。", "！", "？", " "}) {
            // Each occurrence of each mark is tried as a forced break. A candidate counts only if
            // the line count stays the same, and the one with the narrowest widest line wins.
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
                size_t end = at + std::strlen(mark);
                std::string broken = text.substr(0, end) + "\n" + text.substr(end);
                pango_layout_set_text(layout, broken.c_str(), -1);
                PangoRectangle ink, logical;
                pango_layout_get_extents(layout, &ink, &logical);
                if (pango_layout_get_line_count(layout) == lines && logical.width < bestWidth) {
                    best = broken;
                    bestWidth = logical.width;
                }
            }
        }
        pango_layout_set_text(layout, best.empty() ? text.c_str() : best.c_str(), -1);
        if (best.empty()) {
            // With no usable break, bisect for the narrowest width that still gives no more lines;
            // twelve halvings bring hi within width/8192 of that width.
            double lo = width / 2, hi = width;
            for (int i = 0; i < 12; ++i) {
                double mid = (lo + hi) / 2;
                pango_layout_set_width(layout, int(mid * PANGO_SCALE));
                (pango_layout_get_line_count(layout) <= lines ? hi : lo) = mid;
            }
            // The width is rounded up and the block centred: a width of 260 narrowed to 183.4
            // gives used = 184, and the text is drawn 38 further right.
            used = std::ceil(hi);
            pango_layout_set_width(layout, int(used * PANGO_SCALE));
        }
    }
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    paintLayout(cr, layout, x + (width - used) / 2, y, style);
    g_object_unref(layout);
    // Returns the logical height in pixel units, so callers can stack what follows below it.
    return logical.height;
}

} // namespace mkres
