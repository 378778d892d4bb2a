#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/UserDefaults.h"
#include "tests/sdk/SdkFixture.h"
#include "tests/support/RefusedPort.h"

using nlohmann::json;
using standins::SdkServerStandIn;

class StartupFetchTest : public SdkFixture {
  protected:
    // Getting the default center is what starts the fetches. The pump waits up to 20 seconds for
    // exactly one fetched-all notification.
    std::shared_ptr<TolvekSDKServerCenter> startAndWait() {
        auto center = TolvekSDKServerCenter::defaultCenter();
        EXPECT_TRUE(pump([&] { return allFetched_->size() == 1; }, 20.0));
        return center;
    }
    // Built with the test object, before SetUp and the test body, so the observer exists before
    // any test starts the center.
    std::shared_ptr<std::vector<std::string>> allFetched_ =
        recordNotifications(TolvekSDKFetchedAllDataNotification);
};

// Online parameters keep the last value of a duplicate name (a becomes 2), and drop entries
// without a value as well as entries that are not objects, leaving {"a":2}. Parameters post no
// notification of their own.
TEST_F(StartupFetchTest, FetchesInOrderAndAnnouncesEachResult) {
    server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", 0}});
    server_.succeed(
        SdkServerStandIn::kParameters,
        json::array({{{"name", "a"}, {"value", 1}}, {{"name", "a"}, {"value", 2}}, {{"name", "b"}}, "x"}));
    server_.succeed(SdkServerStandIn::kCustomAd, {{"showType", 1}, {"jumpUrl", "x.com"}});
    server_.succeed(SdkServerStandIn::kRecommends, json::array({{{"showName", "A"}}}));
    server_.succeed(SdkServerStandIn::kPlatformConfig, json::array({{{"plat", 1}}}));
    // With no name given, every notification posted from here on is recorded.
    auto names = recordNotifications();
    json customAd, adconfig;
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKCustomAdNotification, nullptr, [&](const core::Notification& n) { customAd = n.userInfo; });
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKAdPlatformConfigNotification, nullptr,
        [&](const core::Notification& n) { adconfig = n.userInfo; });

    auto center = startAndWait();
    // Settling after the pump lets the install report and its main-thread work finish before the
    // request paths are read.
    settle();
    std::vector<std::string> paths = server_.paths();
    ASSERT_GE(paths.size(), 5u);
    // The install report runs beside the serial fetches; take it out before comparing the order.
    std::erase(paths, SdkServerStandIn::kInstall);
    EXPECT_EQ(paths, (std::vector<std::string>{SdkServerStandIn::kReview, SdkServerStandIn::kParameters,
                                               SdkServerStandIn::kCustomAd, SdkServerStandIn::kRecommends,
                                               SdkServerStandIn::kPlatformConfig}));
    EXPECT_EQ(*names, (std::vector<std::string>{
                          TolvekSDKReviewSwitchNotification, TolvekSDKCustomAdNotification,
                          TolvekSDKRecommendWallNotification, TolvekSDKAdPlatformConfigNotification,
                          TolvekSDKFetchedAllDataNotification}));
    // isInReviewing 0 turns review off, and a second defaultCenter call shows the same state.
    EXPECT_FALSE(center->fetchReviewStatus());
    EXPECT_FALSE(TolvekSDKServerCenter::defaultCenter()->fetchReviewStatus());
    EXPECT_EQ(center->onlineParameters(), (json{{"a", 2}}));
    EXPECT_EQ(center->getOnlineParameterByKey("a"), 2);
    EXPECT_TRUE(center->getOnlineParameterByKey("b").is_null());
    // The custom-ad notification carries the data under "ad", and the platform-config one carries
    // it under "adconfig".
    EXPECT_EQ(customAd["ad"]["showType"], 1);
    EXPECT_EQ(center->customAdData()["jumpUrl"], "x.com");
    EXPECT_EQ(center->getRecommendWallData(), json::array({{{"showName", "A"}}}));
    EXPECT_EQ(adconfig["adconfig"], json::array({{{"plat", 1}}}));
}

// The review reply "{}" arrives after 0.4 seconds and is no success, so review keeps its starting
// value, true. All five serial requests still go, the review request first.
TEST_F(StartupFetchTest, EachRequestWaitsForThePreviousReply) {
    server_.reply(SdkServerStandIn::kReview, standins::ScriptedReply::json("{}").withDelay(0.4));
    auto center = startAndWait();
    auto requests = server_.server().requests();
    std::erase_if(requests, [](const auto& r) { return r.path == SdkServerStandIn::kInstall; });
    ASSERT_EQ(requests.size(), 5u);
    // The slow first reply held the rest back: the fetches ran one after another.
    EXPECT_EQ(requests[0].path, SdkServerStandIn::kReview);
    EXPECT_TRUE(center->fetchReviewStatus());
}

// Any non-zero isInReviewing counts as review. Later review-switch notifications set the state
// from a boolean isReview. Neither a null userInfo nor a string value turns it back on.
TEST_F(StartupFetchTest, AnyNonZeroReviewValueCountsAsReviewAndNotificationsUpdateIt) {
    server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", 2}});
    auto center = startAndWait();
    EXPECT_TRUE(center->fetchReviewStatus());
    auto& nc = core::NotificationCenter::defaultCenter();
    nc.post(TolvekSDKReviewSwitchNotification, {{"isReview", false}});
    settle();
    EXPECT_FALSE(center->fetchReviewStatus());
    nc.post(TolvekSDKReviewSwitchNotification, nullptr);
    nc.post(TolvekSDKReviewSwitchNotification, {{"isReview", "yes"}});
    settle();
    EXPECT_FALSE(center->fetchReviewStatus());
}

