/*
 * Tests the TolvekSDK facade's singleton, review flag, video module calls, review-gated custom ad
 * and ad-server start-up path. Modules are plain core::Object values whose selectors are lambdas,
 * registered in the shared ClassRegistry under the class names the facade looks up. Every test
 * ends by pumping until the fetched-all-data notification arrives, so start-up network work does
 * not run past it.
 */
#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "platform/core/ClassRegistry.h"
#include "tests/sdk/SdkFixture.h"

using nlohmann::json;

class FacadeTest : public SdkFixture {};

TEST_F(FacadeTest, SingletonVersionAndReviewFlag) {
    auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto sdk = TolvekSDK::defaultSDK();
    // defaultSDK hands back the same instance on each call, and that instance starts in review.
    EXPECT_EQ(sdk, TolvekSDK::defaultSDK());
    EXPECT_TRUE(sdk->getReviewStatus());
    TolvekSDK other;
    EXPECT_EQ(other.getTolvekSDKVersion(), "1.2.0.00");
    // A directly constructed instance reports not in review, unlike the default one.
    EXPECT_FALSE(other.getReviewStatus());
    auto& nc = core::NotificationCenter::defaultCenter();
    // A null payload leaves the flag as it was, while an object without isReview clears it.
    nc.post(TolvekSDKReviewSwitchNotification, nullptr);
    settle();
    EXPECT_TRUE(sdk->getReviewStatus());
    nc.post(TolvekSDKReviewSwitchNotification, json::object());
    settle();
    EXPECT_FALSE(sdk->getReviewStatus());
    // openURL answers true for this URL with an empty source application and a nil annotation.
    EXPECT_TRUE(sdk->openURLSourceApplicationAnnotation("x://y", "", nullptr));
    bool blockCalled = false;
    // The completion has not been called by the time the method returns.
    sdk->handleReceviveRemoteNotificationFetchCompletionHandler({{"aps", 1}},
                                                                [&](int) { blockCalled = true; });
    EXPECT_FALSE(blockCalled);
    ASSERT_TRUE(pump([&] { return !fetched->empty(); }, 20));
}

TEST_F(FacadeTest, AbsentVideoModuleAnswersNoAndKnownModulesGetTheirMessages) {
    auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto sdk = TolvekSDK::defaultSDK();
    bool called = false;
    // With no video module, openVideoAd answers false and its completion is not called.
    EXPECT_FALSE(sdk->openVideoAdwithCompletionHandler([&](int, bool) { called = true; }));
    EXPECT_FALSE(sdk->videoValid());
    sdk->exchangeVideoBtnPositionWithPoint(0.1f, 0.9f);
    EXPECT_FALSE(called);

    std::vector<std::string> calls;
    auto module = std::make_shared<core::Object>();
    for (std::string sel : {"changeAdTouchPosition", "videoValid"})
        module->define(sel, [&calls, sel](const std::vector<core::Value>& args) {
            calls.push_back(sel + (args.empty() ? "" : " " + args[0].data.dump()));
            return core::Value(json(true));
        });
    auto cls = std::make_shared<core::Object>();
    cls->define("defaultExtend", [module](const std::vector<core::Value>&) { return core::Value(module); });
    core::ClassRegistry::shared().registerClass("TolvekSDKVideoExtend", cls);
    // The point (-1, -1) sends nothing, while (-1, 0.5) is forwarded as an x and y dictionary.
    sdk->exchangeVideoBtnPositionWithPoint(-1, -1);
    sdk->exchangeVideoBtnPositionWithPoint(-1, 0.5f);
    EXPECT_TRUE(sdk->videoValid());
    EXPECT_EQ(calls,
              (std::vector<std::string>{"changeAdTouchPosition {\"x\":-1.0,\"y\":0.5}", "videoValid"}));
    // The start-up fetches end before the test does.
    ASSERT_TRUE(pump([&] { return !fetched->empty(); }, 20));
}

TEST_F(FacadeTest, CustomAdWaitsOutTheReviewState) {
    server_.succeed(standins::SdkServerStandIn::kCustomAd,
                    {{"showType", 0}, {"jumpUrl", "a"}, {"title", "T"}, {"content", "C"}});
    auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto sdk = TolvekSDK::defaultSDK();
    ASSERT_TRUE(pump([&] { return !fetched->empty(); }, 20));
    int completions = 0;
    // Both optional arguments are left empty; only the completion is given.
    sdk->applyCustomAdCloseCompletionHandler(std::nullopt, std::nullopt,
                                             [&](const json&, const json&) { ++completions; });
    // In review the call logs this line once, shows no alert and does not yet call the completion.
    EXPECT_EQ(logCount("review = 1,审核中，自售广告不展示"), 1u);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    core::NotificationCenter::defaultCenter().post(TolvekSDKReviewSwitchNotification, {{"isReview", false}});
    settle();
    // Leaving review shows the ad: the completion runs once and one alert appears with these two
    // button titles.
    EXPECT_EQ(completions, 1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "关闭");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "去看看");
}

TEST_F(FacadeTest, StartUpCallsTheAdServerClientWhenRegistered) {
    int preloads = 0;
    auto module = std::make_shared<core::Object>();
    module->define("preload", [&](const std::vector<core::Value>&) {
        ++preloads;
        return core::Value();
    });
    auto cls = std::make_shared<core::Object>();
    cls->define("defaultExtend", [module](const std::vector<core::Value>&) { return core::Value(module); });
    core::ClassRegistry::shared().registerClass("TolvekSDKVideoExtend", cls);
    // Must be set before defaultSDK starts the fetches; this base makes both ad-server fetches
    // fail, as the comment below expects.
    setenv("VELNORIT_ADSERVER_BASE", "http://127.0.0.1:1", 1);
    // Registers NSNetOperation so that start-up finds it and runs the ad-server fetches.
    NSNetOperation::registerClass();
    auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    TolvekSDK::defaultSDK();
    // Both ad-server fetches fail, and each failure starts the video module.
    EXPECT_TRUE(pump([&] { return preloads >= 2; }, 20));
    // Unset so that later tests do not reach this base.
    unsetenv("VELNORIT_ADSERVER_BASE");
    // The start-up fetches and the install report end before the test does.
    ASSERT_TRUE(pump([&] { return !fetched->empty(); }, 20));
    ASSERT_TRUE(server_.server().waitForRequests(6, 30));
}
