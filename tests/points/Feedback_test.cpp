#include "app/FeedbackPostHook.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/FeedbackService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/components/ToastView.h"
#include "tests/points/PointsFixture.h"

#include <cstdlib>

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
        nav->setNavigationBarHidden(true); // as the app has it: the screen brings its own bar
        window->setRootViewController(nav);
    }
    // Opens the feedback screen as the home screen does and waits for the push.
    std::shared_ptr<FeedbackScreen> openScreen() {
        auto screen = FeedbackService::shared().openFeedbackScreen(root, "feedback-key");
        advance(1);
        return screen;
    }
    // Types `text` where the keyboard's focus is and taps "发送"; the post
    // finishes on the run loop.
    void send(FeedbackScreen& screen, const std::string& text) {
        auto field = ui::TextView::firstResponder();
        ASSERT_EQ(field, screen.textView) << "the text view has the keyboard";
        field->insertText(text);
        ASSERT_TRUE(driver.tapText("发送"));
        advance(0.1);
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const auto& t : ui::ToastView::log())
            texts.push_back(t.text);
        return texts;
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
    EXPECT_TRUE(screen->sendButton->isEnabled());

    FeedbackService::shared().setPostError(std::nullopt);
    ASSERT_TRUE(driver.tapText("发送"));
    advance(0.1);
    EXPECT_FLOAT_EQ(balance(), 20);
    expectGainAlert(20);
    EXPECT_EQ(screen->text(), "");
    EXPECT_EQ(screen->textView->text(), "");
    EXPECT_TRUE(toasts().empty()) << "the award alert says it all";

    send(*screen, "再来一条");
    EXPECT_FLOAT_EQ(balance(), 20);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_EQ(toasts(), std::vector<std::string>{FeedbackScreen::kSentToast});

    auto posts = FeedbackService::shared().posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].text, "声音太小");
    EXPECT_TRUE(posts[0].failed);
    EXPECT_EQ(posts[1].text, "声音太小");
    EXPECT_FALSE(posts[1].failed);
    EXPECT_EQ(posts[2].appKey, "feedback-key");
}

