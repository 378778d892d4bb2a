#include "platform/ui/EstimatedTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Widths of the text's paragraphs, one per line of the text.
std::vector<double> paragraphWidths(const std::string& text, double em) {
    std::vector<double> widths{0};
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c == '\n')
            widths.push_back(0);
        else
            widths.back() += em * (n >= 3 ? 1.0 : 0.55);
        i += n;
    }
    return widths;
}

} // namespace

Size EstimatedTextMeasurer::measure(const std::string& text, const TextStyle& style, double maxWidth) const {
    double em = style.font.size;
    bool wraps = maxWidth > 0 && style.numberOfLines != 1;
    double width = 0;
    int lines = 0;
    for (double w : paragraphWidths(text, em)) {
        int n = wraps && w > maxWidth ? static_cast<int>(std::ceil(w / maxWidth)) : 1;
        lines += n;
        width = std::max(width, n > 1 ? maxWidth : w);
    }
    if (maxWidth > 0) width = std::min(width, maxWidth);
    if (wraps && style.numberOfLines > 0) lines = std::min(lines, style.numberOfLines);
    return {std::ceil(width), std::ceil(em * 1.2 * lines)};
}

} // namespace ui
