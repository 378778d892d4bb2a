#include "tests/support/AppBoot.h"

#include "TolvekSDK/TolvekSDKNotifications.h"
#include "app/FileManagerInstance.h"
#include "app/MainViewController.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/StandInLog.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using standins::SdkServerStandIn;

namespace {

const char* kVideoUnlock = "com.corvantis.velnorit.VideoUnlock";

// What the app had done when something happened during the launch.
struct Snapshot {
    std::string when;
    bool keyWindowShowsHome = false;
    bool packsInstalled = false;
    bool videoUnlockSet = false;
    bool adClientRegistered = false;
};

Snapshot snapshot(const std::string& when) {
    Snapshot s{when};
    auto window = ui::Application::shared().keyWindow();
    auto nav =
        window ? std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController()) : nullptr;
    s.keyWindowShowsHome =
        nav && nav->topViewController() && nav->topViewController()->className() == "MainMenuViewController";
    s.packsInstalled = fs::exists(FileManagerInstance::dataFolderPath() / "voice_pkgs.json");
    s.videoUnlockSet = !core::UserDefaults::standardUserDefaults().objectForKey(kVideoUnlock).is_null();
    s.adClientRegistered = core::ClassRegistry::shared().contains("NSNetOperation");
    return s;
}

class LaunchTest : public testsupport::AppBoot {};

} // namespace

// The outside services are set up in the launch's order; the window with the
// home screen comes before the version report, the packs and the counter
// after the full-screen ad is asked for. The home screen's first appearance
// (its video-button call) is the SDK's first use, so the SDK starts there,
// with the ad-server client already registered.
TEST_F(LaunchTest, StepsRunInOrder) {
    std::vector<Snapshot> snapshots;
    services::StandInLog::setObserver([&](const services::StandInLog::Entry& e) {
        // The video networks start later, from the SDK's preload on the main queue.
        if (e.service.rfind("VideoAdNetwork", 0) == 0) return;
        snapshots.push_back(snapshot(e.service + " " + e.call));
    });
    // The facade asks for this optional module as it starts.
    auto probe = std::make_shared<core::Object>();
    probe->define("getHelper", [&](const std::vector<core::Value>&) {
        snapshots.push_back(snapshot("SDK started"));
        return core::Value();
    });
    core::ClassRegistry::shared().registerClass("OvixOperator", probe);

    launch();
    services::StandInLog::setObserver(nullptr);
    snapshots.push_back(snapshot("launched"));

    std::vector<std::string> order;
    for (const auto& s : snapshots)
        order.push_back(s.when);
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "ShareSheet setShareAppKey", "Analytics startAnalytics", "Analytics refreshOnlineParams",
                  "ShareSheet setShareWeChatInfo", "WeChat registerWithAppId", "QQ registerWithAppId",
                  "Analytics readOnlineParam reviewSwitch", "SDK started", "Analytics reportAppVersion 1.0",
                  "Analytics promptForUpdate", "Feedback checkNewReplies",
                  "AdMediation interstitialForAppKey", "AdMediation setInterstitialDelegate", "launched"}));
    for (const auto& s : snapshots) {
        SCOPED_TRACE(s.when);
        bool windowBuilt =
            s.when != "launched" && std::find(order.begin(), order.end(), s.when) >
                                        std::find(order.begin(), order.end(), "QQ registerWithAppId");
        EXPECT_EQ(s.keyWindowShowsHome, windowBuilt || s.when == "launched");
        EXPECT_EQ(s.packsInstalled, s.when == "launched");
        EXPECT_EQ(s.videoUnlockSet, s.when == "launched");
        EXPECT_TRUE(s.adClientRegistered);
    }

    // Keys and ids come from the settings.
    auto& share = services::ShareSheetService::shared();
    EXPECT_EQ(share.appKey(), "000000000000000000000000");
    EXPECT_EQ(share.weChatAppId(), "wx0000000000000000");
    EXPECT_EQ(share.weChatUrl(), "https://apps.velnorit.invalid/app/velnorit");
    EXPECT_EQ(services::QQMessenger::shared().appId(), "1000000000");
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().objectForKey(kVideoUnlock), 0);
    EXPECT_EQ(
        core::NotificationCenter::defaultCenter().observerCount(services::FeedbackCheckFinishedNotification),
        1u);

    // The window: the home screen at the root of a bar-less stack; the recorder is made, not shown.
    auto window = ui::Application::shared().keyWindow();
    ASSERT_EQ(window, app().window);
    EXPECT_EQ(window->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_EQ(window->rootViewController(), app().nav);
    EXPECT_TRUE(nav().isNavigationBarHidden());
    EXPECT_EQ(nav().viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{app().mainMenu});
    EXPECT_FALSE(app().viewController->isViewLoaded());
    EXPECT_EQ(app().viewController->nibName(), "MainViewController");
}

