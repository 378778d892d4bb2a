#include "tests/support/AppBoot.h"

#include "app/CommentSlove.h"
#include "app/ShareReward.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/MessengerUrl.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/StandInLog.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/components/ToastView.h"

#include <algorithm>

using services::Messenger;

namespace {

size_t adsAsked() {
    auto log = services::AdMediationService::shared().log();
    return std::count(log.begin(), log.end(), "showMediationInterstitial YES");
}

class MessagingTest : public testsupport::AppBoot {
  protected:
    void SetUp() override {
        AppBoot::SetUp();
        launch();
    }
    void TearDown() override {
        shareRewardArmed = false;
        AppBoot::TearDown();
    }
    // Which messengers looked at URLs since `from` in the stand-in log.
    std::vector<std::string> routed(size_t from) const {
        std::vector<std::string> out;
        for (const auto& line : standInCalls(from))
            if (line.ends_with(" routeOpenURL")) out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
};

} // namespace

// Each send's answer comes back through the app's URL and ends in a toast;
// a successful WeChat send asks for a full-screen ad below 600 points, or
// earns the daily share award once the share row was used (its toast then
// sits below the award's alert); a successful QQ send always asks for one.
TEST_F(MessagingTest, SendResultsGiveToastsAdsAndTheShareAward) {
    struct Row {
        Messenger messenger;
        int code;           // WeChat
        std::string result; // QQ
        float balance;
        bool armed;
        double wait; // seconds on the clock before the send
        std::string toast;
        bool adAsked;
        float award;
    } table[] = {
        {Messenger::WeChat, 0, "", 599, false, 0, "发送成功", true, 0},
        {Messenger::WeChat, 0, "", 600, false, 0, "发送成功", false, 0},
        {Messenger::WeChat, 0, "", 0, true, 0, "发送成功", false, 10},
        {Messenger::WeChat, 0, "", 0, true, 86399, "发送成功", false, 0}, // 86400 s after the award
        {Messenger::WeChat, 0, "", 0, true, 1, "发送成功", false, 10},    // 86401 s after it
        {Messenger::WeChat, -2, "", 0, true, 0, "取消发送", false, 0},
        {Messenger::WeChat, -2, "", 0, false, 0, "取消发送", false, 0},
        {Messenger::WeChat, -1, "", 0, false, 0, "发送失败", false, 0},
        {Messenger::WeChat, -3, "", 0, true, 0, "发送失败", false, 0},
        {Messenger::QQ, 0, "0", 5000, false, 0, "发送成功!", true, 0},
        {Messenger::QQ, 0, "-4", 0, false, 0, "取消发送!", false, 0},
        {Messenger::QQ, 0, " -4 ", 0, false, 0, "取消发送!", false, 0},
        {Messenger::QQ, 0, " 0\n", 0, false, 0, "发送成功!", true, 0},
        // A result that is no number is none of QQ's codes: not a success.
        {Messenger::QQ, 0, "", 0, false, 0, "发送失败!", false, 0},
        {Messenger::QQ, 0, "abc", 0, false, 0, "发送失败!", false, 0},
        {Messenger::QQ, 0, "0abc", 0, false, 0, "发送失败!", false, 0},
        {Messenger::QQ, 0, "-", 0, false, 0, "发送失败!", false, 0},
        {Messenger::QQ, 0, "3", 0, false, 0, "发送失败!", false, 0},
        {Messenger::QQ, 0, "-99999999999", 0, false, 0, "发送失败!", false, 0},
    };
    auto& defaults = core::UserDefaults::standardUserDefaults();
    auto& app = ui::Application::shared();
    for (const auto& row : table) {
        SCOPED_TRACE(row.toast + " " + std::to_string(row.code) + " \"" + row.result + "\" " +
                     std::to_string(row.balance));
        advance(row.wait);
        defaults.setFloat("adWallScroes", row.balance);
        shareRewardArmed = row.armed;
        app.setStatusBarHidden(true);
        ui::ToastView::clearLog();
        size_t ads = adsAsked();
        if (row.messenger == Messenger::WeChat) {
            services::WeChatMessenger::shared().setResultCode(row.code);
            ASSERT_TRUE(services::WeChatMessenger::shared().sendMusicMessage({}));
        } else {
            services::QQMessenger::shared().setResult(row.result);
            ASSERT_EQ(services::QQMessenger::shared().sendAudioMessage({}), services::QQMessenger::kSent);
        }
        advance(0.5); // the messenger answers through the app's URL

        auto toasts = ui::ToastView::log();
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].text, row.toast);
        // Below the share award's alert, so that neither covers the other; else centred.
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), row.award > 0 ? 1u : 0u);
        EXPECT_EQ(toasts[0].gravity, row.award > 0 ? ui::ToastGravity::Bottom : ui::ToastGravity::Center);
        EXPECT_EQ(toasts[0].durationMs, 3000);
        EXPECT_EQ(adsAsked() - ads, row.adAsked ? 1u : 0u);
        EXPECT_EQ(CommentSlove::scroes(), row.balance + row.award);
        // The share route shows the status bar again after WeChat's screen.
        bool statusShown = row.armed && row.messenger == Messenger::WeChat && row.code != -3;
        EXPECT_EQ(app.isStatusBarHidden(), !statusShown);
        for (auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }
}

// URLs reach the messengers by the first two characters (the older
// callback) or by scheme (the newer one); anything else is answered YES.
TEST_F(MessagingTest, RoutesIncomingUrls) {
    const std::string wx = "wx0000000000000000", qq = "tencent1000000000";
    struct Row {
        bool older;
        std::string url;
        std::vector<std::string> routedTo;
        bool answer;
    } table[] = {
        {true, wx + "://response?kind=other", {"WeChat"}, true},
        {true, "wxffff0000ffff0000://response", {"WeChat"}, false},
        {true, "QQ://anything", {"QQ"}, true},
        {true, "qq://anything", {}, true},
        {true, "https://example.com", {}, true},
        {false, wx + "://response?kind=other", {"WeChat"}, true},
        {false, "WX0000000000000000://response?kind=other", {"WeChat"}, true},
        {false, qq + "://response?kind=other&result=1", {"QQ"}, true},
        {false, "tencent42://response", {}, true},
        {false, "wx://response", {}, true},
        {false, "no scheme", {}, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.url);
        size_t from = services::StandInLog::entries().size();
        bool answer =
            row.older ? app().applicationHandleOpenURL(row.url)
                      : app().applicationOpenURLSourceApplicationAnnotation(row.url, "com.other", nullptr);
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(routed(from), row.routedTo);
    }
    // The QQ answer above was routed but had no send kind: still a QQ result.
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{"发送失败!"}));
}

// WeChat asking the app to show a message: an alert with its contents.
TEST_F(MessagingTest, ShowsAMessageFromWeChat) {
    services::MessengerUrl show{"wx0000000000000000",
                                "request",
                                {{"kind", "showMessage"},
                                 {"title", "T"},
                                 {"description", "D %@"},
                                 {"extInfo", "E"},
                                 {"thumbnailLength", "12"}}};
    EXPECT_TRUE(ui::Application::shared().receiveURL(show.text(), "com.tencent.xin"));
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "消息来自微信");
    EXPECT_EQ(alerts[0]->message(), "标题：T \n内容：D %@ \n附带信息：E \n缩略图:12 bytes\n\n");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
    alerts[0]->clickButtonAtIndex(0);

    services::MessengerUrl get{"wx0000000000000000", "request", {{"kind", "getMessage"}}};
    EXPECT_TRUE(ui::Application::shared().receiveURL(get.text(), "com.tencent.xin"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}
