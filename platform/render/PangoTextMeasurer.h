#pragma once

#include "platform/ui/TextMeasurer.h"

namespace render {

// Measures text with the same pango layout the renderer draws it with.
class PangoTextMeasurer : public ui::TextMeasurer {
  public:
    ui::Size measure(const std::string& text, const ui::TextStyle& style, double maxWidth) const override;
    ui::Rect caretRect(const std::string& text, const ui::TextStyle& style, double width,
                       size_t index) const override;
    size_t caretIndexAt(const std::string& text, const ui::TextStyle& style, double width,
                        ui::Point point) const override;
    size_t previousCaretPlace(const std::string& text, size_t index) const override;
    size_t nextCaretPlace(const std::string& text, size_t index) const override;
};

} // namespace render
