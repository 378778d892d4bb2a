#pragma once

#include "platform/ui/TextMeasurer.h"

namespace ui {

// A measure without fonts: East Asian glyphs are about one em wide, others
// about half; lines are 1.2 em. Used when no renderer is installed.
class EstimatedTextMeasurer : public TextMeasurer {
  public:
    Size measure(const std::string& text, const TextStyle& style, double maxWidth) const override;
    Rect caretRect(const std::string& text, const TextStyle& style, double width,
                   size_t index) const override;
    size_t caretIndexAt(const std::string& text, const TextStyle& style, double width,
                        Point point) const override;
};

} // namespace ui
