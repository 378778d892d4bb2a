/*
 * Checks the More screen through the MoreTest fixture: its three sections with their texts,
 * heights and colours, the balance row and its refresh after an award, and the share row with its
 * once-a-day award per platform. It also covers the update check, the rating reward, the rows that
 * push other screens, and the rows that do nothing. Awards go through CommentSlove, which adds to
 * the stored balance and redraws it only on the screen that MoreViewController::liveScreen
 * returns.
 */
#include "tests/side/MoreFixture.h"

#include "app/AboutViewController.h"
#include "app/AddWXViewController.h"
#include "platform/core/Settings.h"
#include "platform/render/TextLayout.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/ShareSheetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>

namespace {

using services::ShareSheetService;

TEST_F(MoreTest, TableHasItsSectionsRowsAndTexts) {
    // The offers go in as a JSON string, not an object, under "moreProduct"; three offers give
    // three rows in section 2.
    params({{"moreProduct", offers().dump()}});
    openMore();
    ASSERT_EQ(table().numberOfSections(), 3);
    EXPECT_EQ(table().numberOfRowsInSection(0), 3);
    EXPECT_EQ(table().numberOfRowsInSection(1), 5);
    EXPECT_EQ(table().numberOfRowsInSection(2), 3);
    for (int s = 0; s < 3; ++s) {
        auto header = table().headerViewForSection(s);
        ASSERT_TRUE(header && !header->subviews().empty());
        auto title = std::dynamic_pointer_cast<ui::Label>(header->subviews()[0]);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), localized("section" + std::to_string(s)));
    }
    // Heights by section: 80 for the first row with its two-line text, 45 for the other text rows,
    // and 85 for offer rows.
    EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height(), 80);
    EXPECT_EQ(table().rectForRowAtIndexPath({0, 2}).height(), 45);
    EXPECT_EQ(table().rectForRowAtIndexPath({1, 4}).height(), 45);
    EXPECT_EQ(table().rectForRowAtIndexPath({2, 0}).height(), 85);
    // No footers between the sections.
    EXPECT_EQ(table().rectForHeaderInSection(1).minY(), table().rectForRowAtIndexPath({0, 2}).maxY());

    // Rows of the first two sections: texts from the strings table, red for
    // the balance and share rows, no highlight on the first two.
    struct Row {
        int section, row;
        bool red, inert;
    };
    // Row 0.2 is the share row, hence red; row 0.0 is the sampled inert row, checked alongside
    // rows 1.0 and 1.3.
    for (Row r :
         {Row{0, 0, false, true}, Row{0, 2, true, false}, Row{1, 0, false, false}, Row{1, 3, false, false}}) {
        SCOPED_TRACE(std::to_string(r.section) + "." + std::to_string(r.row));
        auto cell = cellAt(r.section, r.row);
        ASSERT_TRUE(cell);
        std::string key = "section" + std::to_string(r.section) + "-row" + std::to_string(r.row);
        EXPECT_EQ(cell->textLabel()->text(), localized(key));
        EXPECT_EQ(cell->detailTextLabel()->text(), localized(key + "-detail"));
        EXPECT_EQ(cell->textLabel()->font(), ui::Font::named("ArialMT", 14));
        EXPECT_EQ(cell->detailTextLabel()->font(), ui::Font::named("ArialMT", 13));
        EXPECT_EQ(cell->textLabel()->textColor(), r.red ? ui::Color::red() : ui::Color::black());
        // Inert means a selection style of None, so a tap draws no highlight.
        EXPECT_EQ(cell->selectionStyle() == ui::TableViewCellSelectionStyle::None, r.inert);
    }
    // Zero lines lets the first row's text wrap onto as many lines as it needs.
    EXPECT_EQ(cellAt(0, 0)->textLabel()->numberOfLines(), 0);
    cellAt(0, 0);
    screenshot("more.png");
}

