/*
 * Exercises UIMenuBar, a sheet of tappable icon cells made from UIMenuBarItem objects, inside the
 * window that the UiTest fixture provides. The fixture builds items whose actions count taps by
 * index. It shows a bar and advances the clock 0.3 seconds before any check. The tests then check
 * cell geometry, the one-page and paged layouts, tap routing, and how show and dismiss add and
 * remove views. The layout numbers assume a window 320 points wide and 568 points tall.
 */
#include "app/UIMenuBar.h"
#include "app/UIMenuBarItem.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/UiTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class UIMenuBarTest : public testsupport::UiTest {
  protected:
    // `count` items; item i counts its taps in taps[i]; `inert` has no action.
    std::vector<std::shared_ptr<UIMenuBarItem>> makeItems(size_t count, int inert = -1) {
        // Reassigning taps resets every counter, so each call starts from zero. The lambdas
        // capture this and the index, so they write into the fixture's vector and must not outlive
        // the fixture.
        taps.assign(count, 0);
        std::vector<std::shared_ptr<UIMenuBarItem>> items;
        for (size_t i = 0; i < count; ++i) {
            UIMenuBarItem::Action action;
            // The inert item keeps a default-constructed Action. Tapping its cell must leave every
            // counter unchanged. The default of -1 matches no index, so normally every item counts
            // its taps.
            if (static_cast<int>(i) != inert) action = [this, i] { ++taps[i]; };
            // Every item gets a 60x60 red bitmap, which the icon-frame and pixel-width checks rely
            // on.
            items.push_back(UIMenuBarItem::initWithTitleTargetImageAction(
                "item " + std::to_string(i), target, ui::Image::filled({60, 60}, ui::Color::red()), action));
        }
        return items;
    }
    std::shared_ptr<UIMenuBar> showBar(size_t count, int inert = -1) {
        // The requested 240-point height is what two rows use. With three items the bar shows only
        // 120, as a later test checks.
        auto bar = UIMenuBar::initWithFrameItems({0, 0, 320, 240}, makeItems(count, inert));
        bar->show();
        advance(0.3);
        return bar;
    }
    // True only when the view is attached directly to the window, not merely somewhere beneath it.
    bool inWindow(const std::shared_ptr<ui::View>& v) const { return v && v->superview() == window; }

    // Compares field by field with a tolerance, because sizes such as 280/3 are not exact in
    // binary floating point.
    static void expectNear(const ui::Rect& a, const ui::Rect& b) {
        EXPECT_NEAR(a.x(), b.x(), 1e-9);
        EXPECT_NEAR(a.y(), b.y(), 1e-9);
        EXPECT_NEAR(a.width(), b.width(), 1e-9);
        EXPECT_NEAR(a.height(), b.height(), 1e-9);
    }
    // The cell's origin and its side.
    static void expectCell(const std::shared_ptr<UIMenuBarItem>& item, double x, double y) {
        // Every cell is square with side 280/3, about 93.33, wherever it sits. Columns step by
        // 106, so a row starting at x 6 has its third cell at 218, ending near 311.3.
        auto f = item->containView()->frame();
        // The title is streamed as context, so a failure names the misplaced cell.
        EXPECT_DOUBLE_EQ(f.x(), x) << item->title();
        EXPECT_DOUBLE_EQ(f.y(), y) << item->title();
        EXPECT_NEAR(f.width(), 280.0 / 3, 1e-9);
        EXPECT_NEAR(f.height(), 280.0 / 3, 1e-9);
    }

    // Shared object passed to every item as its target; its value is never read here.
    std::shared_ptr<int> target = std::make_shared<int>(0);
    // Tap counts, indexed like the items from the most recent makeItems call.
    std::vector<int> taps;
};

