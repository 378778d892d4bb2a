#pragma once

#include "app/CommentSlove.h"
#include "app/PendingReward.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

// A fresh home and user defaults, a key window for alerts, the manual clock
// on a whole second.
class PointsTest : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        clock = core::ManualClock::install(1800000000.0);
        window = ui::Window::makeFullScreen();
        window->makeKeyAndVisible();
        CommentSlove::setUpdateScroesHandler([this] { ++refreshes; });
    }
    void TearDown() override { CommentSlove::setUpdateScroesHandler(nullptr); }

    void advance(double seconds) { core::RunLoop::main().advance(seconds); }
    double now() const { return core::Clock::current().wallTime(); }
    core::UserDefaults& defaults() { return core::UserDefaults::standardUserDefaults(); }
    float balance() { return CommentSlove::scroes(); }

    size_t alertCount() const { return ui::AlertView::visibleAlerts().size(); }
    std::shared_ptr<ui::AlertView> lastAlert() const {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // Checks that the newest alert is the award alert for `points` and closes it.
    void expectGainAlert(int points) {
        auto alert = lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "温馨提示");
        EXPECT_EQ(alert->message(), "恭喜你获得了" + std::to_string(points) + "积分!");
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        EXPECT_EQ(alert->cancelButtonIndex(), -1);
        alert->clickButtonAtIndex(0);
    }

    // What the application delegate does when the app becomes active.
    void becomeActive() {
        if (PendingReward::isSet())
            CommentSlove::sloveScroesWithIsReachTimeAndMark(pendingRewardKey, pendingRewardPoints);
    }

    testsupport::TempHome home;
    std::shared_ptr<core::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    int refreshes = 0;
};
