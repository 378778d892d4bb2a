#include "platform/render/LineBalancer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace render {

namespace {

constexpr gunichar kLineSeparator = 0x2028;
constexpr int kMarksTried = 6;

struct Line {
    int start, length;
    bool paragraphStart;
    int end() const { return start + length; }
};

std::vector<Line> linesOf(PangoLayout* l) {
    std::vector<Line> out;
    for (GSList* it = pango_layout_get_lines_readonly(l); it; it = it->next) {
        auto* line = static_cast<PangoLayoutLine*>(it->data);
        out.push_back({line->start_index, line->length, line->is_paragraph_start != 0});
    }
    return out;
}

bool isBlank(gunichar c) {
    return g_unichar_isspace(c) || c == kLineSeparator;
}

// Marks that may end a line but not begin one: commas, stops, closing
// brackets and quotes.
bool isClosing(gunichar c) {
    switch (g_unichar_type(c)) {
    case G_UNICODE_CLOSE_PUNCTUATION:
    case G_UNICODE_FINAL_PUNCTUATION:
    case G_UNICODE_OTHER_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

// A line holding at most one character once the blanks and closing marks
// at its end are set aside. A character is what the reader sees as one: a
// letter with its marks, a flag, an emoji with its skin tone or a joined
// sequence (each counted by its first code point).
bool isLone(PangoLayout* l, const Line& line) {
    const char* text = pango_layout_get_text(l);
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &count);
    std::vector<gunichar> chars;
    long offset = g_utf8_pointer_to_offset(text, text + line.start);
    for (const char* p = text + line.start; p < text + line.end(); p = g_utf8_next_char(p), ++offset) {
        if (offset >= count || attrs[offset].is_cursor_position) chars.push_back(g_utf8_get_char(p));
    }
    while (!chars.empty() && isBlank(chars.back()))
        chars.pop_back();
    if (chars.empty()) return false;
    auto counted = std::find_if(chars.rbegin(), chars.rend(), [](gunichar c) { return !isClosing(c); });
    return chars.rend() - counted <= 1;
}

// The index of each last line of a paragraph of several lines that is lone.
std::vector<size_t> loneLines(PangoLayout* l) {
    auto lines = linesOf(l);
    std::vector<size_t> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size() || lines[i + 1].paragraphStart;
        if (last && !lines[i].paragraphStart && isLone(l, lines[i])) out.push_back(i);
    }
    return out;
}

// Widths (pango units) at which a paragraph's first line ends just after a
// punctuation mark or blank of its own: the line up to the mark, rounded up
// to a whole point, and one point to spare.
std::vector<int> punctuationWidths(PangoLayout* l) {
    const char* text = pango_layout_get_text(l);
    std::vector<int> widths;
    for (int i = 0, n = pango_layout_get_line_count(l); i < n; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(l, i);
        if (!line->is_paragraph_start) continue;
        int origin = 0;
        pango_layout_line_index_to_x(line, line->start_index, FALSE, &origin);
        const char* end = text + line->start_index + line->length;
        for (const char* p = text + line->start_index; p < end;) {
            gunichar c = g_utf8_get_char(p);
            p = g_utf8_next_char(p);
            if (p >= end || !(isClosing(c) || isBlank(c))) continue;
            int x = 0;
            pango_layout_line_index_to_x(line, int(p - text), FALSE, &x);
            double points = std::ceil(double(std::abs(x - origin)) / PANGO_SCALE) + 1;
            widths.push_back(int(points * PANGO_SCALE));
        }
    }
    std::sort(widths.begin(), widths.end());
    return widths;
}

// Whether the layout set `width` wide keeps `count` lines, all shown, and
// no paragraph ends in a lone character.
bool settles(PangoLayout* l, int width, int count) {
    pango_layout_set_width(l, width);
    return pango_layout_get_line_count(l) == count && !pango_layout_is_ellipsized(l) && loneLines(l).empty();
}

// The narrowest whole-point width that keeps `count` lines, all shown.
int narrowestKeeping(PangoLayout* l, int width, int count) {
    int lo = 0, hi = width;
    while (hi - lo > PANGO_SCALE / 8) {
        int mid = lo + (hi - lo) / 2;
        pango_layout_set_width(l, mid);
        bool keeps = pango_layout_get_line_count(l) <= count && !pango_layout_is_ellipsized(l);
        (keeps ? hi : lo) = mid;
    }
    return std::min(width, (hi + PANGO_SCALE - 1) / PANGO_SCALE * PANGO_SCALE);
}

using AttrListPtr = std::unique_ptr<PangoAttrList, decltype(&pango_attr_list_unref)>;

// Breaks the line before a paragraph's lone last line one character (or
// one word, where only whole words may break) earlier, with a line
// separator, when that keeps `count` lines and leaves fewer lone ones.
bool moveOneDown(PangoLayout* l, int count) {
    const auto lone = loneLines(l);
    if (lone.empty()) return false;
    const std::string text = pango_layout_get_text(l);
    const auto lines = linesOf(l);
    const Line& previous = lines[lone.front() - 1];
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &attrCount);
    const char* base = text.c_str();
    const char* at = base + lines[lone.front()].start;
    do
        at = g_utf8_prev_char(at);
    while (at > base + previous.start && !attrs[g_utf8_pointer_to_offset(base, at)].is_line_break);
    if (at <= base + previous.start) return false;