// The first row's text takes two lines on either screen, the second not
// left holding "多！" alone: the first line ends at the first comma.
TEST_F(MoreTest, FirstRowsSecondLineHoldsMoreThanOneCharacter) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        useScreenHeight(height);
        openMore();
        auto cell = cellAt(0, 0);
        ASSERT_TRUE(cell);
        cell->layoutIfNeeded();
        auto label = cell->textLabel();
        // The width is read after layoutIfNeeded, so it is the width the cell actually gave the
        // label.
        const double width = label->bounds().width();
        EXPECT_EQ(render::TextLayout::lines(label->text(), label->textStyle(width), width),
                  (std::vector<std::string>{"分享、好评都能赚积分，", "积分越多，惊喜越多！"}));
        // The label must be at least as tall as the measured text, or its second line would be
        // cut.
        EXPECT_GE(label->bounds().height(),
                  ui::measureText(label->text(), label->textStyle(width), width).height);
    }
}

// The balance row shows the balance without its fraction after the row's
// text; an award redraws it as "当前积分:%.0f".
TEST_F(MoreTest, BalanceRowShowsTheBalanceUntilAnAwardRefreshesIt) {
    // 130.4 shows as "130" followed by four spaces; the fraction is dropped.
    defaults().setFloat("adWallScroes", 130.4f);
    openMore();
    EXPECT_EQ(pointsText(), localized("section0-row1") + "130    ");
    EXPECT_EQ(more->pointsLabel()->textColor(), ui::Color::red());

    // The award adds 10 to 130.4, and "%.0f" turns 140.4 into "140".
    CommentSlove::sloveScroesWithAssessAndMarks("someAward", 10);
    EXPECT_EQ(pointsText(), "当前积分:140");
    dismissAlerts();
}

// The refresh goes to the More screen on screen: a screen that has gone,
// and the label it drew, are left alone, and a new visit shows the balance.
TEST_F(MoreTest, RefreshReachesOnlyTheLiveScreen) {
    openMore();
    auto oldLabel = more->pointsLabel();
    std::weak_ptr<MoreViewController> gone = more;
    // Dropping the fixture's own reference lets the pop free the screen, which the expired weak
    // pointer then proves.
    more.reset();
    nav->popViewControllerAnimated(true);
    advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(MoreViewController::liveScreen(), nullptr);

    CommentSlove::sloveScroesWithAssessAndMarks("firstAward", 20);
    dismissAlerts();
    // The old label still shows the balance of 0 it was drawn with; the award made after the
    // screen went changed only the stored value.
    EXPECT_EQ(oldLabel->text(), localized("section0-row1") + "0    ");

    openMore();
    EXPECT_EQ(MoreViewController::liveScreen(), more);
    // A new visit reads the stored balance of 20.
    EXPECT_EQ(pointsText(), localized("section0-row1") + "20    ");
    CommentSlove::sloveScroesWithAssessAndMarks("secondAward", 5);
    EXPECT_EQ(pointsText(), "当前积分:25");
    EXPECT_EQ(oldLabel->text(), localized("section0-row1") + "0    ");
    dismissAlerts();
}

TEST_F(MoreTest, ShareRowArmsTheShareRewardAndADailyShareAward) {
    params({{"shareText", "快来试试这个变声器！"}});
    openMore();
    tapRow(0, 2);
    EXPECT_TRUE(shareRewardArmed);
    auto& share = ShareSheetService::shared();
    auto sheet = share.visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->platforms(), (std::vector<std::string>{"wxtimeline", "sina", "qzone"}));
    EXPECT_TRUE(sheet->usesDefaultTheme());
    ASSERT_TRUE(share.lastShare());
    EXPECT_EQ(share.lastShare()->text, "快来试试这个变声器！");
    EXPECT_EQ(share.lastShare()->imageName, "启动页1-5.png");
    // The share carries the same analytics app key from the settings that the feedback screen
    // uses.
    EXPECT_EQ(share.lastShare()->appKey, core::Settings::getString("analytics.appKey"));
    screenshot("more-share-sheet.png");

    // Picking a platform hides the status bar; the share's end awards 10
    // points under the platform's key and shows the bar again.
    ASSERT_TRUE(driver.tapText("新浪微博"));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(share.visibleSheet(), nullptr);
    // A tenth of a second lets the share finish and its award arrive.
    advance(0.1);
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    EXPECT_EQ(CommentSlove::scroes(), 10);
    // The share's time is kept per platform, under "shareTime-" followed by the platform's key.
    EXPECT_TRUE(defaults().dateForKey("shareTime-sina"));
    EXPECT_EQ(pointsText(), "当前积分:10");
    dismissAlerts();

    // Once a day per platform.
    auto shareOn = [&](const char* platform) {
        tapRow(0, 2);
        ASSERT_TRUE(share.choosePlatform(platform));
        advance(0.1);
        dismissAlerts();
    };
    // Just under a day after the first sina share, sina earns nothing again and qzone earns its
    // first 10. Two seconds later the day has passed, and sina earns again, giving 30.
    advance(86400 - 1);
    shareOn("sina");
    EXPECT_EQ(CommentSlove::scroes(), 10);
    shareOn("qzone");
    EXPECT_EQ(CommentSlove::scroes(), 20);
    advance(2);
    shareOn("sina");
    EXPECT_EQ(CommentSlove::scroes(), 30);
}

