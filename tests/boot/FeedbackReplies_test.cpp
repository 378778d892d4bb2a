#include "tests/support/AppBoot.h"

#include "app/CommentSlove.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/FeedbackService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace {

using FeedbackRepliesTest = testsupport::AppBoot;

} // namespace

// New replies found at launch: one alert numbering them; "查看" opens the
// feedback screen, where a sent feedback earns its award.
TEST_F(FeedbackRepliesTest, NewRepliesAreNumberedAndLeadToTheFeedbackScreen) {
    services::FeedbackService::shared().setNewReplies(nlohmann::json::array({
        {{"datetime", "2027-01-01 10:00"}, {"content", "谢谢反馈"}},
        {{"datetime", "2027-01-02 11:00"}, {"content", "已修复"}},
        {{"datetime", 20270103}, {"content", "请更新"}},
    }));
    launch();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = alerts[0];
    EXPECT_EQ(alert->title(), "有3条新回复");
    EXPECT_EQ(alert->message(), "1 .......2027-01-01 10:00.......\r\n谢谢反馈\r\n\r\n"
                                "2 .......2027-01-02 11:00.......\r\n已修复\r\n\r\n"
                                "3 .......20270103.......\r\n请更新\r\n\r\n");
    EXPECT_EQ(alert->messageAlignment(), ui::TextAlignment::Left);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "查看");

    // On this first run the guide is up: the feedback screen comes in front of
    // it, and the guide is there again on the way back.
    const ui::Point middle{160, 284};
    ASSERT_EQ(home().guideView->superview(), nav().view());
    ASSERT_TRUE(driver_.pressAlertButton("查看"));
    advance(0.5);
    auto screen = std::dynamic_pointer_cast<services::FeedbackScreen>(topScreen());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(driver_.viewAt(middle)->isDescendantOf(screen->view().get()));
    nav().popViewControllerAnimated(true);
    advance(0.5);
    EXPECT_EQ(topScreen().get(), &home());
    EXPECT_EQ(home().view()->subviews().back(), home().guideView);
    nav().pushViewController(screen, false);
    screen->setText("很好用");
    screen->sendFeedback();
    advance(0.1);
    EXPECT_EQ(CommentSlove::scroes(), 20);
}

// Without replies (no user info, an empty list, no list) there is nothing to tell.
TEST_F(FeedbackRepliesTest, NoRepliesNoAlert) {
    launch();
    auto& center = core::NotificationCenter::defaultCenter();
    for (const auto& info : {nlohmann::json(), nlohmann::json{{"newReplies", nlohmann::json::array()}},
                             nlohmann::json{{"newReplies", "3"}}, nlohmann::json::object()})
        center.post(services::FeedbackCheckFinishedNotification, info);
    advance(0.1);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // "取消" leaves the home screen where it is.
    services::FeedbackService::shared().setNewReplies(
        nlohmann::json::array({{{"datetime", "d"}, {"content", "c"}}}));
    services::FeedbackService::shared().checkNewReplies("k");
    advance(0.1);
    ASSERT_TRUE(driver_.pressAlertButton("取消"));
    advance(0.5);
    EXPECT_EQ(topScreen().get(), &home());
}
