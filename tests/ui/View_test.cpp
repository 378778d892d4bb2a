/*
 * Tests the core View behaviours: how frame, center, bounds and transform relate, subview ordering
 * and moving between parents, lookup by tag, the hooks run on joining and leaving a window, point
 * conversion, and autoresizing, including nested views and changes inside an animation. It also
 * covers hit testing, touch delivery up the responder chain and how the driver finds views.
 * TouchLog records which touch phases reach a view. The fixture is the plain UiTest, which
 * supplies window, driver and advance().
 */
#include "tests/support/UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <numbers>

using namespace ui;

namespace {

// Records the touch phases it receives.
class TouchLog : public View {
  public:
    std::vector<std::string> events;
    // Each override only records its phase name.
    void touchesBegan(const Touches&) override { events.push_back("began"); }
    void touchesMoved(const Touches&) override { events.push_back("moved"); }
    void touchesEnded(const Touches&) override { events.push_back("ended"); }
    void touchesCancelled(const Touches&) override { events.push_back("cancelled"); }
};

} // namespace

using ViewTest = testsupport::UiTest;

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform) {
    // Center is origin plus half the size: (10 + 50, 20 + 25); bounds keep the size at origin 0.
    auto v = View::make(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));

    v->setTransform(AffineTransform::scale(2, 2));
    // Scaled by 2 about the centre (60, 45): 200 × 100, so x = 60 − 100 = −40 and y = 45 − 50 =
    // −5; bounds are untouched.
    EXPECT_EQ(v->frame(), Rect(-40, -5, 200, 100)); // grows about its centre
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));

    // A quarter turn swaps the frame's width and height around the same centre; NEAR allows for
    // floating-point sine and cosine.
    v->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    Rect f = v->frame();
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    EXPECT_NEAR(f.midX(), 60, 1e-9);
}

TEST_F(ViewTest, SubviewOrderOperations) {
    auto parent = View::make(Rect(0, 0, 100, 100));
    auto a = View::make(), b = View::make(), c = View::make(), d = View::make();
    parent->addSubview(a);
    parent->addSubview(b);
    // insertSubviewBelow puts c just under b; the list runs back to front.
    parent->insertSubviewBelow(c, b); // a c b
    parent->insertSubviewAbove(d, a); // a d c b
    auto order = [&] {
        std::string s;
        for (auto& v : parent->subviews())
            s += v == a ? 'a' : v == b ? 'b' : v == c ? 'c' : 'd';
        return s;
    };
    EXPECT_EQ(order(), "adcb");
    // Bringing to front moves a view to the end of the list.
    parent->bringSubviewToFront(a);
    EXPECT_EQ(order(), "dcba");
    parent->sendSubviewToBack(b);
    EXPECT_EQ(order(), "bdca");
    // Re-adding a present subview moves it without duplicating it.
    parent->addSubview(b); // re-adding moves it to the front, no duplicate
    EXPECT_EQ(order(), "dcab");

    auto other = View::make();
    // Adding to another parent takes c out of this one first.
    other->addSubview(c); // moving to another parent removes it here
    EXPECT_EQ(order(), "dab");
    EXPECT_EQ(c->superview(), other);
    // other is already c's parent, so putting it under c would form a loop; it is refused and
    // other keeps no superview.
    c->addSubview(other); // a cycle is refused
    EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagIsSelfFirstThenDepthFirst) {
    auto root = View::make();
    auto first = View::make(), nested = View::make(), second = View::make();
    root->addSubview(first);
    first->addSubview(nested);
    root->addSubview(second);
    nested->setTag(7);
    second->setTag(7);
    // nested sits under first, which comes before second, so the depth-first search reaches it
    // before the direct child second.
    EXPECT_EQ(root->viewWithTag(7), nested);
    root->setTag(7);
    // The receiver is checked before any subview.
    EXPECT_EQ(root->viewWithTag(7), root);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTest, WindowHooksRunWhenJoiningAndLeaving) {
    struct Hooked : View {
        std::vector<std::string> log;
        void willMoveToWindow(const std::shared_ptr<Window>& w) override {
            log.push_back(w ? "will+" : "will-");
        }
        void didMoveToWindow() override { log.push_back(window() ? "did+" : "did-"); }
    };
    auto container = View::make();
    auto child = std::make_shared<Hooked>();
    container->addSubview(child);
    // Joining a container that has no window fires neither hook.
    EXPECT_TRUE(child->log.empty()); // no window yet
    // Joining the window through its container fires the hooks on child as well.
    window->addSubview(container);
    child->removeFromSuperview();
    EXPECT_EQ(child->log, (std::vector<std::string>{"will+", "did+", "will-", "did-"}));
    EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTest, ConvertsPointsThroughOffsetsAndTransforms) {
    auto outer = View::make(Rect(10, 10, 200, 200));
    auto inner = View::make(Rect(20, 30, 50, 50));
    window->addSubview(outer);
    outer->addSubview(inner);
    // nullptr means window coordinates: inner's origin (20, 30) plus outer's (10, 10) gives (30,
    // 40).
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{30, 40}));
    EXPECT_EQ(inner->convertPointFrom({30, 40}, nullptr), (Point{0, 0}));
    EXPECT_EQ(inner->convertPointTo({5, 5}, outer), (Point{25, 35}));

    Rect b = outer->bounds();
    b.origin = {0, 100}; // scrolled content
    // A bounds origin of (0, 100) shifts outer's content up by 100, so the y of 40 becomes −60.
    outer->setBounds(b);
    EXPECT_EQ(inner->convertPointTo({0, 0}, nullptr), (Point{30, -60}));

    inner->setTransform(AffineTransform::scale(2, 2)); // about its centre (45, 55) in outer
    // The 50 × 50 view doubles about (45, 55) to 100 × 100, so its top-left is (45 − 50, 55 − 50)
    // = (−5, 5) in outer.
    EXPECT_EQ(inner->convertPointTo({0, 0}, outer), (Point{-5, 5}));
}

