#include "tests/support/AppBoot.h"

#include "app/CommentSlove.h"
#include "app/MoreViewController.h"
#include "app/PendingReward.h"
#include "app/ShareReward.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace {

core::UserDefaults& defaults() {
    return core::UserDefaults::standardUserDefaults();
}

// The whole app, booted on a later run (no guide, rating given), with one
// offer of 50 points among the online parameters.
class SideEndToEnd : public testsupport::AppBoot {
  protected:
    void SetUp() override {
        AppBoot::SetUp();
        services::AnalyticsService::shared().reset();
        services::ShareSheetService::shared().reset();
        core::UrlOpener::shared().setInstalledSchemes({});
        core::UrlOpener::shared().clearRequests();
        nlohmann::json offer = {{"id", "starrun"},
                                {"name", "星际快跑"},
                                {"summary", "跑得越远，奖励越多"},
                                {"score", "50"},
                                {"downloadUrl", "https://apps.velnorit.invalid/app/starrun"}};
        services::AnalyticsService::shared().setOnlineParams(
            {{"moreProduct", nlohmann::json{{"stories", {offer}}}.dump()}});
        sdkOutOfReview();
        defaults().setFloat("AppVersion", 3);
        defaults().setDate("goodAssessTime", kStartTime - 100);
        defaults().setFloat("adWallScroes", 20);
        launch();
        advance(1.0); // the splash covers the home screen until then
    }
    void TearDown() override {
        shareRewardArmed = false;
        AppBoot::TearDown();
    }

    // Home's More button; the More screen on top.
    std::shared_ptr<MoreViewController> openMore() {
        EXPECT_TRUE(driver_.tap(driver_.viewWithAction("aboutAction:")));
        advance(1);
        return std::dynamic_pointer_cast<MoreViewController>(topScreen());
    }
    void tapRow(MoreViewController& more, int section, int row) {
        auto& table = *more.mainTableView;
        table.scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        ASSERT_TRUE(driver_.tap(table.cellForRowAtIndexPath({section, row})));
    }
    static std::string pointsText(MoreViewController& more) {
        more.mainTableView->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Middle, false);
        auto label = more.pointsLabel();
        return label ? label->text() : "<no label>";
    }
    static std::vector<std::shared_ptr<ui::AlertView>> alerts() { return ui::AlertView::visibleAlerts(); }
    // The host script's "background" and "foreground".
    void leaveAndReturn(double secondsAway) {
        ui::Application::shared().enterBackground();
        advance(secondsAway);
        ui::Application::shared().becomeActive();
        advance(0.5);
    }
};

// Home -> More -> an offer -> its page -> installed while away -> back:
// the offer's points once, the balance row updated; later returns give nothing.
TEST_F(SideEndToEnd, OfferInstalledWhileAwayIsAwardedOnce) {
    auto more = openMore();
    ASSERT_TRUE(more);
    EXPECT_EQ(pointsText(*more), "当前积分：20    ");

    ASSERT_TRUE(driver_.tapText("星际快跑"));
    ASSERT_TRUE(driver_.pressAlertButton("确定"));
    auto requests = core::UrlOpener::shared().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().url, "https://apps.velnorit.invalid/app/starrun");

    core::UrlOpener::shared().addInstalledScheme("starrun");
    leaveAndReturn(30);
    EXPECT_EQ(CommentSlove::scroes(), 70);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "恭喜你获得了50积分!");
    EXPECT_EQ(pointsText(*more), "当前积分:70");
    EXPECT_TRUE(defaults().dateForKey("星际快跑"));
    EXPECT_FALSE(PendingReward::isSet());
    ASSERT_TRUE(driver_.pressAlertButton("确定"));

    leaveAndReturn(30);
    EXPECT_EQ(CommentSlove::scroes(), 70);
    EXPECT_TRUE(alerts().empty());

    ASSERT_TRUE(driver_.tapText("星际快跑"));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "你已经安装了!");
    EXPECT_FALSE(PendingReward::isSet());
}

// Back before the install is done: nothing yet, and the reward waits; the
// app installed by a later return earns the points the alert promised.
TEST_F(SideEndToEnd, OfferInstalledAfterAnEarlyReturnStillEarns) {
    auto more = openMore();
    ASSERT_TRUE(more);
    ASSERT_TRUE(driver_.tapText("星际快跑"));
    ASSERT_TRUE(driver_.pressAlertButton("确定"));
    leaveAndReturn(30);
    EXPECT_EQ(CommentSlove::scroes(), 20);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(pendingRewardKey, "星际快跑");
    EXPECT_EQ(pointsText(*more), "当前积分：20    ");

    core::UrlOpener::shared().addInstalledScheme("starrun");
    leaveAndReturn(30);
    EXPECT_EQ(CommentSlove::scroes(), 70);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "恭喜你获得了50积分!");
    EXPECT_FALSE(PendingReward::isSet());
}

// The share row, used once, turns each later successful WeChat send of the
// run into the daily share award instead of a full-screen ad.
TEST_F(SideEndToEnd, ShareRowTurnsWeChatSendsIntoTheShareAward) {
    auto adsAsked = [] {
        auto log = services::AdMediationService::shared().log();
        return std::count(log.begin(), log.end(), "showMediationInterstitial YES");
    };
    auto more = openMore();
    ASSERT_TRUE(more);
    tapRow(*more, 0, 2);
    ASSERT_TRUE(services::ShareSheetService::shared().cancelSheet());
    ASSERT_TRUE(driver_.tap(driver_.viewWithAction("goBackAction:")));
    advance(1);
    EXPECT_EQ(topScreen().get(), &home());

    auto ads = adsAsked();
    services::WeChatMessenger::shared().setResultCode(0);
    ASSERT_TRUE(services::WeChatMessenger::shared().sendMusicMessage({}));
    advance(0.5);
    EXPECT_EQ(CommentSlove::scroes(), 30);
    EXPECT_TRUE(defaults().dateForKey("shareTime-WX"));
    EXPECT_EQ(adsAsked(), ads);
}

} // namespace
