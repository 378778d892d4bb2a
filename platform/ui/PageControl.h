#pragma once

#include "platform/ui/Control.h"

namespace ui {

// A row of page dots; a tap left or right of the current dot moves one page
// and sends ValueChanged.
class PageControl : public Control {
  public:
    std::string className() const override { return "PageControl"; }

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool on) { hidesForSingle_ = on; }
    std::optional<Color> pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { tint_ = c; }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentTint_ = c; }
    // The row of dots for `pages` pages, centred in the control: each dot
    // kDotSize wide, kDotPitch from the next, whatever the control's width.
    static Size sizeForNumberOfPages(int pages);

    static constexpr double kDotSize = 7, kDotPitch = 16;

    void endTracking(const Touch& touch) override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    int pages_ = 0, current_ = 0;
    bool hidesForSingle_ = false;
    std::optional<Color> tint_, currentTint_;
};

} // namespace ui
