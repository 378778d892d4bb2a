/*
 * Drives a paged ScrollView with simulated drags and a manual clock, checking where it settles,
 * which delegate callbacks fire and in what order, and which run loop mode is current during each
 * callback. ScrollLog records callback names and the main run loop's mode at each call. The
 * fixture builds a 320-point-wide view over six pages of content with paging on and the log as its
 * delegate, inside the test window.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

using namespace ui;

namespace {

class ScrollLog : public ScrollViewDelegate {
  public:
    std::vector<std::string> calls;
    std::vector<core::RunLoopMode> modes;
    void note(const std::string& s) {
        // Only consecutive repeats collapse, so ten didScroll calls in a row log once, but a
        // didScroll after another callback logs again.
        if (calls.empty() || calls.back() != s) calls.push_back(s); // runs of didScroll count once
        // Appended on every call, collapsed or not, so modes can hold more entries than calls.
        modes.push_back(core::RunLoop::main().mode());
    }
    void scrollViewDidScroll(ScrollView&) override { note("didScroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
        note(d ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
};

} // namespace

class ScrollViewTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        scroll = std::make_shared<ScrollView>();
        scroll->setFrame({0, 0, 320, 568});
        // Six pages of 320, so the largest horizontal offset is 1600.
        scroll->setContentSize({320 * 6, 568});
        scroll->setPagingEnabled(true);
        // The log member is built at construction, before SetUp runs, so it is never null here.
        scroll->setDelegate(log);
        window->addSubview(scroll);
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

TEST_F(ScrollViewTest, PagingDragSettlesOnNearestPageInDelegateOrder) {
    // The finger moves 200 points left over 10 steps in one second; moving left raises the offset,
    // and 200 is past half of 320, so the nearest page is offset 320.
    driver.drag({250, 300}, {50, 300}, 10, 1.0); // slow, 200 points: past half a page
    EXPECT_TRUE(scroll->isDecelerating());
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"willBeginDragging", "didScroll", "didEndDragging(decelerate)",
                                        "willBeginDecelerating", "didScroll", "didEndDecelerating"}));
    // The run loop tracks during the drag and is back to default after.
    EXPECT_EQ(log->modes.front(), core::RunLoopMode::Tracking);
    // By the time deceleration has settled, the run loop has returned from tracking to the default
    // mode.
    EXPECT_EQ(core::RunLoop::main().mode(), core::RunLoopMode::Default);

    // A short slow drag goes back to the page it started on.
    log->calls.clear();
    // 80 points is under half a page (160) and slow, so the view returns to 320, the page where
    // the drag started.
    driver.drag({200, 300}, {120, 300}, 10, 1.0);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    // A quick flick turns one page even when short.
    driver.drag({200, 300}, {120, 300}, 2, 0.05);
    // The same 80 points in 2 steps over 0.05 s counts as a flick and moves one page on, from 320
    // to 640.
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
}

TEST_F(ScrollViewTest, DragCannotPassTheEdgesOnceSettled) {
    // With bouncing off, a rightward drag from offset 0 cannot take the offset below 0.
    scroll->setBounces(false);
    driver.drag({50, 300}, {300, 300}, 5, 1.0); // towards before the first page
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    // With scrolling off, the same 200-point drag that turned a page in the paging test leaves the
    // offset at 0.
    scroll->setScrollEnabled(false);
    driver.drag({250, 300}, {50, 300}, 10, 1.0);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOnTheClockAndReportsItsEnd) {
    // Animated, so the offset does not change until advance() moves the clock.
    scroll->setContentOffset({640, 0}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    advance(ScrollView::animationDuration / 2);
    double x = scroll->contentOffset().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 640);
    // Half a duration plus a full one goes past the end, so the animation has finished.
    advance(ScrollView::animationDuration);
    EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
    // An animated offset reports only scrolling and its end, with no dragging or decelerating
    // callbacks.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"didScroll", "didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTest, DragOverAButtonCancelsItsTouch) {
    auto button = Button::withType(ButtonType::Custom, {100, 250, 100, 100});
    scroll->addSubview(button);
    std::vector<std::string> events;
    button->addTarget(
        {}, "up", [&] { events.push_back("up"); }, ControlEvent::TouchUpInside);
    button->addTarget(
        {}, "cancel", [&] { events.push_back("cancel"); }, ControlEvent::TouchCancel);
    // The tap alone gives "up"; the drag then starts at (150, 300), inside the button's 100-to-200
    // by 250-to-350 area, and moves 150 points, so the scroll view takes it and the button gets
    // only TouchCancel.
    driver.tap(button);
    driver.drag({150, 300}, {0, 300}, 5, 0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"up", "cancel"}));
}
