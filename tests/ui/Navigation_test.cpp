/*
 * Checks NavigationController's stack against a journal that every Page appends its life-cycle
 * calls to. Each test can therefore compare the full order of load, appear and disappear
 * callbacks. The fixture clears the journal and builds a controller around a root page with its
 * bar hidden. It then makes that controller the window's root, which loads and shows the root at
 * once. Animated pushes, pops and presentations finish on the test clock, and the tests check the
 * order and the view hierarchy before and after each transition ends.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

using namespace ui;

namespace {

// Shared by every Page at namespace scope, so the fixture clears it before each test builds its
// pages.
std::vector<std::string> journal;

class Page : public ViewController {
  public:
    explicit Page(std::string name) : name_(std::move(name)) {}
    void viewDidLoad() override { journal.push_back(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { journal.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { journal.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { journal.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { journal.push_back(name_ + ".didDisappear"); }

  private:
    std::string name_;
};

using Log = std::vector<std::string>;

} // namespace

class NavigationTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        journal.clear();
        root = std::make_shared<Page>("root");
        nav = NavigationController::make(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
    }
    std::shared_ptr<Page> root;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(NavigationTest, RootAppearsWithTheWindow) {
    // Setting the window's root loads and shows the root page immediately, not on a later clock
    // step.
    EXPECT_EQ(journal, (Log{"root.didLoad", "root.willAppear", "root.didAppear"}));
    EXPECT_EQ(root->view()->superview(), nav->view());
    EXPECT_EQ(root->navigationController(), nav);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
}

TEST_F(NavigationTest, AnimatedPushAndPopRunCallbacksInOrderOnTheClock) {
    journal.clear();
    auto next = std::make_shared<Page>("next");
    nav->pushViewController(next, true);
    // Before the slide, next loads, root will disappear and next will appear; both did- calls wait
    // for the transition to end.
    EXPECT_EQ(journal, (Log{"next.didLoad", "root.willDisappear", "next.willAppear"}));
    EXPECT_TRUE(nav->isTransitioning());
    // Stopping 0.01 s short of transitionDuration and then crossing it by 0.01 s brackets the end
    // of the slide.
    advance(NavigationController::transitionDuration - 0.01);
    EXPECT_EQ(journal.size(), 3u); // nothing more until the slide ends
    advance(0.02);
    EXPECT_EQ(journal, (Log{"next.didLoad", "root.willDisappear", "next.willAppear", "root.didDisappear",
                            "next.didAppear"}));
    EXPECT_EQ(nav->topViewController(), next);
    EXPECT_EQ(next->view()->superview(), nav->view());
    EXPECT_EQ(root->view()->superview(), nullptr); // only the top screen is shown
    EXPECT_EQ(next->view()->frame(), nav->view()->bounds());

    journal.clear();
    // The pop returns the removed page at once; its callbacks complete within the one second
    // advanced next.
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, next);
    advance(1);
    EXPECT_EQ(journal, (Log{"next.willDisappear", "root.willAppear", "next.didDisappear", "root.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // A popped page loses its link to the controller.
    EXPECT_EQ(next->navigationController(), nullptr);
}

TEST_F(NavigationTest, PopToRootSkipsTheMiddleScreens) {
    auto a = std::make_shared<Page>("a"), b = std::make_shared<Page>("b");
    nav->pushViewController(a, false);
    nav->pushViewController(b, false);
    journal.clear();
    // Both a and b are returned, but only b, the visible page, gets disappear callbacks.
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(journal, (Log{"b.willDisappear", "root.willAppear", "b.didDisappear", "root.didAppear"}));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(nav->popViewControllerAnimated(false)); // the root stays
}

// A view laid over every screen (the first-run guide, an activity display)
// stays on top through pushes and pops: only screens' views come and go.
TEST_F(NavigationTest, AViewLaidOverTheScreensOutlivesPushAndPop) {
    auto overlay = View::make({0, 0, 320, 568});
    nav->view()->addSubview(overlay);
    auto next = std::make_shared<Page>("next");
    // Runs the same push and pop without and with animation; advance(1) lets an animated
    // transition finish before the checks.
    for (bool animated : {false, true}) {
        nav->pushViewController(next, animated);
        advance(1);
        ASSERT_TRUE(overlay->superview() == nav->view()) << "animated " << animated;
        // The overlay remains the last subview, so page views are inserted beneath it.
        EXPECT_TRUE(nav->view()->subviews().back() == overlay);
        EXPECT_FALSE(root->view()->superview());
        nav->popViewControllerAnimated(animated);
        advance(1);
        ASSERT_TRUE(overlay->superview() == nav->view()) << "animated " << animated;
        EXPECT_TRUE(nav->view()->subviews().back() == overlay);
        EXPECT_FALSE(next->view()->superview());
    }
}

TEST_F(NavigationTest, PresentAndDismissCoverTheWindow) {
    auto modal = std::make_shared<Page>("modal");
    journal.clear();
    bool presented = false;
    // With animation, the completion runs only after the transition ends, which happens within the
    // 0.5 s advanced.
    root->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_FALSE(presented);
    advance(0.5);
    EXPECT_TRUE(presented);
    EXPECT_EQ(modal->view()->superview(), window);
    EXPECT_EQ(modal->presentingViewController(), root);
    // Without animation, the dismissal removes the modal view and clears root's
    // presentedViewController at once.
    modal->dismissViewControllerAnimated(false);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // During the dismissal, modal's didDisappear comes after root's didAppear.
    EXPECT_EQ(journal, (Log{"modal.didLoad", "root.willDisappear", "modal.willAppear", "root.didDisappear",
                            "modal.didAppear", "modal.willDisappear", "root.willAppear", "root.didAppear",
                            "modal.didDisappear"}));
}