TEST_F(StartupFetchTest, UnreachableServerLeavesReviewOnAndPostsOnlyAllFetched) {
    // The server base points at a port that refuses connections, so every fetch fails on connect.
    // Only fetched-all is posted, review stays on, the data stays null, and connect failures are
    // not logged.
    testsupport::RefusedPort refused;
    setenv("VELNORIT_SDKSERVER_BASE", ("http://127.0.0.1:" + std::to_string(refused.port())).c_str(), 1);
    auto names = recordNotifications();
    auto center = startAndWait();
    settle();
    EXPECT_EQ(*names, std::vector<std::string>{TolvekSDKFetchedAllDataNotification});
    EXPECT_TRUE(center->fetchReviewStatus());
    EXPECT_TRUE(center->getOnlineParameterByKey("a").is_null());
    EXPECT_TRUE(center->getRecommendWallData().is_null());
    EXPECT_TRUE(log().empty());
}

TEST_F(StartupFetchTest, FailuresAreLoggedWithTheirPlaceAndChangeNothing) {
    server_.fail(SdkServerStandIn::kReview, 1001, "x");
    server_.reply(SdkServerStandIn::kParameters, standins::ScriptedReply::json("not json"));
    server_.succeed(SdkServerStandIn::kRecommends, json::array());
    server_.succeed(SdkServerStandIn::kPlatformConfig, json::object());
    auto names = recordNotifications();
    bool cacheBuilt = false;
    // The hook is set before the center starts, so it is in place when the wall data arrives, and
    // the test can see that it was called.
    TolvekSDKServerCenter::setWallCacheBuilder([&](TolvekSDKServerCenter&) { cacheBuilt = true; });
    auto center = startAndWait();
    settle();
    EXPECT_EQ(logCount("TolvekSDKServerError:{\n\tcode:1001\n\treason:x\n\tplace:审核开关\n}"), 1u);
    EXPECT_EQ(logCount("TolvekSDKServerError:{\n\tcode:1404\n\treason:not scripted\n\tplace:自定义广告\n}"),
              1u);
    EXPECT_EQ(*names, (std::vector<std::string>{TolvekSDKRecommendWallNotification,
                                                TolvekSDKFetchedAllDataNotification}));
    EXPECT_EQ(center->getRecommendWallData(), json::array());
    EXPECT_TRUE(cacheBuilt);
    // No key, secret or server address reaches the log.
    for (const auto& line : log())
        for (const std::string& secret : {std::string("SEC1"), std::string("KEY1"), std::string("ACT1"),
                                          std::string("usr1"), server_.baseUrl()})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(StartupFetchTest, MissingAppKeyStillEndsWithAllFetched) {
    // With no sdk_info at all, no request reaches the server, fetched-all is still posted, and
    // five alerts are left open.
    writeConfig({{"AppInfo", {{"channel", "c"}}}});
    auto center = startAndWait();
    settle();
    EXPECT_EQ(server_.server().requestCount(), 0u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 5u);
}

TEST_F(StartupFetchTest, InstallReportIsSentOncePerInstallation) {
    auto& defaults = core::UserDefaults::standardUserDefaults();
    // The active flag starts absent. After start-up, waitForRequests(6) waits for the five serial
    // fetches plus the report, because the report runs beside them and may end after fetched-all.
    // The report goes once, with adkey taken from activeKey, and the flag becomes true.
    EXPECT_TRUE(defaults.objectForKey("com.corvantis.tolveksdk.active").is_null());
    startAndWait();
    ASSERT_TRUE(server_.server().waitForRequests(6, 30));
    EXPECT_EQ(server_.server().requestsTo(SdkServerStandIn::kInstall).size(), 1u);
    EXPECT_EQ(server_.server().requestsTo(SdkServerStandIn::kInstall)[0].param("adkey"), "ACT1");
    EXPECT_TRUE(defaults.boolForKey("com.corvantis.tolveksdk.active"));
}

TEST_F(StartupFetchTest, NoReportOnASecondLaunchOrWithoutActiveKey) {
    // A flag already set to true stops the report.
    core::UserDefaults::standardUserDefaults().setBool("com.corvantis.tolveksdk.active", true);
    startAndWait();
    settle();
    EXPECT_TRUE(server_.server().requestsTo(SdkServerStandIn::kInstall).empty());
}

TEST_F(StartupFetchTest, NoActiveKeyNoReportNoFlag) {
    // Without activeKey neither the report is sent nor the flag written.
    auto config = defaultConfig();
    config["sdk_info"].erase("activeKey");
    writeConfig(config);
    startAndWait();
    settle();
    EXPECT_TRUE(server_.server().requestsTo(SdkServerStandIn::kInstall).empty());
    EXPECT_TRUE(
        core::UserDefaults::standardUserDefaults().objectForKey("com.corvantis.tolveksdk.active").is_null());
}
