#include "platform/ui/Label.h"

#include "platform/ui/LayoutValues.h"

#include <algorithm>
#include <cmath>

namespace ui {

Label::Label() {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void Label::setText(const std::string& text) {
    text_ = text;
    runs_.clear();
    setNeedsDisplay();
}

void Label::setAttributedText(const std::string& text, std::vector<TextAttributeRun> runs) {
    text_ = text;
    // Runs past the end of the text are cut to it.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [&](auto& r) { return r.location >= text.size(); }),
               runs.end());
    for (auto& r : runs)
        r.length = std::min(r.length, text.size() - r.location);
    runs_ = std::move(runs);
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size) const {
    // An estimate: East Asian glyphs are about one em wide, others about half.
    double width = 0;
    int lines = 1;
    double line = 0;
    for (size_t i = 0; i < text_.size();) {
        unsigned char c = static_cast<unsigned char>(text_[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c == '\n') {
            width = std::max(width, line), line = 0, ++lines;
        } else {
            line += font_.size * (n >= 3 ? 1.0 : 0.55);
        }
        i += n;
    }
    width = std::max(width, line);
    if (numberOfLines() > 0) lines = std::min(lines, numberOfLines());
    return {std::ceil(width), std::ceil(font_.size * 1.2 * lines)};
}

bool Label::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "text" && v.is_string()) return setText(v.get<std::string>()), true;
    if (key == "numberOfLines" && v.is_number_integer()) return setNumberOfLines(v.get<int>()), true;
    if (key == "adjustsFontSizeToFitWidth" && v.is_boolean())
        return setAdjustsFontSizeToFitWidth(v.get<bool>()), true;
    if (key == "minimumFontSize" && v.is_number()) return setMinimumFontSize(v.get<double>()), true;
    if (key == "font") {
        auto f = parseFont(v);
        return f ? (setFont(*f), true) : false;
    }
    if (key == "textColor" || key == "shadowColor" || key == "highlightedTextColor") {
        auto c = parseColor(v);
        if (!c) return false;
        if (key == "textColor")
            setTextColor(*c);
        else if (key == "shadowColor")
            setShadowColor(c);
        else
            setHighlightedTextColor(c);
        return true;
    }
    if (key == "shadowOffset") {
        auto s = parseSize(v);
        return s ? (setShadowOffset(*s), true) : false;
    }
    if (key == "textAlignment") {
        auto a = parseAlignment(v);
        return a ? (setTextAlignment(*a), true) : false;
    }
    if (key == "lineBreakMode") {
        auto m = parseLineBreak(v);
        return m ? (setLineBreakMode(*m), true) : false;
    }
    return View::setProperty(key, v);
}

} // namespace ui