    const auto split = size_t(at - base);
    std::string broken = text.substr(0, split) + "\u2028" + text.substr(split);
    PangoAttrList* had = pango_layout_get_attributes(l);
    AttrListPtr before(had ? pango_attr_list_ref(had) : nullptr, &pango_attr_list_unref);
    AttrListPtr shifted(had ? pango_attr_list_copy(had) : nullptr, &pango_attr_list_unref);
    if (shifted) pango_attr_list_update(shifted.get(), int(split), 0, int(broken.size() - text.size()));
    pango_layout_set_text(l, broken.c_str(), int(broken.size()));
    pango_layout_set_attributes(l, shifted.get());
    if (pango_layout_get_line_count(l) == count && !pango_layout_is_ellipsized(l) &&
        loneLines(l).size() < lone.size())
        return true;
    pango_layout_set_text(l, text.c_str(), int(text.size()));
    pango_layout_set_attributes(l, before.get());
    return false;
}

} // namespace

void LineBalancer::balance(PangoLayout* l) {
    const int width = pango_layout_get_width(l);
    if (width <= 0 || pango_layout_is_ellipsized(l) || loneLines(l).empty()) return;
    const int count = pango_layout_get_line_count(l);
    const auto marks = punctuationWidths(l);
    const int narrowest = narrowestKeeping(l, width, count);
    // A line that ends at a mark reads best; else the lines as even as can
    // be. Only the few narrowest marks are tried, as each sets the text anew.
    int tried = 0;
    for (int w : marks) {
        if (w < narrowest - PANGO_SCALE || w >= width) continue;
        if (settles(l, w, count)) return;
        if (++tried == kMarksTried) break;
    }
    if (narrowest < width && settles(l, narrowest, count)) return;
    pango_layout_set_width(l, width);
    for (int tries = 0; tries < count && moveOneDown(l, count); ++tries) {
        if (loneLines(l).empty()) return;
    }
}

std::vector<std::string> LineBalancer::lines(PangoLayout* l) {
    const char* text = pango_layout_get_text(l);
    std::vector<std::string> out;
    for (const Line& line : linesOf(l)) {
        const char* end = text + line.end();
        while (end > text + line.start) {
            const char* prev = g_utf8_prev_char(end);
            if (!isBlank(g_utf8_get_char(prev))) break;
            end = prev;
        }
        out.emplace_back(text + line.start, end);
    }
    return out;
}

} // namespace render