// Only a finished share (answer kinds 0 and 5) with status 200 earns
// points; a closing view of kind 10 leaves the status bar hidden.
TEST_F(MoreTest, ShareAnswersThatEarnNothing) {
    struct Case {
        const char* name;
        int kind, status, closedKind;
        bool cancel;
        float points;
        bool barHidden;
    };
    // In the "closed as kind 10" case the share still earns 10, but the status bar stays hidden.
    const Case cases[] = {
        {"finished", 0, 200, 0, false, 10, false},
        {"kind 5", 5, 200, 0, false, 10, false},
        {"failed", 0, 500, 0, false, 0, false},
        {"other kind", 3, 200, 0, false, 0, false},
        {"closed as kind 10", 0, 200, 10, false, 10, true},
        {"cancelled", 0, 200, 0, true, 0, false},
    };
    openMore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A day apart, so each case may earn the daily award anew.
        advance(86401);
        // The bar is shown again before each case, because the kind-10 case leaves it hidden.
        ui::Application::shared().setStatusBarHidden(false);
        auto& share = ShareSheetService::shared();
        // The service answers the next share with this kind and status, and reports this kind when
        // its view closes.
        share.setAnswer({c.kind, c.status});
        share.setClosedViewKind(c.closedKind);
        // The balance carries over between cases, so only the difference is compared.
        float before = CommentSlove::scroes();
        tapRow(0, 2);
        // A cancelled sheet picks no platform; every other case shares on qzone, which the day's
        // advance has freed.
        ASSERT_TRUE(c.cancel ? share.cancelSheet() : share.choosePlatform("qzone"));
        advance(0.1);
        EXPECT_EQ(CommentSlove::scroes() - before, c.points);
        EXPECT_EQ(ui::Application::shared().isStatusBarHidden(), c.barHidden);
        dismissAlerts();
    }
}

TEST_F(MoreTest, UpdateCheckToastsOrLeavesItToTheService) {
    auto& analytics = services::AnalyticsService::shared();
    openMore();
    tapRow(1, 1);
    // Without update info from the service, the check ends in a centred "NO_Update" toast and no
    // alert.
    advance(0.1);
    auto toasts = ui::ToastView::log();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, localized("NO_Update"));
    EXPECT_EQ(toasts[0].gravity, ui::ToastGravity::Center);
    EXPECT_EQ(lastAlert(), nullptr);

    // With an update on offer, the service prompts with an alert showing update_log, and no
    // further toast appears.
    analytics.setUpdateInfo(
        {{"update", "YES"}, {"update_log", "新增变声效果"}, {"path", "https://apps.velnorit.invalid/app"}});
    tapRow(1, 1);
    advance(0.1);
    EXPECT_EQ(ui::ToastView::log().size(), 1u);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), "新增变声效果");
    auto log = analytics.log();
    // Each tap requests update info once; only the second tap prompts.
    EXPECT_EQ(std::count(log.begin(), log.end(), "requestUpdateInfo"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "promptForUpdate"), 1);
    // Three version reports in all are expected over the screen's opening and both taps.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("reportAppVersion", 0) == 0; }),
        3);
}

