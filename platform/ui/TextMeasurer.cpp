#include "platform/ui/TextMeasurer.h"

#include "platform/ui/EstimatedTextMeasurer.h"

namespace ui {

namespace {

std::shared_ptr<const TextMeasurer>& installed() {
    // Never destroyed: a view may measure while the process exits.
    static auto* measurer = new std::shared_ptr<const TextMeasurer>;
    return *measurer;
}

} // namespace

const TextMeasurer& TextMeasurer::current() {
    static const EstimatedTextMeasurer estimate;
    const auto& m = installed();
    return m ? *m : estimate;
}

void TextMeasurer::install(std::shared_ptr<const TextMeasurer> measurer) {
    installed() = std::move(measurer);
}

Size measureText(const std::string& text, const TextStyle& style, double maxWidth) {
    return TextMeasurer::current().measure(text, style, maxWidth);
}

} // namespace ui
