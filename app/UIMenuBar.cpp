/*
 * Builds and animates a paged bottom menu of item views. Construction records the full and half
 * sizes, creates the page control and the paging scroll view, then lays out the items. The bar
 * must already be owned by a shared_ptr, because setup calls shared_from_this. Layout rebuilds one
 * page view per six items and sizes the bar to full or half height by item count. It hides paging
 * when there is a single page. show adds a dimmed backdrop with a tap area above the bar and
 * slides the bar in; dismiss slides it out and removes both, guarded by the dismissing flag.
 */
#include "app/UIMenuBar.h"

#include "app/UIMenuBarItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kItemsPerPage = 6;
constexpr double kPageControlHeight = 20;
constexpr double kSlideSeconds = 0.3;

int pageCount(size_t items) {
    // Ceiling division: 7 items give (7 + 5) / 6 = 2 pages, and 0 items give 0.
    return static_cast<int>((items + kItemsPerPage - 1) / kItemsPerPage);
}
} // namespace

std::shared_ptr<UIMenuBar> UIMenuBar::initWithFrameItems(const ui::Rect& frame,
                                                         std::vector<std::shared_ptr<UIMenuBarItem>> items) {
    // make_shared comes first because initCommonUI needs shared_from_this for its weak targets and
    // the scroll delegate.
    auto bar = std::make_shared<UIMenuBar>();
    bar->setFrame(frame);
    bar->items_ = std::move(items);
    // initCommonUI must run before the layout, which uses the page control and scroll view it
    // creates.
    bar->initCommonUI();
    bar->resetSubViewsLayout();
    return bar;
}

std::shared_ptr<UIMenuBar> UIMenuBar::init() {
    auto app = ui::Screen::main().applicationFrame();
    // This half-height frame becomes originalSize_, so a later list of three items or fewer
    // shrinks the bar to a quarter of the application height.
    return initWithFrameItems({0, 0, app.width(), app.height() / 2}, {});
}

void UIMenuBar::setTintColor(ui::Color color) {
    tintColor_ = color;
    setBackgroundColor(color);
}

void UIMenuBar::initCommonUI() {
    // Both sizes come from the construction frame, so every later resize picks one of these two.
    originalSize_ = frame().size;
    halfOriginalSize_ = {originalSize_.width, originalSize_.height * 0.5};
    setTintColor(ui::Color::rgba(0, 0, 0, 0.5));
    pages_ = pageCount(items_.size());

    auto b = bounds();
    pageControl_ =
        View::make<ui::PageControl>({0, b.height() - kPageControlHeight, b.width(), kPageControlHeight});
    pageControl_->setNumberOfPages(pages_);
    pageControl_->setCurrentPage(0);
    pageControl_->setBackgroundColor(ui::Color::clear());
    // The weak capture keeps the control's target from owning the bar.
    std::weak_ptr<UIMenuBar> weak = std::static_pointer_cast<UIMenuBar>(shared_from_this());
    pageControl_->addTarget(
        weak, "pageTurn:",
        [weak] {
            if (auto self = weak.lock()) self->pageTurn();
        },
        ui::ControlEvent::ValueChanged);
    addSubview(pageControl_);

    // The first container frame leaves room for the page control; resetContainerViewLayout takes
    // that room back when there is a single page.
    containerView_ = View::make<ui::ScrollView>({0, 0, b.width(), b.height() - kPageControlHeight});
    containerView_->setDelegate(std::static_pointer_cast<UIMenuBar>(shared_from_this()));
    containerView_->setPagingEnabled(true);
    addSubview(containerView_);
}

void UIMenuBar::resetSubViewsLayout() {
    if (items_.empty()) return;
    pages_ = pageCount(items_.size());
    pageControl_->setNumberOfPages(pages_);
    pageControl_->setCurrentPage(0);
    // The bar and container are resized before the pages are built, because the row height is read
    // from the container frame.
    resetContainerViewLayout();

    for (auto& page : containerScrollViews_)
        page->removeFromSuperview();
    containerScrollViews_.clear();

    auto area = containerView_->bounds();
    // Columns are a third of the bar width, truncated: a 320-point bar gives 106-point columns.
    double cw = std::trunc(frame().width() / 3);
    // One row fills the container; two rows share it.
    bool oneRow = items_.size() <= 3;
    // The choice uses the total item count, so with a 200-point container three items get one
    // 200-point row, and more items get 100-point rows on every page.
    double rh = std::trunc(containerView_->frame().height() / (oneRow ? 1 : 2));
    for (int p = 0; p < pages_; ++p) {
        // Pages sit side by side at multiples of the container width, matching the paged content
        // size.
        auto page = View::make({p * area.width(), 0, area.width(), area.height()});
        for (int j = 0; j < kItemsPerPage; ++j) {
            size_t index = static_cast<size_t>(p * kItemsPerPage + j);
            if (index >= items_.size()) break;
            auto& item = items_[index];
            double s = item->sizeValue();
            // Each item is centred in its cell: with 106-point columns and a 60-point item, column
            // 1 starts at 106 + 23 = 129.
            double x = cw * (j % 3) + std::trunc((cw - s) / 2);
            // Slots 3 to 5 of a page go to the second row.
            double y = (j >= 3 ? rh : 0) + std::trunc((rh - s) / 2);
            item->containView()->setFrame({x, y, s, s});
            page->addSubview(item->containView());
        }
        containerScrollViews_.push_back(page);
        containerView_->addSubview(page);
    }
}