// The rating reward waits for the return only when the store's web page
// could be opened.
TEST_F(MoreTest, RatingRowSetsTheRewardOnlyWhenTheStoreOpens) {
    struct Case {
        const char* name;
        nlohmann::json address; // null: absent
        bool openerWorks;
        bool pending;
    };
    // The reward is set only for an http or https store page that the opener accepted; an absent
    // address, another scheme or a refusing opener leaves it unset.
    const Case cases[] = {
        {"store page", "https://apps.velnorit.invalid/app/velnorit", true, true},
        {"absent", nullptr, true, false},
        {"store scheme", "itms-apps://apps.velnorit.invalid/app", true, false},
        {"script", "javascript:alert(1)", true, false},
        {"opener refuses", "https://apps.velnorit.invalid/app/velnorit", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the pending reward cleared and no recorded URL openings.
        PendingReward::set("", 0, "");
        core::UrlOpener::shared().clearRequests();
        params(c.address.is_null() ? nlohmann::json::object()
                                   : nlohmann::json{{"AppStoreAddress", c.address}});
        if (!c.openerWorks)
            ui::Application::shared().setURLHandlers([](const std::string&) { return false; }, nullptr);
        openMore();
        tapRow(1, 3);
        EXPECT_EQ(PendingReward::isSet(), c.pending);
        if (c.pending) {
            // A pending rating reward is 100 points under "goodAssessTime" with no scheme, which
            // the fixture's returnToApp hands to CommentSlove.
            EXPECT_EQ(pendingRewardKey, "goodAssessTime");
            EXPECT_EQ(pendingRewardPoints, 100);
            EXPECT_EQ(pendingRewardScheme, "");
            EXPECT_EQ(openedURLs(), std::vector<std::string>{c.address.get<std::string>()});
        } else if (c.openerWorks) {
            EXPECT_TRUE(openedURLs().empty());
        }
        // Restores the default handlers so the next case's opener works.
        ui::Application::shared().setURLHandlers(nullptr, nullptr);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(MoreTest, RowsOpenAboutHelpAndFeedback) {
    auto& feedback = services::FeedbackService::shared();
    openMore();
    // Opening the screen alone turns on the feedback log and attaches the feedback client, with
    // the screen as its delegate.
    auto log = feedback.log();
    EXPECT_NE(std::find(log.begin(), log.end(), "enableFeedbackLog"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "attachFeedbackClient"), log.end());
    EXPECT_TRUE(feedback.isFeedbackLogEnabled());
    EXPECT_EQ(more->feedbackClient, &feedback);
    EXPECT_EQ(feedback.delegate(), std::static_pointer_cast<services::FeedbackClientDelegate>(more))
        << "the screen is the feedback client's delegate";

    // Row 1.0 pushes the about screen, row 1.2 the add screen, and row 1.4 the feedback screen
    // with the analytics app key.
    tapRow(1, 0);
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AboutViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    tapRow(1, 2);
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddWXViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    tapRow(1, 4);
    advance(1);
    auto screen = std::dynamic_pointer_cast<services::FeedbackScreen>(nav->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->appKey(), core::Settings::getString("analytics.appKey"));

    // The back button leaves the More screen.
    nav->popViewControllerAnimated(false);
    // Once the feedback screen is popped, the More screen is on top, so its back button returns to
    // the root.
    ASSERT_TRUE(driver.tap(driver.viewWithAction("goBackAction:")));
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

// The first two sections' rows that do nothing when tapped.
TEST_F(MoreTest, InformationRowsDoNothing) {
    openMore();
    tapRow(0, 0);
    tapRow(0, 1);
    EXPECT_EQ(nav->topViewController(), more);
    EXPECT_EQ(ShareSheetService::shared().visibleSheet(), nullptr);
    EXPECT_FALSE(shareRewardArmed);
    // Taps on inert rows leave no row selected.
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
}

} // namespace
