#pragma once

#include "tests/support/AppBoot.h"

#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ScriptParser.h"
#include "shell/ScriptRunner.h"
#include "tests/support/ScreenshotFolder.h"
#include "tools/servers/StandInServers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A later run of the app (guide seen, rating given) booted against the
// stand-in servers of tools/, with the SDK's start-up data, the wall's
// pictures and a loaded video in place before a script runs.
class LaterRun : public AppBoot {
  protected:
    void SetUp() override {
        AppBoot::SetUp();
        beforeLaunch();
        servers_.install(); // in place of the fixture's own stand-ins
        services::AnalyticsService::shared().reset();
        core::UrlOpener::shared().setInstalledSchemes({});
        auto& defaults = core::UserDefaults::standardUserDefaults();
        defaults.setFloat("AppVersion", 3);
        defaults.setDate("goodAssessTime", kStartTime - 100);
        launch();
        ASSERT_TRUE(waitForSdkStartup());
        auto center = TolvekSDKServerCenter::defaultCenter();
        // The stand-in lists two banners, four featured and four popular apps.
        auto cached = [&](const char* list) {
            auto cache = center->recommendWallCache();
            return cache.is_object() && cache.contains(list) ? cache[list].size() : 0;
        };
        ASSERT_TRUE(pump([&] {
            return cached("bannerItems") == 2 && cached("goodItems") == 4 && cached("hotItems") == 4 &&
                   servers_.adServer().paths().size() >= 2;
        })) << "the wall's pictures and the ad server's configurations";
        // The ad server's answers are read before the clock moves: the
        // networks start from them and load their first videos while the
        // splash goes.
        ASSERT_TRUE(core::RunLoop::main().settle(60)) << "workers still running after a minute";
        advance(2);
        ASSERT_TRUE(TolvekSDKVideoExtend::defaultExtend()->videoValid());
    }

    // What a fixture sets up before the app starts (the screen, the microphone).
    virtual void beforeLaunch() {}

    // Runs a host script; false, with the runner's complaints and the alerts
    // in front, when a step failed.
    ::testing::AssertionResult play(const std::string& script) {
        auto parsed = ScriptParser::parse(script);
        if (!parsed.ok()) return ::testing::AssertionFailure() << parsed.errors.front();
        ScriptRunner::Options options;
        options.fast = true;
        options.outDir = screenshotFolder(home_.path() / "screenshots");
        std::string complaints;
        ScriptRunner runner(
            options, [](const std::string&) {}, [&](const std::string& e) { complaints += e + "\n"; });
        if (!runner.run(parsed.commands)) {
            for (const auto& alert : ui::AlertView::visibleAlerts())
                complaints += "alert: " + alert->title() + " - " + alert->message() + "\n";
            return ::testing::AssertionFailure() << complaints;
        }
        return ::testing::AssertionSuccess();
    }

    // The views of class T in the window, back to front.
    template <class T> static std::vector<std::shared_ptr<T>> all() {
        std::vector<std::shared_ptr<T>> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (auto match = std::dynamic_pointer_cast<T>(v)) found.push_back(match);
            for (const auto& s : v->subviews())
                walk(s);
        };
        walk(ui::Application::shared().keyWindow());
        return found;
    }
    // The front view of class T in the window.
    template <class T> static std::shared_ptr<T> shown() {
        auto found = all<T>();
        return found.empty() ? nullptr : found.back();
    }

    standins::StandInServers servers_;
};

} // namespace testsupport
