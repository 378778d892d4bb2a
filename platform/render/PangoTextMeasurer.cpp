#include "platform/render/PangoTextMeasurer.h"

#include "platform/render/TextLayout.h"

namespace render {

ui::Size PangoTextMeasurer::measure(const std::string& text, const ui::TextStyle& style,
                                    double maxWidth) const {
    return TextLayout::measure(text, style, maxWidth);
}

} // namespace render