void UIMenuBar::resetContainerViewLayout() {
    auto f = frame();
    // More than three items keep the full size, otherwise the half size; x and y stay where they
    // are.
    ui::Size size = items_.size() > 3 ? originalSize_ : halfOriginalSize_;
    setFrame({f.x(), f.y(), size.width, size.height});
    auto b = bounds();
    pageControl_->setFrame({0, b.height() - kPageControlHeight, b.width(), kPageControlHeight});
    // A single page hides the control and gives its strip to the container; scrolling is turned
    // off so the page cannot drift.
    if (pages_ < 2) {
        pageControl_->setHidden(true);
        containerView_->setScrollEnabled(false);
        containerView_->setFrame({0, 0, b.width(), b.height()});
    } else {
        pageControl_->setHidden(false);
        containerView_->setScrollEnabled(true);
        containerView_->setFrame({0, 0, b.width(), b.height() - kPageControlHeight});
    }
    auto c = containerView_->frame();
    // Content width is one container width per page, which is what paging snaps to.
    containerView_->setContentSize({pages_ * c.width(), c.height()});
}

void UIMenuBar::setItems(std::vector<std::shared_ptr<UIMenuBarItem>> items) {
    // Old item views are detached before the new list is laid out.
    for (auto& item : items_)
        item->containView()->removeFromSuperview();
    items_ = std::move(items);
    resetSubViewsLayout();
}

void UIMenuBar::show() {
    presentModelView();
}

void UIMenuBar::presentModelView() {
    auto window = ui::Application::shared().keyWindow();
    // Without a key window nothing is shown.
    if (!window) return;
    auto self = shared_from_this();
    const auto& subviews = window->subviews();
    // A bar that is already presented returns here, so a repeated show adds no second backdrop.
    if (std::find(subviews.begin(), subviews.end(), self) != subviews.end()) return;

    double winW = window->frame().width(), winH = window->frame().height(), barH = frame().height();
    backdrop_ = View::make(window->bounds());
    backdrop_->setBackgroundColor(ui::Color::rgba(0.16, 0.17, 0.21, 0.6));
    // The tap area covers the window above the bar's final position, so a tap on the bar itself
    // does not close it.
    auto closeArea = View::make<ui::Control>({0, 0, winW, winH - barH});
    closeArea->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<UIMenuBar> weak = std::static_pointer_cast<UIMenuBar>(self);
    closeArea->addTarget(
        weak, "dismiss",
        [weak] {
            if (auto bar = weak.lock()) bar->dismiss();
        },
        ui::ControlEvent::TouchUpInside);
    backdrop_->addSubview(closeArea);
    window->addSubview(backdrop_);

    dismissing_ = false;
    // The bar starts just below the window's bottom edge and slides up by its own height.
    setFrame({0, winH, winW, barH});
    window->addSubview(self);
    layer().shadowColor = ui::Color::black();
    layer().shadowOffset = {0, -2};
    layer().shadowRadius = 5;
    layer().shadowOpacity = 0.8;
    View::animateWithDuration(kSlideSeconds, [this, winW, winH, barH] {
        setFrame({0, winH - barH, winW, barH});
    });
}

void UIMenuBar::dismiss() {
    dismissModalView();
}

void UIMenuBar::dismissModalView() {
    auto window = superview();
    // The flag blocks a second slide while one is running; a bar in no superview has nothing to
    // dismiss.
    if (dismissing_ || !window) return;
    dismissing_ = true;
    auto f = frame();
    double winH = window->frame().height();
    // The completion holds a strong reference, so the bar stays alive until it has removed itself.
    auto self = std::static_pointer_cast<UIMenuBar>(shared_from_this());
    View::animateWithDuration(
        kSlideSeconds,
        [&] {
            setFrame({0, winH, f.width(), f.height()});
        },
        [self](bool) {
            // Our own backdrop and bar, whatever else the window holds now.
            if (self->backdrop_) self->backdrop_->removeFromSuperview();
            self->backdrop_.reset();
            self->removeFromSuperview();
            self->dismissing_ = false;
        });
}

void UIMenuBar::scrollViewDidScroll(ui::ScrollView& scrollView) {
    double width = scrollView.frame().width();
    // A zero width would divide by zero, so such a scroll is ignored.
    if (width <= 0) return;
    // The page is the offset divided by the width, truncated: offset 500 with width 320 gives page
    // 1.
    pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width));
}

void UIMenuBar::pageTurn() {
    // The page control's new page sets the target offset: page 2 with a 320-point container
    // scrolls to 640.
    double x = pageControl_->currentPage() * containerView_->frame().width();
    auto container = containerView_;
    View::animateWithDuration(0.1, 0, ui::AnimationOption::CurveEaseInOut, [container, x] {
        container->setContentOffset({x, 0});
    });
}