TEST_F(UIMenuBarTest, ItemCellHoldsTheIconAndCaption) {
    // The item is checked on its own, without a bar, so its cell layout does not depend on
    // UIMenuBar.
    auto item = makeItems(1)[0];
    double s = item->sizeValue();
    EXPECT_NEAR(s, 280.0 / 3, 1e-9);
    // The icon is centred horizontally and sits 10 points above centre: with s ≈ 93.33 its origin
    // is about (16.67, 6.67).
    expectNear(item->imageView()->frame(), {s / 2 - 30, s / 2 - 40, 60, 60});
    // The caption spans the cell less 2 points on each side and fills the bottom 25 points: y ≈
    // 68.33, width ≈ 89.33.
    expectNear(item->titleLabel()->frame(), {2, s - 25, s - 4, 25});
    EXPECT_EQ(item->titleLabel()->text(), "item 0");
    EXPECT_EQ(item->titleLabel()->font().size, 13);
    EXPECT_EQ(item->titleLabel()->textColor(), ui::Color::white());
    // The image is the item's own copy of the given bitmap.
    EXPECT_EQ(item->imageView()->image(), item->image());
    EXPECT_EQ(item->image()->pixelWidth(), 60);
}

TEST_F(UIMenuBarTest, FourItemsMakeOnePageOfTwoRows) {
    auto bar = showBar(4);
    // Four items fit on one page. The bar keeps its full 240 height and is pinned to the bottom of
    // the 568-point window, at y 328.
    EXPECT_EQ(bar->frame(), ui::Rect(0, 568 - 240, 320, 240));
    EXPECT_EQ(bar->pages(), 1);
    EXPECT_TRUE(bar->pageControl()->isHidden());
    // With a single page, scrolling is off and the dots are hidden.
    EXPECT_FALSE(bar->containerView()->isScrollEnabled());
    EXPECT_EQ(bar->containerView()->frame(), ui::Rect(0, 0, 320, 240));
    EXPECT_EQ(bar->containerView()->contentSize(), ui::Size(320, 240));
    auto& items = bar->items();
    // Rows start at y 13 and 133, 120 apart. The fourth item wraps to the first column of the
    // second row.
    expectCell(items[0], 6, 13);
    expectCell(items[1], 112, 13);
    expectCell(items[2], 218, 13);
    expectCell(items[3], 6, 133);
    EXPECT_EQ(bar->backgroundColor(), ui::Color::rgba(0, 0, 0, 0.5));
}

TEST_F(UIMenuBarTest, SevenItemsPageSidewaysWithDots) {
    auto bar = showBar(7);
    // A page holds six cells, three columns by two rows, so seven items need two pages.
    EXPECT_EQ(bar->pages(), 2);
    EXPECT_FALSE(bar->pageControl()->isHidden());
    EXPECT_EQ(bar->pageControl()->numberOfPages(), 2);
    // The dots take the bottom 20 points, and the scroll view shrinks to 220 to leave room. The
    // content is two pages wide, 640.
    EXPECT_EQ(bar->pageControl()->frame(), ui::Rect(0, 220, 320, 20));
    EXPECT_TRUE(bar->containerView()->isScrollEnabled());
    EXPECT_EQ(bar->containerView()->frame(), ui::Rect(0, 0, 320, 220));
    EXPECT_EQ(bar->containerView()->contentSize(), ui::Size(640, 220));
    ASSERT_EQ(bar->containerScrollViews().size(), 2u);
    EXPECT_EQ(bar->containerScrollViews()[1]->frame(), ui::Rect(320, 0, 320, 220));
    auto& items = bar->items();
    // On the shorter 220-point page, rows begin at y 8 and 118 instead of 13 and 133, so the whole
    // grid moves 5 points up.
    expectCell(items[0], 6, 8);
    expectCell(items[5], 218, 118);
    // The seventh item restarts at the first cell position, but inside the second page view, which
    // is placed at x 320.
    expectCell(items[6], 6, 8);
    EXPECT_EQ(items[6]->containView()->superview(), bar->containerScrollViews()[1]);

    // Scrolling moves the dots; the dots move the content.
    bar->containerView()->setContentOffset({320, 0});
    // The current page follows the offset at once, with no clock advance.
    EXPECT_EQ(bar->pageControl()->currentPage(), 1);
    bar->pageControl()->setCurrentPage(0);
    bar->pageControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    // The offset is checked only after 0.1 seconds of clock, so an animated move still passes.
    advance(0.1);
    EXPECT_EQ(bar->containerView()->contentOffset().x, 0);
}

