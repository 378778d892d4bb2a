/*
 * Checks AnalyticsService and AdMediationService from the UI side: online parameters, the update
 * check and its alert, and ads delivered on the clock. SetUp runs the fixture's own setup first.
 * It then resets both shared services and clears the URL opener's recorded requests, so each test
 * sees fresh singletons and an empty opener log.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

#include <gtest/gtest.h>

using services::AdMediationService;
using services::AnalyticsService;

namespace {

class OutsideServicesTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        AdMediationService::shared().reset();
        AnalyticsService::shared().reset();
        core::UrlOpener::shared().clearRequests();
    }
};

// Counts delegate callbacks, so the tests can check how many arrived and when.
struct Listener : services::AdBannerDelegate, services::InterstitialDelegate {
    void bannerDidReceiveAd(ui::View&) override { ++received; }
    void interstitialDidFinishInit() override { ++initialised; }
    int received = 0, initialised = 0;
};

TEST_F(OutsideServicesTest, OnlineParametersAreReadFromTheTableOnceFetched) {
    auto& analytics = AnalyticsService::shared();
    // The parameters are staged but cannot be read until a refresh. Nested JSON is read back as
    // compact serialised text.
    analytics.setOnlineParams(
        {{"CloseADSwitch", "1"}, {"moreProduct", {{"stories", nlohmann::json::array()}}}});
    analytics.startAnalytics("key");
    // Before refreshOnlineParams runs, every key reads as empty, even a staged one.
    EXPECT_FALSE(analytics.readOnlineParam("CloseADSwitch"));
    analytics.refreshOnlineParams();
    EXPECT_EQ(analytics.readOnlineParam("CloseADSwitch"), "1");
    EXPECT_EQ(analytics.readOnlineParam("moreProduct"), R"({"stories":[]})");
    // A key that was never staged also reads as empty.
    EXPECT_FALSE(analytics.readOnlineParam("aboutUrl1.0"));
    EXPECT_EQ(analytics.log().front(), "startAnalytics");
}

TEST_F(OutsideServicesTest, TheUpdateCheckAnswersOnTheMainQueueAndPromptsOnlyForAnUpdate) {
    auto& analytics = AnalyticsService::shared();
    nlohmann::json answer;
    // The callback does not run synchronously; it arrives only once the main loop runs.
    analytics.requestUpdateInfo([&](const nlohmann::json& info) { answer = info; });
    EXPECT_TRUE(answer.is_null());
    advance(0);
    EXPECT_EQ(answer["update"], "NO");
    // With update set to NO, prompting shows no alert.
    analytics.promptForUpdate();
    advance(0);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // Both paths raise the prompt, but only the https path reaches the URL opener.
    for (std::string path : {"javascript:alert(1)", "https://apps.example/update"}) {
        analytics.setUpdateInfo({{"update", "YES"}, {"update_log", "new voices"}, {"path", path}});
        analytics.promptForUpdate();
        advance(0);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->message(), "new voices");
        // Pressing button 1 in each alert leads, by the count below, to one opened URL in total.
        alerts[0]->clickButtonAtIndex(1);
    }
    auto opened = core::UrlOpener::shared().requests();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, "https://apps.example/update");
}

TEST_F(OutsideServicesTest, BannersAndTheFullScreenAdArriveOnTheClock) {
    auto& ads = AdMediationService::shared();
    auto listener = std::make_shared<Listener>();
    auto banner = ads.createBannerView("k", 1, listener);
    // The detached banner's delegate receives nothing, so only one arrival is counted.
    auto detached = ads.createBannerView("k", 1, listener);
    ads.detachBannerDelegate(detached);
    // The banner arrives at 1 second: none by 0.9, one by 1.0.
    advance(0.9);
    EXPECT_EQ(listener->received, 0);
    advance(0.1);
    EXPECT_EQ(listener->received, 1);
    ASSERT_EQ(banner->subviews().size(), 1u);
    // The loaded banner holds a single label with fixed text.
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(banner->subviews()[0])->text(), "广告 · AD");

    ads.interstitialForAppKey("k");
    ads.setInterstitialDelegate("k", listener);
    EXPECT_FALSE(ads.showMediationInterstitial("k", true)); // not ready yet
    // Two seconds let the interstitial finish initialising and notify its delegate once.
    advance(2);
    EXPECT_EQ(listener->initialised, 1);
    EXPECT_TRUE(ads.showMediationInterstitial("k", true));
    EXPECT_FALSE(ads.showMediationInterstitial("k", true)); // one at a time
    auto shown = ads.shownInterstitial();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->superview(), window);
    ui::TouchDriver touch(window);
    // Tapping the close mark dismisses the ad and clears shownInterstitial.
    EXPECT_TRUE(touch.tapText("✕"));
    EXPECT_FALSE(ads.shownInterstitial());
    // An app key that was never requested has nothing to show.
    EXPECT_FALSE(ads.showMediationInterstitial("other", true));
}

} // namespace
