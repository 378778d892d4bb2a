/*
 * Checks what ScreenMotion::scan reports about the window: whether something moves continuously
 * (smooth) and when the next single change is due (nextChange, -1 when none). Each test sets up
 * views and animations, then calls scan again after each change of state or after advance() moves
 * the test clock. Because later scans depend on the time and state set before them, the order of
 * steps within a test matters. The fixture hides the status bar and builds a four-frame image view
 * that several tests share.
 */
#include "platform/render/ScreenMotion.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/UiTest.h"

using render::ScreenMotion;

namespace {

class ScreenMotionTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // A visible status bar would report its clock's next minute as a change, so every test
        // starts with it hidden and only the clock test shows it.
        ui::Application::shared().setStatusBarHidden(true);
    }
    // Four frames, one second a cycle.
    std::shared_ptr<ui::ImageView> frameAnimation(int repeats) {
        auto v = ui::View::make<ui::ImageView>({10, 10, 40, 40});
        std::vector<std::shared_ptr<ui::Image>> frames;
        for (double grey : {0.1, 0.4, 0.7, 1.0})
            frames.push_back(ui::Image::filled({4, 4}, ui::Color::white(grey)));
        v->setAnimationImages(frames);
        v->setAnimationDuration(1);
        v->setAnimationRepeatCount(repeats);
        window->addSubview(v);
        return v;
    }
};

TEST_F(ScreenMotionTest, AStillScreenNeverChangesByItself) {
    window->addSubview(ui::View::make({0, 0, 100, 100}));
    auto m = ScreenMotion::scan();
    EXPECT_FALSE(m.smooth);
    EXPECT_EQ(m.nextChange, -1);
}

TEST_F(ScreenMotionTest, AViewAnimationMovesSmoothlyUntilItEnds) {
    auto v = ui::View::make({0, 0, 10, 10});
    window->addSubview(v);
    // Fading in from nothing counts, though the view starts invisible.
    v->setAlpha(0);
    ui::View::animateWithDuration(0.5, [&] { v->setAlpha(1); });
    EXPECT_TRUE(ScreenMotion::scan().smooth);
    advance(0.6);
    EXPECT_FALSE(ScreenMotion::scan().smooth);
}

TEST_F(ScreenMotionTest, AFrameAnimationChangesAtEachFrameAndStopsAfterItsCycles) {
    auto v = frameAnimation(1);
    double start = now();
    v->startAnimating();
    auto m = ScreenMotion::scan();
    EXPECT_FALSE(m.smooth);
    // Four frames over a one-second cycle last 0.25 s each, so the first change falls at start +
    // 0.25. After advancing 0.3 s, the second frame is showing and the next change is at 0.5.
    EXPECT_NEAR(m.nextChange, start + 0.25, 1e-9);
    advance(0.3);
    EXPECT_NEAR(ScreenMotion::scan().nextChange, start + 0.5, 1e-9);
    // The last frame gives way to the still image at the cycle's end.
    advance(0.5);
    // At 0.8 s the fourth frame is showing, and its end at 1.0 is still a change. At 1.1 s the
    // single cycle is over, so nothing is due.
    EXPECT_NEAR(ScreenMotion::scan().nextChange, start + 1.0, 1e-9);
    advance(0.3);
    EXPECT_EQ(ScreenMotion::scan().nextChange, -1);
}

TEST_F(ScreenMotionTest, WhatIsNotDrawnDoesNotCount) {
    auto holder = ui::View::make({0, 0, 100, 100});
    window->addSubview(holder);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>();
    holder->addSubview(spinner);
    auto frames = frameAnimation(0);
    // Moving the frame view under holder means hiding or fading holder covers both the spinner and
    // the frames.
    holder->addSubview(frames);
    spinner->startAnimating();
    frames->startAnimating();
    EXPECT_TRUE(ScreenMotion::scan().smooth);

    holder->setHidden(true);
    // A hidden ancestor removes both kinds of motion: the spinner's smoothness and the frames'
    // next change.
    EXPECT_FALSE(ScreenMotion::scan().smooth);
    EXPECT_EQ(ScreenMotion::scan().nextChange, -1);
    holder->setHidden(false);
    // Zero alpha on a still ancestor counts as not drawn, unlike the fade-in test, where an
    // animation toward alpha 1 counts.
    holder->setAlpha(0);
    EXPECT_FALSE(ScreenMotion::scan().smooth);
    holder->setAlpha(1);
    spinner->stopAnimating();
    frames->stopAnimating();
    EXPECT_FALSE(ScreenMotion::scan().smooth);
    EXPECT_EQ(ScreenMotion::scan().nextChange, -1);
}

TEST_F(ScreenMotionTest, TheStatusBarClockChangesAtTheNextMinute) {
    auto clock = core::ManualClock::install(1800000000.0 + 15); // 15 s past a minute
    ui::Application::shared().setStatusBarHidden(false);
    EXPECT_NEAR(ScreenMotion::scan().nextChange, clock->now() + 45, 1e-9);
    // A 30-unit offset moves local time from 15 s to 45 s past the minute, so the next minute is
    // 15 s away.
    clock->setTimeZoneOffset(30);
    EXPECT_NEAR(ScreenMotion::scan().nextChange, clock->now() + 15, 1e-9);
}

} // namespace
