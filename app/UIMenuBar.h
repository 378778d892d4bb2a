#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {
class Control;
class PageControl;
} // namespace ui

class UIMenuBar;
class UIMenuBarItem;

// Owner of a menu bar. The bar never sends this message.
class UIMenuBarDelegate {
  public:
    virtual ~UIMenuBarDelegate() = default;
    virtual void menuBarDidSelectAtIndex(UIMenuBar&, int /*index*/) {}
};

// A pop-up bar that slides up from the bottom of the key window over a dark
// backdrop and shows its items in pages of three columns and two rows
// (paged sideways beyond six items). A tap on an item sends its action; a
// tap on the backdrop above the bar closes it. With three items or fewer the
// bar is half as high and holds one row.
class UIMenuBar : public ui::View, public ui::ScrollViewDelegate {
  public:
    UIMenuBar() = default;
    static std::shared_ptr<UIMenuBar> initWithFrameItems(const ui::Rect& frame,
                                                         std::vector<std::shared_ptr<UIMenuBarItem>> items);
    // No items; the width of the application frame and half its height.
    static std::shared_ptr<UIMenuBar> init();
    std::string className() const override { return "UIMenuBar"; }

    void setDelegate(std::weak_ptr<UIMenuBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UIMenuBarDelegate> delegate() const { return delegate_.lock(); }
    const std::vector<std::shared_ptr<UIMenuBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UIMenuBarItem>> items);
    std::shared_ptr<UIMenuBarItem> selectedItem() const { return selectedItem_.lock(); }
    void setSelectedItem(std::weak_ptr<UIMenuBarItem> item) { selectedItem_ = std::move(item); }
    ui::Color tintColor() const { return tintColor_; }
    void setTintColor(ui::Color color);

    // Slides in over a new backdrop; nothing when already in the key window.
    void show();
    // Slides out, then removes the bar and its own backdrop; a second call does nothing.
    void dismiss();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void pageTurn();

    int pages() const { return pages_; }
    std::shared_ptr<ui::ScrollView> containerView() const { return containerView_; }
    std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_; }
    const std::vector<std::shared_ptr<ui::View>>& containerScrollViews() const {
        return containerScrollViews_;
    }
    std::shared_ptr<ui::View> backdrop() const { return backdrop_; }

  private:
    void initCommonUI();
    void resetSubViewsLayout();
    void resetContainerViewLayout();
    void presentModelView();
    void dismissModalView();

    std::weak_ptr<UIMenuBarDelegate> delegate_;
    std::vector<std::shared_ptr<UIMenuBarItem>> items_;
    std::weak_ptr<UIMenuBarItem> selectedItem_;
    ui::Color tintColor_ = ui::Color::rgba(0, 0, 0, 0.5);
    int pages_ = 0;
    std::shared_ptr<ui::ScrollView> containerView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::vector<std::shared_ptr<ui::View>> containerScrollViews_;
    ui::Size originalSize_, halfOriginalSize_;
    std::shared_ptr<ui::View> backdrop_;
    bool dismissing_ = false;
};
