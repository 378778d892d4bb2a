/*
 * Holds a label's text, attribute runs and styling, and turns them into the TextStyle that
 * measuring and drawing use. Changes that can alter the text's size go through sizeChanged, which
 * redraws and asks the superview for a new layout; colour-only changes just redraw. textStyle
 * folds highlight and enabled state into the colour and, for a one-line label allowed to shrink,
 * lowers the font size to fit a given width. setProperty maps layout-file keys onto the setters
 * and passes unknown keys on to View.
 */
#include "platform/ui/Label.h"

#include "platform/ui/LayoutValues.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace ui {

// A label takes no touches and draws no background by default.
Label::Label() {
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void Label::setText(const std::string& text) {
    text_ = text;
    runs_.clear();
    sizeChanged();
}

void Label::sizeChanged() {
    setNeedsDisplay();
    if (auto up = superview()) up->setNeedsLayout();
}

void Label::setAttributedText(const std::string& text, std::vector<TextAttributeRun> runs) {
    text_ = text;
    // Runs past the end of the text are cut to it.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [&](auto& r) { return r.location >= text.size(); }),
               runs.end());
    // Runs starting at or past the end were removed above, so the subtraction cannot underflow;
    // each run is then clamped to end at the text's end, e.g. 10 bytes of text with a run at 8 of
    // length 5 leaves length 2.
    for (auto& r : runs)
        r.length = std::min(r.length, text.size() - r.location);
    runs_ = std::move(runs);
    sizeChanged();
}

TextStyle Label::textStyle(double width) const {
    TextStyle s;
    s.font = font_;
    s.color = textColor_;
    if (highlighted_ && highlightedTextColor_) s.color = *highlightedTextColor_;
    // Disabled text keeps its colour at half its alpha.
    if (!enabled_) s.color = s.color.withAlpha(s.color.a * 0.5);
    s.alignment = alignment_;
    s.numberOfLines = lines_;
    s.lineBreak = lineBreak_;
    s.shadowColor = shadowColor_;
    s.shadowOffset = shadowOffset_;
    s.outline = outline_;
    s.runs = runs_;
    if (adjustsFont_ && lines_ == 1 && width > 0) {
        double natural = measureText(text_, s).width;
        if (natural > width) {
            double minimum = minimumFontSize_ > 0 ? minimumFontSize_ : s.font.size / 2;
            // The size scales by width over natural width, rounded down to a tenth, never below
            // the minimum (half the font size when none is set); e.g. 17 pt text 200 wide in 150
            // gives 12.75, floored to 12.7, above the 8.5 floor.
            s.font.size = std::max(minimum, std::floor(s.font.size * width / natural * 10) / 10);
        }
    }
    return s;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {};
    // One-line labels measure unbroken (width 0); others break at the given width, a negative
    // width counting as 0.
    double maxWidth = lines_ == 1 ? 0 : std::max(0.0, size.width);
    // textStyle(0) never shrinks, so the fit is measured at the natural font size.
    return measureText(text_, textStyle(0), maxWidth);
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
        // A value that is no colour leaves the label unchanged and reports the key as not taken.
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