// A superview drawn 320 x 568 shrinks to 300 x 480: each rule shares the
// change among its flexible parts in proportion to their sizes, and growing
// back restores the frames it started from.
TEST_F(ViewTest, AutoresizingSharesASizeChangeAmongTheFlexibleParts) {
    using namespace Autoresizing;
    // Each case gives a mask and the frame expected before and after the parent shrinks by 20 in
    // width and 88 in height.
    struct Case {
        const char* name;
        uint32_t mask;
        Rect before, after;
    } cases[] = {
        {"fixed", None, {20, 524, 90, 40}, {20, 524, 90, 40}},
        {"pinned to the bottom", FlexibleTopMargin, {20, 524, 90, 40}, {20, 436, 90, 40}},
        {"pinned to the right", FlexibleLeftMargin, {296, 64, 24, 24}, {276, 64, 24, 24}},
        {"down to the bottom", FlexibleHeight, {0, 64, 96, 504}, {0, 64, 96, 416}},
        {"whole", FlexibleWidth | FlexibleHeight, {0, 0, 320, 568}, {0, 0, 300, 480}},
        // Margins of 100 and 400 points keep their 1:4 ratio.
        {"between both margins",
         FlexibleTopMargin | FlexibleBottomMargin,
         {0, 100, 320, 68},
         {0, 82.4, 320, 68}},
        {"everything across",
         FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin,
         {10, 0, 300, 10},
         {9.375, 0, 281.25, 10}},
    };
    auto parent = View::make(Rect(0, 0, 320, 568));
    std::vector<std::shared_ptr<View>> views;
    for (auto& c : cases) {
        views.push_back(View::make(c.before));
        views.back()->setAutoresizingMask(c.mask);
        parent->addSubview(views.back());
    }
    // Shrink cases: bottom-pinned y is 524 − 88 = 436; right-pinned x is 296 − 20 = 276; the 100
    // and 400 margins take 17.6 and 70.4 of the 88, so y is 82.4; across 320 points, a 20-point
    // loss gives the left margin 10 × 20/320 = 0.625 and the width 300 × 20/320 = 18.75.
    parent->setFrame({0, 0, 300, 480});
    for (size_t i = 0; i < views.size(); ++i) {
        Rect f = views[i]->frame(), want = cases[i].after;
        EXPECT_NEAR(f.x(), want.x(), 1e-9) << cases[i].name;
        EXPECT_NEAR(f.y(), want.y(), 1e-9) << cases[i].name;
        EXPECT_NEAR(f.width(), want.width(), 1e-9) << cases[i].name;
        EXPECT_NEAR(f.height(), want.height(), 1e-9) << cases[i].name;
    }
    // Growing back must give the starting frames (x is not checked here).
    parent->setFrame({0, 0, 320, 568});
    for (size_t i = 0; i < views.size(); ++i) {
        Rect f = views[i]->frame(), want = cases[i].before;
        EXPECT_NEAR(f.y(), want.y(), 1e-9) << cases[i].name;
        EXPECT_NEAR(f.height(), want.height(), 1e-9) << cases[i].name;
        EXPECT_NEAR(f.width(), want.width(), 1e-9) << cases[i].name;
    }
}

TEST_F(ViewTest, AutoresizingReachesNestedViewsAndCanBeSwitchedOff) {
    using namespace Autoresizing;
    auto root = View::make(Rect(0, 0, 320, 568));
    auto panel = View::make(Rect(0, 64, 320, 504));
    // The panel loses the 88 points of height: 504 − 88 = 416.
    panel->setAutoresizingMask(FlexibleHeight);
    auto bottomBar = View::make(Rect(0, 456, 320, 48));
    // Inside the panel, the bar follows the panel's own change: 456 − 88 = 368.
    bottomBar->setAutoresizingMask(FlexibleTopMargin);
    // A transformed view keeps its size and follows with its centre.
    auto badge = View::make(Rect(280, 460, 40, 40));
    // The scale leaves the centre at (300, 480); moving it up by 88 gives 392, and the 40 × 40
    // bounds do not change.
    badge->setTransform(AffineTransform::scale(2, 2));
    badge->setAutoresizingMask(FlexibleTopMargin);
    root->addSubview(panel);
    panel->addSubview(bottomBar);
    panel->addSubview(badge);

    root->setFrame({0, 0, 320, 480});
    EXPECT_EQ(panel->frame(), Rect(0, 64, 320, 416));
    EXPECT_EQ(bottomBar->frame(), Rect(0, 368, 320, 48));
    EXPECT_EQ(badge->center(), (Point{300, 392}));
    EXPECT_EQ(badge->bounds().size, (Size{40, 40}));

    // The panel is still resized by root, but the bar keeps its 368.
    panel->setAutoresizesSubviews(false);
    root->setFrame({0, 0, 320, 568});
    EXPECT_EQ(panel->frame(), Rect(0, 64, 320, 504));
    EXPECT_EQ(bottomBar->frame(), Rect(0, 368, 320, 48));
}

