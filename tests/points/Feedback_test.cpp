#include "app/FeedbackPostHook.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/FeedbackService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDriver.h"
#include "tests/points/PointsFixture.h"

namespace {

using services::FeedbackError;
using services::FeedbackScreen;
using services::FeedbackService;

class FeedbackTest : public PointsTest {
  protected:
    void SetUp() override {
        PointsTest::SetUp();
        root = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::make(root);
        window->setRootViewController(nav);
    }
    // Opens the feedback screen as the home screen does and waits for the push.
    std::shared_ptr<FeedbackScreen> openScreen() {
        auto screen = FeedbackService::shared().openFeedbackScreen(root, "feedback-key");
        advance(1);
        return screen;
    }
    // Writes `text` and taps send; the post finishes on the run loop.
    void send(FeedbackScreen& screen, const std::string& text) {
        screen.setText(text);
        ASSERT_TRUE(driver.tap(screen.sendButton()));
        advance(0.1);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
    ui::TouchDriver driver;
};

TEST_F(FeedbackTest, FailedPostAlertsAndFirstSuccessfulPostEarns20PointsOnce) {
    FeedbackPostHook::install();
    auto screen = openScreen();
    ASSERT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->appKey(), "feedback-key");

    FeedbackService::shared().setPostError(FeedbackError{-1009, "offline"});
    send(*screen, "声音太小");
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "发送失败!");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    alert->clickButtonAtIndex(0);
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(screen->text(), "声音太小"); // kept for another try

    FeedbackService::shared().setPostError(std::nullopt);
    send(*screen, "声音太小");
    EXPECT_FLOAT_EQ(balance(), 20);
    expectGainAlert(20);
    EXPECT_EQ(screen->text(), "");
    EXPECT_EQ(screen->textField()->text(), "");

    send(*screen, "再来一条");
    EXPECT_FLOAT_EQ(balance(), 20);
    EXPECT_EQ(alertCount(), 0u);

    auto posts = FeedbackService::shared().posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].text, "声音太小");
    EXPECT_EQ(posts[2].appKey, "feedback-key");
}

TEST_F(FeedbackTest, ScreenWithoutTheAppsHookRefreshesOnlyItself) {
    auto screen = openScreen();
    send(*screen, "好用");
    EXPECT_EQ(screen->text(), "");
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(alertCount(), 0u);
    // An empty text is not posted.
    send(*screen, "");
    EXPECT_EQ(FeedbackService::shared().posts().size(), 1u);
}

TEST_F(FeedbackTest, NewRepliesAreAnnouncedOnTheMainQueueOnce) {
    std::vector<nlohmann::json> heard;
    core::NotificationCenter::defaultCenter().addObserver(
        services::FeedbackCheckFinishedNotification, nullptr,
        [&](const core::Notification& n) { heard.push_back(n.userInfo); });
    auto replies = nlohmann::json::array({{{"datetime", "2027-01-15 10:00"}, {"content", "已修复"}},
                                          {{"datetime", "2027-01-16 09:30"}, {"content", "谢谢"}}});
    FeedbackService::shared().setNewReplies(replies);

    FeedbackService::shared().checkNewReplies("feedback-key");
    EXPECT_TRUE(heard.empty());
    advance(0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], nlohmann::json({{"newReplies", replies}}));

    FeedbackService::shared().checkNewReplies("feedback-key");
    advance(0);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].is_null());
    EXPECT_EQ(FeedbackService::shared().lastAppKey(), "feedback-key");
}

} // namespace
