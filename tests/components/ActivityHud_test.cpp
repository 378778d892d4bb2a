/*
 * Checks the activity overlay shown over a view. It fills the host's bounds with a spinning
 * indicator and a label in a box, and it swallows touches inside the host. Overlays are kept one
 * per host, so showing again relabels the existing one. Removal works per host or for all overlays
 * and tolerates an empty set, and a null view targets the key window.
 */
#include "platform/core/Clock.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ActivityHud.h"
#include "tests/support/UiTest.h"

using ui::ActivityHud;

namespace {

class ActivityHudTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Host and other do not overlap: other covers window y 0 to 44 and host covers y 64 to
        // 568, so hit tests can tell the overlay's area from the rest of the screen.
        host = ui::View::make({0, 64, 320, 504});
        other = ui::View::make({0, 0, 320, 44});
        window->addSubview(host);
        window->addSubview(other);
    }
    std::shared_ptr<ui::View> host, other;
};

TEST_F(ActivityHudTest, CoversTheViewWithASpinnerAndLabelAndTakesTouches) {
    auto hud = ActivityHud::showActivity(host, "正在转换...");
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_EQ(hud->frame(), host->bounds());
    EXPECT_EQ(hud->label(), "正在转换...");
    EXPECT_TRUE(hud->spinner()->isAnimating());
    EXPECT_TRUE(hud->bounds().containsRect(hud->box()->frame()));
    // The screen below takes no touches.
    EXPECT_EQ(window->hitTest({160, 300}), hud);
    // (10, 100) lies inside host but well away from the centred box, so the whole host area is
    // covered, not just the box.
    EXPECT_EQ(window->hitTest({10, 100}), hud);
    // (10, 20) falls in other, outside the host, so touches there still reach the views below.
    EXPECT_NE(window->hitTest({10, 20}), hud);
}

TEST_F(ActivityHudTest, ShowingAgainOverTheSameViewRelabelsTheOneDisplay) {
    auto first = ActivityHud::showActivity(host, "正在保存...");
    auto second = ActivityHud::showActivity(host, "正在发送...");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->label(), "正在发送...");
    EXPECT_EQ(ActivityHud::visibleHuds().size(), 1u);
}

TEST_F(ActivityHudTest, RemovesPerViewOrAll) {
    auto a = ActivityHud::showActivity(host, "a");
    auto b = ActivityHud::showActivity(other, "b");
    ActivityHud::removeActivity(host);
    EXPECT_FALSE(a->superview());
    EXPECT_FALSE(a->spinner()->isAnimating());
    EXPECT_EQ(b->superview(), other);
    EXPECT_FALSE(ActivityHud::activityIn(host));

    ActivityHud::showActivity(host, "c");
    ActivityHud::removeActivity();
    EXPECT_TRUE(ActivityHud::visibleHuds().empty());
    ActivityHud::removeActivity(); // nothing left: no effect
    ActivityHud::removeActivity(host);
}

TEST_F(ActivityHudTest, NullViewMeansTheKeyWindow) {
    auto hud = ActivityHud::showActivity(nullptr, "");
    EXPECT_EQ(hud->superview(), window);
    EXPECT_EQ(ActivityHud::activityIn(window), hud);
}

} // namespace
