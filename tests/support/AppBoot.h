#pragma once

#include "app/AppDelegate.h"
#include "app/MainMenuViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TouchDriver.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"
#include "tools/servers/AdServerStandIn.h"
#include "tools/servers/FileServerStandIn.h"
#include "tools/servers/SdkServerStandIn.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui

namespace testsupport {

// The whole app booted headless through its entry (velnoritMain, so
// AppDelegate's launch) on the manual clock, in a fresh home with the
// source bundle, against loopback SDK, ad and file servers and the
// outside-service stand-ins. The launch's full-screen ad never gets ready
// unless a test gives it a delay. A test sets up what the launch should find
// (user defaults, online parameters, server replies, screen size), calls
// `launch`, then drives the app with the touch driver and the clock.
// Messages sent go to "outbox" in the home.
class AppBoot : public FreshProcessTest {
  protected:
    static constexpr double kStartTime = 1800000000.0; // a whole second

    void SetUp() override;
    void TearDown() override;

    // Runs the app entry; the main loop's driver hands control straight back.
    void launch();
    // The SDK server answers its start-up fetches with the app out of review
    // and, when given, `customAd` as the custom ad.
    void sdkOutOfReview(const nlohmann::json& customAd = nullptr);
    // Waits (real time, main loop running) until the SDK's start-up fetches
    // have ended and their notification has been delivered.
    bool waitForSdkStartup(double seconds = 20);

    AppDelegate& app() const { return *delegate_; }
    MainMenuViewController& home() const { return *delegate_->mainMenu; }
    ui::NavigationController& nav() const;
    std::shared_ptr<ui::ViewController> topScreen() const;

    void advance(double seconds) { core::RunLoop::main().advance(seconds); }
    double now() const { return core::Clock::current().wallTime(); }
    // Runs the main loop for real time until `done` (or `seconds` pass).
    bool pump(const std::function<bool()>& done, double seconds = 30);
    std::vector<std::string> toastTexts() const;
    // The stand-in call log's lines ("Service call") from `from` on.
    std::vector<std::string> standInCalls(size_t from = 0) const;

    TempHome home_;
    std::shared_ptr<core::ManualClock> clock_;
    standins::SdkServerStandIn sdkServer_;
    standins::AdServerStandIn adServer_;
    standins::FileServerStandIn fileServer_;
    ui::TouchDriver driver_;
    int fetchedAll_ = 0; // SDK start-up notifications delivered

  private:
    std::shared_ptr<AppDelegate> delegate_;
    uint64_t fetchedAllObserver_ = 0;
};

} // namespace testsupport