// The screen is one a user can use and leave: a title, a back button, the
// keyboard on the text, "发送" disabled while its post runs.
TEST_F(FeedbackTest, ScreenHasATitleBarAndTheKeyboardAndLeadsBack) {
    auto screen = openScreen();
    EXPECT_TRUE(screen->nibError().empty()) << screen->nibError();
    auto title = std::dynamic_pointer_cast<ui::Label>(driver.viewWithText("意见反馈"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isDescendantOf(screen->view().get()));
    EXPECT_TRUE(screen->textView->isFirstResponder());
    EXPECT_FALSE(screen->textView->placeholder().empty());

    screen->textView->insertText("按钮太小");
    screen->sendFeedback();
    EXPECT_TRUE(screen->isPosting());
    EXPECT_FALSE(screen->sendButton->isEnabled());
    screen->sendFeedback(); // a second tap while the first post runs
    advance(0.1);
    EXPECT_EQ(FeedbackService::shared().posts().size(), 1u);
    EXPECT_TRUE(screen->sendButton->isEnabled());

    screen->textView->insertText("草稿");
    ASSERT_TRUE(driver.tap(screen->backButton));
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(ui::TextView::firstResponder()) << "the keyboard leaves with the screen";

    // Presented without a navigation controller, the back button dismisses it.
    auto presented = FeedbackScreen::make();
    auto host = std::make_shared<ui::ViewController>();
    window->setRootViewController(host);
    host->presentViewController(presented, false);
    advance(1);
    ASSERT_EQ(host->presentedViewController(), presented);
    presented->goBackAction();
    advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

// A text that reads as empty (white space of any kind only, or characters
// that draw nothing) is named in a toast, not posted and earns nothing; a
// real text with such spaces around it is posted and earns the award.
TEST_F(FeedbackTest, BlankTextIsNamedAndNotPosted) {
    FeedbackPostHook::install();
    auto screen = openScreen();
    const char* const blanks[] = {
        "",
        " \n\t ",
        "\r\n\v\f",
        "\u3000\u3000", // ideographic space
        "\u00A0",       // no-break space
        "\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A",
        "\u2028\u2029",                   // line and paragraph separators
        "\u0085",                         // next line
        "\u1680\u202F\u205F",             // ogham, narrow no-break and mathematical spaces
        "\u200B\u200C\u200D\u2060\uFEFF", // zero-width characters
        " \u3000\t\u00A0\n\u2003\u200B ",
    };
    for (const char* text : blanks) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        size_t toldBefore = toasts().size();
        screen->setText(text);
        ASSERT_TRUE(driver.tapText("发送"));
        advance(0.1);
        ASSERT_EQ(toasts().size(), toldBefore + 1);
        EXPECT_EQ(toasts().back(), FeedbackScreen::kEmptyTextToast);
        EXPECT_TRUE(FeedbackService::shared().posts().empty());
    }
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(alertCount(), 0u);

    const std::string real = "\u3000\u00A0 声音太小\u2003\n";
    screen->setText(real);
    ASSERT_TRUE(driver.tapText("发送"));
    advance(0.1);
    ASSERT_EQ(FeedbackService::shared().posts().size(), 1u);
    EXPECT_EQ(FeedbackService::shared().posts()[0].text, real);
    EXPECT_FLOAT_EQ(balance(), 20);
    expectGainAlert(20);
}

// A user who leaves before the answer still earns the award for a post that
// went through.
TEST_F(FeedbackTest, PostAnsweredAfterTheUserLeftStillEarnsTheAward) {
    FeedbackPostHook::install();
    auto screen = openScreen();
    std::weak_ptr<FeedbackScreen> gone = screen;
    screen->setText("很好用");
    screen->sendFeedback();
    screen->goBackAction();
    screen.reset();
    advance(1);
    EXPECT_FLOAT_EQ(balance(), 20);
    expectGainAlert(20);
    EXPECT_TRUE(gone.expired()) << "the finished post lets the screen go";
}

TEST_F(FeedbackTest, ScreenWithoutTheAppsHookRefreshesOnlyItself) {
    auto screen = openScreen();
    send(*screen, "好用");
    EXPECT_EQ(screen->text(), "");
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(alertCount(), 0u);
}

// The attached client's delegate hears every finished post while it lives;
// the setting "feedback.postFails" makes posts fail.
TEST_F(FeedbackTest, AttachedDelegateHearsPostsAndTheSettingMakesThemFail) {
    struct Listener : services::FeedbackClientDelegate {
        std::vector<std::optional<FeedbackError>> heard;
        void postFinishedWithError(const std::optional<FeedbackError>& e) override { heard.push_back(e); }
    };
    auto listener = std::make_shared<Listener>();
    auto& service = FeedbackService::shared();
    service.attachFeedbackClient("feedback-key", listener);
    EXPECT_EQ(service.delegate(), listener);

    std::vector<std::optional<FeedbackError>> done;
    auto record = [&](const std::optional<FeedbackError>& e) { done.push_back(e); };
    service.post("feedback-key", "一", record);
    EXPECT_TRUE(done.empty()) << "answered later, on the main queue";
    advance(0);
    setenv(core::Settings::environmentName("feedback.postFails").c_str(), "true", 1);
    service.post("feedback-key", "二", record);
    advance(0);
    unsetenv(core::Settings::environmentName("feedback.postFails").c_str());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_FALSE(done[0]);
    EXPECT_TRUE(done[1]);
    ASSERT_EQ(listener->heard.size(), 2u);
    EXPECT_TRUE(listener->heard[1]);

    listener.reset();
    service.post("feedback-key", "三", record);
    advance(0);
    EXPECT_EQ(done.size(), 3u);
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
