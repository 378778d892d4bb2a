#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

#include <string>
#include <vector>

namespace ui {

// Read-only text.
class Label : public View {
  public:
    Label();
    std::string className() const override { return "Label"; }

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font) {
        font_ = font;
        sizeChanged();
    }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) {
        textColor_ = c;
        setNeedsDisplay();
    }
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = c; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) {
        highlighted_ = on;
        setNeedsDisplay();
    }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) {
        enabled_ = on;
        setNeedsDisplay();
    }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) {
        alignment_ = a;
        setNeedsDisplay();
    }
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) {
        lines_ = n;
        sizeChanged();
    }
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) {
        lineBreak_ = m;
        setNeedsDisplay();
    }
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c) { shadowColor_ = c; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    std::optional<TextOutline> textOutline() const { return outline_; }
    void setTextOutline(std::optional<TextOutline> outline) {
        outline_ = outline;
        setNeedsDisplay();
    }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFont_ = on; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }

    // Attributed text: runs over the plain text. Setting the text clears them.
    const std::vector<TextAttributeRun>& attributeRuns() const { return runs_; }
    void setAttributedText(const std::string& text, std::vector<TextAttributeRun> runs);

    // The style the label sets its text in when `width` wide: colour by
    // highlight and enabled state, font shrunk to fit when the label asks
    // for it and the text is wider (0 = natural size).
    TextStyle textStyle(double width) const;

    // Size of the text as drawn: one line at its natural width, or broken
    // to `size.width` (when given) for labels of more than one line.
    Size sizeThatFits(Size size) const override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    // Redraws, and lays out the superview again (a button sizes its title).
    void sizeChanged();

    std::string text_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false, enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    std::optional<TextOutline> outline_;
    bool adjustsFont_ = false;
    double minimumFontSize_ = 0;
    std::vector<TextAttributeRun> runs_;
};

} // namespace ui