TEST_F(ViewTest, AutoresizingInsideAnAnimationMovesTheSubviewsWithIt) {
    auto root = View::make(Rect(0, 0, 320, 568));
    auto bar = View::make(Rect(0, 520, 320, 48));
    bar->setAutoresizingMask(Autoresizing::FlexibleTopMargin);
    root->addSubview(bar);
    // The model frame jumps at once from 520 to 520 − 88 = 432; only the presentation frame moves
    // over the second.
    View::animateWithDuration(1.0, [&] { root->setFrame({0, 0, 320, 480}); });
    EXPECT_EQ(bar->frame().y(), 432);
    advance(0.5);
    // Halfway through, the presentation y is (520 + 432)/2 = 476.
    EXPECT_NEAR(bar->presentationFrame().y(), 476, 1e-6);
    // 1.1 s is past the 1 s duration, so the presentation frame has reached the model frame.
    advance(0.6);
    EXPECT_EQ(bar->presentationFrame().y(), 432);
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
    auto back = std::make_shared<TouchLog>();
    back->setFrame({0, 0, 320, 568});
    window->addSubview(back);
    auto front = std::make_shared<TouchLog>();
    front->setFrame({100, 100, 50, 50});
    window->addSubview(front);
    auto child = View::make(Rect(10, 10, 20, 20));
    front->addSubview(child);

    // (125, 125) is (25, 25) in front, inside child's 10-to-30 square.
    EXPECT_EQ(window->hitTest({125, 125}), child);
    // (105, 105) is (5, 5) in front, outside child.
    EXPECT_EQ(window->hitTest({105, 105}), front);
    child->setUserInteractionEnabled(false);
    // A non-interactive child is skipped, so the hit falls to its parent.
    EXPECT_EQ(window->hitTest({125, 125}), front);

    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    // Each change makes front unreachable, so the hit falls through to back; 0.005 is under the
    // 0.01 alpha limit.
    Case cases[] = {
        {"hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); }},
        {"alpha below 0.01", [&] { front->setAlpha(0.005); }, [&] { front->setAlpha(1); }},
        {"no interaction", [&] { front->setUserInteractionEnabled(false); },
         [&] { front->setUserInteractionEnabled(true); }},
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(window->hitTest({125, 125}), back) << c.name;
        // Undone before the next case so that only one change applies at a time.
        c.undo();
    }
    // A subview outside its parent's bounds is not reachable through it.
    auto outside = View::make(Rect(60, 0, 20, 20));
    front->addSubview(outside);
    // (165, 105) is (65, 5) in front: inside outside's 60-to-80 span, but past front's 50-point
    // width.
    EXPECT_EQ(window->hitTest({165, 105}), back);

    // Touches go to the hit view only.
    driver.tap(Point{105, 105});
    // A tap gives began and ended, with no moved phase.
    EXPECT_EQ(front->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(back->events.empty());
}

TEST_F(ViewTest, UnhandledTouchesGoUpTheResponderChain) {
    auto parent = std::make_shared<TouchLog>();
    parent->setFrame({0, 0, 200, 200});
    window->addSubview(parent);
    auto plain = View::make(Rect(0, 0, 50, 50));
    parent->addSubview(plain);
    // plain overrides no touch methods, so its parent TouchLog receives the phases.
    driver.tap(plain);
    EXPECT_EQ(parent->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(ViewTest, DriverFindsViewsByTextTagAndOutlet) {
    auto label = std::make_shared<Label>();
    label->setText("Hello");
    label->setFrame({0, 0, 100, 20});
    window->addSubview(label);
    auto button = Button::withType(ButtonType::Custom, {0, 50, 100, 40});
    button->setTitle("Save");
    button->setTag(5);
    button->setOutletName("saveButton");
    window->addSubview(button);

    EXPECT_EQ(driver.viewWithText("Hello"), label);
    // The title label also shows "Save", but the driver returns the button.
    EXPECT_EQ(driver.viewWithText("Save"), button); // the button, not its title label
    EXPECT_EQ(driver.viewWithTag(5), button);
    EXPECT_EQ(driver.viewWithOutlet("saveButton"), button);
    label->setHidden(true);
    // Hidden views are not found by text.
    EXPECT_EQ(driver.viewWithText("Hello"), nullptr);
}
