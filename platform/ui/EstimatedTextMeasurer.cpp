#include "platform/ui/EstimatedTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui {

namespace {

size_t charLength(unsigned char c) {
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

double glyphWidth(size_t length, double em) {
    return em * (length >= 3 ? 1.0 : 0.55);
}

struct CaretPlace {
    size_t index;
    double x;
    int line;
};

// Every caret place of the text in order, the characters set one after
// another and a line broken where the next one would pass `width`; the
// place before a character that starts a line is at that line's start.
std::vector<CaretPlace> caretPlaces(const std::string& text, double em, double width) {
    std::vector<CaretPlace> places{{0, 0, 0}};
    double x = 0;
    int line = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = charLength(c);
        if (c == '\n') {
            x = 0;
            ++line;
        } else {
            double w = glyphWidth(n, em);
            if (width > 0 && x > 0 && x + w > width) {
                x = 0;
                places.back() = {i, 0, ++line};
            }
            x += w;
        }
        i = std::min(text.size(), i + n);
        places.push_back({i, x, line});
    }
    return places;
}

// Widths of the text's paragraphs, one per line of the text.
std::vector<double> paragraphWidths(const std::string& text, double em) {
    std::vector<double> widths{0};
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = charLength(c);
        if (c == '\n')
            widths.push_back(0);
        else
            widths.back() += glyphWidth(n, em);
        i += n;
    }
    return widths;
}

} // namespace

Size EstimatedTextMeasurer::measure(const std::string& text, const TextStyle& style, double maxWidth) const {
    double em = style.font.size;
    bool wraps = maxWidth > 0 && style.numberOfLines != 1;
    std::vector<std::pair<double, int>> paragraphs; // width unbroken, lines
    int lines = 0;
    for (double w : paragraphWidths(text, em)) {
        int n = wraps && w > maxWidth ? static_cast<int>(std::ceil(w / maxWidth)) : 1;
        paragraphs.emplace_back(w, n);
        lines += n;
    }
    // A paragraph whose last line would hold about one character alone is
    // set in even lines, as the renderer does, unless the text is cut short.
    bool whole = style.numberOfLines <= 0 || lines <= style.numberOfLines;
    double width = 0;
    for (auto [w, n] : paragraphs) {
        bool lone = whole && n > 1 && w - (n - 1) * maxWidth <= em;
        width = std::max(width, n == 1 ? w : lone ? w / n : maxWidth);
    }
    if (maxWidth > 0) width = std::min(width, maxWidth);
    if (wraps && style.numberOfLines > 0) lines = std::min(lines, style.numberOfLines);
    return {std::ceil(width), std::ceil(em * 1.2 * lines)};
}

Rect EstimatedTextMeasurer::caretRect(const std::string& text, const TextStyle& style, double width,
                                      size_t index) const {
    double lineHeight = style.font.size * 1.2;
    auto places = caretPlaces(text, style.font.size, width);
    auto it =
        std::find_if(places.begin(), places.end(), [&](const CaretPlace& p) { return p.index >= index; });
    const CaretPlace& p = it == places.end() ? places.back() : *it;
    return {p.x, p.line * lineHeight, 0, lineHeight};
}

size_t EstimatedTextMeasurer::caretIndexAt(const std::string& text, const TextStyle& style, double width,
                                           Point point) const {
    double lineHeight = style.font.size * 1.2;
    auto places = caretPlaces(text, style.font.size, width);
    int line = std::clamp(static_cast<int>(std::floor(point.y / lineHeight)), 0, places.back().line);
    const CaretPlace* best = nullptr;
    for (const auto& p : places)
        if (p.line == line && (!best || std::abs(p.x - point.x) < std::abs(best->x - point.x))) best = &p;
    return best ? best->index : 0;
}

} // namespace ui
