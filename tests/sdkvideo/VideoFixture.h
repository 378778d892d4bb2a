/*
 * Provides the shared fixture for the video ad tests. Each test gets a temporary home with a
 * copied main bundle and a rewritable configuration plist, a key window whose root controller's
 * view fills it, random draws that return `draw`, and a completion handler that appends every
 * (state, success) pair to `reports`. Helpers reach the module and both ad networks through their
 * shared instances, post a platform ad configuration and run the queued work, and find the toast,
 * tap area and caption in the view tree. TearDown sets the log sink and random source to empty
 * functions.
 */
#pragma once
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKRandom.h"
#include "TolvekSDK/TolvekSDKToolsToast.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "TolvekSDK/TolvekSDkCustomLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/services/VideoAdNetworkA.h"
#include "platform/services/VideoAdNetworkB.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiTest.h"
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A temporary home with a small main bundle (the SDK's resource bundle, its
// strings and a configuration file the test can rewrite), a key window with
// a root screen on the manual clock, the SDK's draws from `draw`, the
// module's reports and the log lines.
class VideoFixture : public testsupport::UiTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first because `window`, whose bounds size the root view below, comes
        // from it.
        testsupport::UiTest::SetUp();
        namespace fs = std::filesystem;
        fs::path source = core::Bundle::defaultMainBundlePath();
        bundle = home.path() / "Bundle";
        fs::create_directories(bundle / "zh-Hans.lproj");
        // std::filesystem::copy_file throws if any of these files is missing from the source
        // bundle, so setup fails early.
        for (const char* file : {"Info.plist", "Settings.json", "manifest.json"})
            fs::copy_file(source / file, bundle / file);
        fs::copy(source / "TolvekSDKResource.bundle", bundle / "TolvekSDKResource.bundle",
                 fs::copy_options::recursive);
        // The file ids FILE-A and FILE-B are what preload gives the networks unless a test sets
        // server ids or rewrites the file first.
        writeConfig(
            {{"sdk_info", {{"app_Key", "KEY1"}, {"usr", "usr1"}}},
             {"VideoAds", {{"Vungle", {{"appid", "FILE-A"}}}, {"UnityAds", {{"GameID", "FILE-B"}}}}}});
        // The main bundle path changes only after the copy is complete, and the image cache is
        // cleared so no image loaded under an earlier bundle is reused.
        core::Bundle::setMainBundlePath(bundle);
        ui::Image::clearCache();
        core::Log::setSink([this](core::Log::Level, const std::string& line) { log.push_back(line); });

        root = std::make_shared<ui::ViewController>();
        root->setView(ui::View::make(window->bounds()));
        window->setRootViewController(root);
        // Each draw reads `draw` when it is taken, so a test can set it just before a play to
        // choose the network.
        TolvekSDKRandom::setSourceForTesting([this] { return draw; });
        completion = [this](int state, bool success) { reports.emplace_back(state, success); };
    }
    void TearDown() override {
        core::Log::setSink({});
        TolvekSDKRandom::setSourceForTesting({});
    }

    void writeConfig(const nlohmann::json& config) {
        ASSERT_TRUE(core::Plist::writeXmlFile(bundle / "TolvekSDKConfig.plist", config));
    }
    static std::shared_ptr<TolvekSDKVideoExtend> module() { return TolvekSDKVideoExtend::defaultExtend(); }
    static std::shared_ptr<services::VideoAdNetworkA> networkA() {
        return services::VideoAdNetworkA::sharedInstance();
    }
    static std::shared_ptr<services::VideoAdNetworkB> networkB() {
        return services::VideoAdNetworkB::sharedInstance();
    }
    // Runs what is queued on the main thread now.
    void settle() { advance(0); }

    // The platform ad configuration of the SDK server with the two shares.
    static nlohmann::json platformConfig(int shareA, int shareB, const std::string& idA = "CFG-A",
                                         const std::string& idB = "CFG-B") {
        // Builds one "crv_Video" scene whose first entry is network A's and whose second is
        // network B's; tests edit A's entry at [0]["platformAdRatios"][0].
        return nlohmann::json::array(
            {{{"sceneKey", "crv_Video"},
              {"platformAdRatios",
               {{{"adPlatformKey", "VungleVideo"}, {"ratio", shareA}, {"configuration", {{{"value", idA}}}}},
                {{"adPlatformKey", "Unity3dVideo"},
                 {"ratio", shareB},
                 {"configuration", {{{"value", idB}}}}}}}}});
    }
    void postPlatformConfig(const nlohmann::json& adconfig) {
        core::NotificationCenter::defaultCenter().post(TolvekSDKAdPlatformConfigNotification,
                                                       {{"adconfig", adconfig}});
        // Settling after the post lets the module finish handling the notification before the test
        // checks shares or ids.
        settle();
    }
    // Starts both networks with the given fill rates and lets their first ads load.
    void startNetworks(double fillA, double fillB) {
        networkA()->setFillRate(fillA);
        networkB()->setFillRate(fillB);
        // Fill rates are set before preload so the first load request already uses them; the
        // one-second advance lets those first ads finish loading.
        module()->preload();
        advance(1.0);
    }

    // The toast box in the window, and its text.
    std::shared_ptr<ui::View> toastBox() { return window->viewWithTag(TolvekSDKToolsToast::kTag); }
    // The toast's own label and image view (not the box button's).
    template <class T = ui::Label> static std::shared_ptr<T> toastPart(const std::shared_ptr<ui::View>& box) {
        // The cast gives the box's own title label and image view, which the loop skips.
        auto button = std::dynamic_pointer_cast<ui::Button>(box);
        for (const auto& v : box ? box->subviews() : std::vector<std::shared_ptr<ui::View>>{})
            if (auto part = std::dynamic_pointer_cast<T>(v);
                part && v != button->titleLabel() && v != button->imageView())
                return part;
        return nullptr;
    }
    std::string toastText() {
        auto label = toastPart(toastBox());
        return label ? label->text() : "";
    }
    size_t toastCount() {
        size_t n = 0;
        // Uses a std::function so the lambda can call itself; it counts tagged toasts at any depth
        // under the window.
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            n += v->tag() == TolvekSDKToolsToast::kTag;
            for (const auto& s : v->subviews())
                walk(s);
        };
        walk(window);
        return n;
    }
    std::shared_ptr<ui::Button> tapArea() {
        auto touch = module()->adTouch();
        // Returns null when no button is shown, or when the view with that tag is not a button.
        return touch ? std::dynamic_pointer_cast<ui::Button>(
                           touch->viewWithTag(TolvekSDKVideoExtend::kButtonTag))
                     : nullptr;
    }
    std::string caption() {
        auto label = module()->timerLabel();
        return label ? label->text() : "";
    }
    size_t logCount(const std::string& line) { return std::count(log.begin(), log.end(), line); }

    testsupport::TempHome home;
    std::filesystem::path bundle;
    std::shared_ptr<ui::ViewController> root;
    // Zero until a test sets it, so draws start at 0.
    long draw = 0;
    std::vector<std::pair<int, bool>> reports;
    TolvekSDKVideoCompletion completion;
    std::vector<std::string> log;
};
