#pragma once

#include "app/CommentSlove.h"
#include "app/PendingReward.h"
#include "app/ShareReward.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/ShareSheetService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A side screen's world: a fresh home and user defaults, the manual clock on
// a whole second, the outside-service stand-ins emptied, and a navigation
// stack (bar hidden) in the key window whose root is a plain screen, so a
// side screen is pushed on it as the home screen does.
class SideTest : public ::testing::Test {
  protected:
    static constexpr double kStartTime = 1800000000.0;

    void SetUp() override {
        clock = core::ManualClock::install(kStartTime);
        core::UserDefaults::resetForTesting();
        ui::Application::reset();
        ui::ToastView::clearLog();
        services::AnalyticsService::shared().reset();
        services::ShareSheetService::shared().reset();
        core::UrlOpener::shared().setInstalledSchemes({});
        core::UrlOpener::shared().clearRequests();
        PendingReward::set("", 0, "");
        shareRewardArmed = false;
        buildWindow();
    }
    void TearDown() override {
        CommentSlove::setUpdateScroesHandler(nullptr);
        ui::Screen::main().reset();
        ui::Device::current().reset();
    }

    // A new window and stack for the main screen's present size.
    void buildWindow() {
        window = ui::Window::makeFullScreen();
        root = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::make(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void useScreenHeight(double h) {
        ui::Screen::main().setBounds({0, 0, 320, h});
        buildWindow();
    }
    // Pushes `screen` and lets the push animation end.
    template <class T> std::shared_ptr<T> open(std::shared_ptr<T> screen) {
        nav->pushViewController(screen, true);
        advance(1);
        EXPECT_EQ(screen->nibError(), "");
        return screen;
    }
    // The analytics service's fetched parameters.
    static void params(const nlohmann::json& table) {
        auto& analytics = services::AnalyticsService::shared();
        analytics.setOnlineParams(table);
        analytics.refreshOnlineParams();
    }

    void advance(double seconds) { core::RunLoop::main().advance(seconds); }
    static std::string localized(const std::string& key) {
        return core::Bundle::mainBundle().localizedString(key);
    }
    static core::UserDefaults& defaults() { return core::UserDefaults::standardUserDefaults(); }
    static std::shared_ptr<ui::AlertView> lastAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    static std::vector<std::string> openedURLs() {
        std::vector<std::string> out;
        for (const auto& r : core::UrlOpener::shared().requests())
            if (r.opened) out.push_back(r.url);
        return out;
    }
    void screenshot(const std::string& name) {
        auto file = testsupport::screenshotFolder(home.path()) / name;
        EXPECT_TRUE(render::Renderer::screenshotToPng(file)) << file;
    }

    testsupport::TempHome home;
    std::shared_ptr<core::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
    ui::TouchDriver driver;
};
