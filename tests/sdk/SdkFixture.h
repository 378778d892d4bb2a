#pragma once
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"
#include "tools/servers/SdkServerStandIn.h"
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A fresh home, a small main bundle whose SDK configuration a test can
// rewrite, a key window, the SDK server stand-in and the log lines.
class SdkFixture : public testsupport::FreshProcessTest {
  protected:
    // The bundle's picture scales: the SDK's pictures are then read at one
    // pixel per point, as the wall and the tools draw them.
    void addPictureScales() {
        std::filesystem::copy_file(core::Bundle::defaultMainBundlePath() / "manifest.json",
                                   bundle_ / "manifest.json");
    }

    void SetUp() override {
        core::ManualClock::install();
        namespace fs = std::filesystem;
        fs::path source = core::Bundle::defaultMainBundlePath();
        bundle_ = home_.path() / "Bundle";
        fs::create_directories(bundle_ / "zh-Hans.lproj");
        fs::copy_file(source / "Info.plist", bundle_ / "Info.plist");
        fs::copy_file(source / "Settings.json", bundle_ / "Settings.json");
        fs::copy_file(source / "zh-Hans.lproj/TolvekSDKLocalize.strings",
                      bundle_ / "zh-Hans.lproj/TolvekSDKLocalize.strings");
        fs::copy(source / "TolvekSDKResource.bundle", bundle_ / "TolvekSDKResource.bundle",
                 fs::copy_options::recursive);
        writeConfig(defaultConfig());
        core::Bundle::setMainBundlePath(bundle_);
        core::Log::setSink([this](core::Log::Level, const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
        });
        window_ = ui::Window::makeFullScreen();
        window_->makeKeyAndVisible();
        server_.install();
    }
    void TearDown() override { core::Log::setSink({}); }

    static nlohmann::json defaultConfig() {
        return {{"sdk_info",
                 {{"app_Key", "KEY1"}, {"appSerect", "SEC1"}, {"usr", "usr1"}, {"activeKey", "ACT1"}}},
                {"AppInfo", {{"channel", "chan"}, {"itunes_id", "777"}}},
                {"VideoAds", {{"Vungle", {{"appid", "V1"}}}, {"UnityAds", {{"GameID", "G1"}}}}}};
    }
    void writeConfig(const nlohmann::json& config) {
        ASSERT_TRUE(core::Plist::writeXmlFile(bundle_ / "TolvekSDKConfig.plist", config));
    }
    std::vector<std::string> log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    size_t logCount(const std::string& line) {
        size_t n = 0;
        for (const auto& l : log())
            n += l == line;
        return n;
    }
    bool pump(const std::function<bool()>& done, double seconds = 30) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    // Runs the main-thread work queued so far and all that the workers still
    // running hand to it, until none is left: the clock does not move.
    void settle() { EXPECT_TRUE(core::RunLoop::main().settle(60)) << "workers still running after a minute"; }
    // Names of the notifications posted from now on, in order.
    std::shared_ptr<std::vector<std::string>> recordNotifications(const std::string& name = {}) {
        auto names = std::make_shared<std::vector<std::string>>();
        core::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [names](const core::Notification& n) { names->push_back(n.name); });
        return names;
    }

    testsupport::TempHome home_;
    std::filesystem::path bundle_;
    std::shared_ptr<ui::Window> window_;
    standins::SdkServerStandIn server_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};
