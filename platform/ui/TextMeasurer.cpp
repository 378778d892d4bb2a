/*
 * Holds the one process-wide text measurer and falls back to a built-in estimate when none is
 * installed. The caret rectangle and hit test default to that estimate. The caret-stepping
 * defaults move one UTF-8 code point at a time by skipping continuation bytes.
 */
#include "platform/ui/TextMeasurer.h"

#include "platform/core/Utf8.h"
#include "platform/ui/EstimatedTextMeasurer.h"

#include <algorithm>

namespace ui {

namespace {

std::shared_ptr<const TextMeasurer>& installed() {
    // Never destroyed: a view may measure while the process exits.
    static auto* measurer = new std::shared_ptr<const TextMeasurer>;
    // A reference to the one slot, so install writes what current reads.
    return *measurer;
}

const EstimatedTextMeasurer& estimate() {
    static const EstimatedTextMeasurer measurer;
    return measurer;
}

} // namespace

const TextMeasurer& TextMeasurer::current() {
    const auto& m = installed();
    // An empty slot, including after install(nullptr), yields the estimate.
    return m ? *m : estimate();
}

Rect TextMeasurer::caretRect(const std::string& text, const TextStyle& style, double width,
                             size_t index) const {
    return estimate().caretRect(text, style, width, index);
}

size_t TextMeasurer::caretIndexAt(const std::string& text, const TextStyle& style, double width,
                                  Point point) const {
    return estimate().caretIndexAt(text, style, width, point);
}

size_t TextMeasurer::previousCaretPlace(const std::string& text, size_t index) const {
    // A past-the-end index is clamped first. For example, in "aé" (3 bytes) stepping back from 3
    // passes the continuation byte 2 and stops at 1.
    index = std::min(index, text.size());
    if (index == 0) return 0;
    do
        --index;
    while (index > 0 && core::Utf8::isContinuation(text[index]));
    return index;
}

size_t TextMeasurer::nextCaretPlace(const std::string& text, size_t index) const {
    // From the end, the result stays at the end. In "aé", stepping on from 1 skips byte 2 and
    // returns 3.
    if (index >= text.size()) return text.size();
    do
        ++index;
    while (index < text.size() && core::Utf8::isContinuation(text[index]));
    return index;
}

void TextMeasurer::install(std::shared_ptr<const TextMeasurer> measurer) {
    installed() = std::move(measurer);
}

Size measureText(const std::string& text, const TextStyle& style, double maxWidth) {
    return TextMeasurer::current().measure(text, style, maxWidth);
}

} // namespace ui