// The launch's full-screen ad shows once the mediation service has it ready.
TEST_F(LaunchTest, FullScreenAdShowsWhenReady) {
    auto& ads = services::AdMediationService::shared();
    ads.setInterstitialInitDelay(2.0);
    launch();
    advance(1.9);
    EXPECT_EQ(ads.shownInterstitial(), nullptr);
    advance(0.2);
    ASSERT_NE(ads.shownInterstitial(), nullptr);
    EXPECT_EQ(ads.log().back(), "showMediationInterstitial YES");
    EXPECT_EQ(app().presentingViewControllerForInterstitial(), app().nav);
}

// The packs are installed, the counter is created only when absent, and the
// SDK's start-up requests reach the servers.
TEST_F(LaunchTest, InstallsPacksKeepsTheCounterAndStartsTheSdk) {
    core::UserDefaults::standardUserDefaults().setInteger(kVideoUnlock, 3);
    launch();
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().integerForKey(kVideoUnlock), 3);
    for (int n = 1; n <= FileManagerInstance::kPackCount; ++n)
        EXPECT_TRUE(fs::exists(FileManagerInstance::dataFolderPath() / std::to_string(n) / "voice.json"))
            << n;

    ASSERT_TRUE(waitForSdkStartup());
    auto paths = sdkServer_.paths();
    for (const char* path :
         {SdkServerStandIn::kReview, SdkServerStandIn::kParameters, SdkServerStandIn::kCustomAd,
          SdkServerStandIn::kRecommends, SdkServerStandIn::kPlatformConfig})
        EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << path;
    EXPECT_TRUE(pump([&] { return !adServer_.paths().empty(); }));
    EXPECT_EQ(adServer_.rejectedCount(), 0u);
}

// Out of review, the SDK's all-fetched notification asks for the custom ad
// once, however often it arrives; in review it is never asked for.
TEST_F(LaunchTest, CustomAdIsAskedForOnceWhenOutOfReview) {
    sdkOutOfReview(
        {{"showType", 0}, {"jumpUrl", "https://ad.example/x"}, {"title", "新品"}, {"content", "来看看"}});
    launch();
    ASSERT_TRUE(waitForSdkStartup());
    auto customAds = [] {
        auto alerts = ui::AlertView::visibleAlerts();
        return std::count_if(alerts.begin(), alerts.end(), [](auto& a) { return a->title() == "新品"; });
    };
    EXPECT_EQ(customAds(), 1);
    core::NotificationCenter::defaultCenter().post(TolvekSDKFetchedAllDataNotification);
    advance(0.1);
    EXPECT_EQ(customAds(), 1);
}

TEST_F(LaunchTest, NoCustomAdInReview) {
    sdkServer_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", 1}});
    sdkServer_.succeed(
        SdkServerStandIn::kCustomAd,
        {{"showType", 0}, {"jumpUrl", "https://ad.example/x"}, {"title", "新品"}, {"content", "C"}});
    launch();
    ASSERT_TRUE(waitForSdkStartup());
    advance(0.1);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}
