/*
 * A page-dot control that keeps its current page inside the page count, moves one page per tap,
 * and takes its settings from layout properties.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/LayoutValues.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    // Re-clamps the current page, so shrinking to 2 pages moves page 5 to 1.
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) return {0, 0};
    // Three pages give 2 × 16 + 7 = 39 points wide by 7 high.
    return {(pages - 1) * kDotPitch + kDotSize, kDotSize};
}

void PageControl::endTracking(const Touch& touch) {
    Point p = touch.locationInView(shared_from_this());
    if (!bounds().contains(p) || pages_ == 0) return;
    // A release on the left half goes back one page; at either end the clamp leaves the page
    // unchanged and no event is sent.
    int next = p.x < bounds().midX() ? current_ - 1 : current_ + 1;
    next = std::clamp(next, 0, pages_ - 1);
    if (next == current_) return;
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

bool PageControl::setProperty(const std::string& key, const nlohmann::json& v) {
    // The comma operator calls the setter and yields true; a value of the wrong JSON type falls
    // through to Control.
    if (key == "numberOfPages" && v.is_number_integer()) return setNumberOfPages(v.get<int>()), true;
    if (key == "currentPage" && v.is_number_integer()) return setCurrentPage(v.get<int>()), true;
    if (key == "hidesForSinglePage" && v.is_boolean()) return setHidesForSinglePage(v.get<bool>()), true;
    if (key == "pageIndicatorTintColor" || key == "currentPageIndicatorTintColor") {
        auto c = parseColor(v);
        if (!c) return false;
        if (key == "pageIndicatorTintColor")
            tint_ = c;
        else
            currentTint_ = c;
        return true;
    }
    return Control::setProperty(key, v);
}

} // namespace ui