TEST_F(UIMenuBarTest, ThreeItemsSitInOneRowInsideAHalfHeightBar) {
    auto bar = showBar(3);
    // Three items fill a single row, so the bar halves to 120 points and rises only that far from
    // the bottom.
    EXPECT_EQ(bar->frame(), ui::Rect(0, 568 - 120, 320, 120));
    EXPECT_EQ(bar->containerView()->frame(), ui::Rect(0, 0, 320, 120));
    for (size_t i = 0; i < 3; ++i) {
        expectCell(bar->items()[i], 6 + 106.0 * i, 13);
        // Each cell must lie wholly inside the bar: 13 + 93.33 = 106.33 stays under the 120-point
        // height.
        EXPECT_TRUE(bar->bounds().containsRect(bar->items()[i]->containView()->frame()));
    }
}

TEST_F(UIMenuBarTest, ItemsAndBackdropTapsDoWhatTheyShould) {
    // Item 3 is the inert one here.
    auto bar = showBar(4, 3);
    ui::TouchDriver touch(window);
    // A tap on the inert cell must still land on it and must change no counter.
    EXPECT_TRUE(touch.tap(std::shared_ptr<ui::View>(bar->items()[3]->containView()))); // the inert cell
    EXPECT_TRUE(touch.tap(std::shared_ptr<ui::View>(bar->items()[1]->containView())));
    // Only item 1 counted a tap; the inert tap changed nothing.
    EXPECT_EQ(taps, (std::vector<int>{0, 1, 0, 0}));
    // Once the tap ends, the cell's background is back to clear.
    EXPECT_EQ(bar->items()[1]->containView()->backgroundColor(), ui::Color::clear());

    // A tap above the bar closes it and sends no action.
    EXPECT_TRUE(touch.tap(ui::Point{160, 100}));
    // Closing takes the same 0.3 seconds as showing before the bar leaves the window.
    advance(0.3);
    EXPECT_FALSE(bar->superview());
    EXPECT_EQ(taps, (std::vector<int>{0, 1, 0, 0}));
    // The backdrop goes too, so the window ends with no subviews.
    EXPECT_TRUE(window->subviews().empty());
}

TEST_F(UIMenuBarTest, ShowTwiceKeepsOneBarAndDismissRemovesOnlyItsOwnViews) {
    auto bar = showBar(4);
    bar->show();
    // A second show must not add a second bar or backdrop: the window holds exactly the backdrop
    // and the bar.
    ASSERT_EQ(window->subviews().size(), 2u);
    auto backdrop = bar->backdrop();
    EXPECT_EQ(backdrop->frame(), window->bounds());
    EXPECT_EQ(backdrop->backgroundColor(), ui::Color::rgba(0.16, 0.17, 0.21, 0.6));
    // The bar sits above the backdrop, so only taps outside the bar reach the backdrop.
    EXPECT_EQ(window->subviews()[1], bar);
    EXPECT_EQ(bar->layer().shadowOffset, ui::Size(0, -2));
    EXPECT_EQ(bar->layer().shadowOpacity, 0.8);

    // Views that arrive above the bar stay when it goes.
    auto toast = ui::ToastView::showToast("hello", ui::ToastGravity::Center, 5000);
    auto other = ui::View::make({0, 0, 10, 10});
    window->addSubview(other);
    // Calling dismiss twice during one animation must still remove everything once, with no error.
    bar->dismiss();
    bar->dismiss();
    advance(0.15);
    // Halfway through, the bar is still attached and lies below its shown y of 328.
    EXPECT_TRUE(inWindow(bar)); // still sliding out
    EXPECT_GT(bar->presentationFrame().y(), 568 - 240);
    advance(0.15);
    EXPECT_FALSE(bar->superview());
    EXPECT_FALSE(backdrop->superview());
    // Dismiss removes its own bar and backdrop, not every view above them, so the toast and the
    // other view stay.
    EXPECT_TRUE(inWindow(toast));
    EXPECT_TRUE(inWindow(other));
    bar->dismiss(); // gone already: nothing
    advance(0.3);
    EXPECT_TRUE(inWindow(other));
}

} // namespace
