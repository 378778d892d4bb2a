// What the stand-ins answer when no test or script has chosen: the settings.
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/MessengerUrl.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace services;

namespace {

class AnswerListener : public ui::ApplicationDelegate, public MessengerDelegate, public ShareSheetDelegate {
  public:
    // Answer URLs are routed as in the messenger tests, while share results come straight in
    // through shareDidFinish.
    bool applicationHandleOpenURL(const std::string& url) override {
        return WeChatMessenger::shared().routeOpenURL(url, this) ||
               QQMessenger::shared().routeOpenURL(url, this);
    }
    void onMessengerResponse(const MessengerResponse& r) override { responses.push_back(r); }
    void shareDidFinish(const ShareResponse& r) override { shares.push_back(r); }
    std::vector<MessengerResponse> responses;
    std::vector<ShareResponse> shares;
};

class StandInAnswersTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::Application::shared().setDelegate(listener);
        // Both messengers share one outbox folder and answer without delay, so advance(0) is
        // enough to receive each answer.
        for (MessengerStandIn* m :
             std::initializer_list<MessengerStandIn*>{&WeChatMessenger::shared(), &QQMessenger::shared()}) {
            m->setOutboxFolder(home.path() / "outbox");
            m->setAnswerDelay(0);
        }
        WeChatMessenger::shared().registerWithAppId("wx0123456789abcdef");
        QQMessenger::shared().registerWithAppId("1000000000");
        // The home's settings file: numbers and JSON values as they are.
        ASSERT_TRUE(core::Files::writeAtomic(core::Paths::home() / "Settings.json", R"({
            "wechat.result": -1, "qq.result": "-4", "share.statusCode": 500, "share.responseKind": 5,
            "analytics.updateInfo": {"update": "YES", "title": "v2", "path": "https://apps.example/v2"},
            "feedback.newReplies": [{"datetime": "2027-01-15 08:00", "content": "thanks"}]})"));
    }
    void TearDown() override {
        // The environment value outranks the settings file, so it must be removed or later tests
        // would see it.
        unsetenv("VELNORIT_WECHAT_RESULT");
        UiTest::TearDown();
    }
    // Sends one message and returns the latest answer's code, or 99 when no answer came.
    int weChatAnswer() {
        services::WeChatMusicMessage m;
        m.title = "t";
        EXPECT_TRUE(WeChatMessenger::shared().sendMusicMessage(m));
        advance(0);
        return listener->responses.empty() ? 99 : listener->responses.back().errCode;
    }
    std::string qqAnswer() {
        // The preview bytes are empty, yet the call must still report kSent.
        EXPECT_EQ(QQMessenger::shared().sendAudioMessage({"http://f.example/a.mp3", "t", "d", ""}),
                  QQMessenger::kSent);
        advance(0);
        return listener->responses.empty() ? "<none>" : listener->responses.back().result;
    }
    ShareResponse shareAnswer() {
        // Presents a sheet offering only "sina" and chooses it. A result of {-1, -1} means no
        // answer arrived.
        ShareSheetService::presentShareSheet(nullptr, "key", "text", "img", {"sina"}, listener);
        EXPECT_TRUE(ShareSheetService::shared().choosePlatform("sina"));
        advance(0);
        return listener->shares.empty() ? ShareResponse{-1, -1, {}} : listener->shares.back();
    }

    testsupport::TempHome home;
    std::shared_ptr<AnswerListener> listener = std::make_shared<AnswerListener>();
};

TEST_F(StandInAnswersTest, TheSettingsAnswerUntilAnAnswerIsSet) {
    // The settings file gives -1, an environment value outranks it, and setResultCode outranks
    // both.
    EXPECT_EQ(weChatAnswer(), -1);
    setenv("VELNORIT_WECHAT_RESULT", "-2", 1); // an environment value is a text
    EXPECT_EQ(weChatAnswer(), -2);
    WeChatMessenger::shared().setResultCode(0);
    EXPECT_EQ(weChatAnswer(), 0);

    // The QQ setting is a JSON string and comes back as the same text.
    EXPECT_EQ(qqAnswer(), "-4");
    QQMessenger::shared().setResult("0");
    EXPECT_EQ(qqAnswer(), "0");

    auto share = shareAnswer();
    // Numeric settings reach the share answer unchanged.
    EXPECT_EQ(share.statusCode, 500);
    EXPECT_EQ(share.kind, 5);
    // An explicit answer replaces the file's values.
    ShareSheetService::shared().setAnswer({0, 200});
    EXPECT_EQ(shareAnswer().statusCode, 200);

    auto& analytics = AnalyticsService::shared();
    // updateInfo comes from the file until setUpdateInfo replaces it.
    EXPECT_EQ(analytics.updateInfo()["path"], "https://apps.example/v2");
    analytics.promptForUpdate();
    advance(0);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    // The alert title is the file's title field.
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->title(), "v2");
    analytics.setUpdateInfo({{"update", "NO"}});
    EXPECT_EQ(analytics.updateInfo()["update"], "NO");
}

// A WeChat result the host cannot read as a whole number is named on stderr
// and answered as a failure, never as sent; so is an answer URL whose code is
// no number.
TEST_F(StandInAnswersTest, AWeChatResultThatIsNoNumberAnswersFailed) {
    // Plain text, trailing junk, empty text and a number beyond int range all fail. 4294967296 is
    // one more than the largest 32-bit unsigned value.
    const std::pair<const char*, int> cases[] = {
        {"cancel", WeChatMessenger::kFailed},
        {"0x", WeChatMessenger::kFailed},
        {"", WeChatMessenger::kFailed},
        {"4294967296", WeChatMessenger::kFailed},
        {"-2", -2},
        {"0", 0},
    };
    for (const auto& [value, code] : cases) {
        SCOPED_TRACE(value);
        testsupport::LogCapture log;
        setenv("VELNORIT_WECHAT_RESULT", value, 1);
        EXPECT_EQ(weChatAnswer(), code);
        // Exactly one stderr line per refused value, and none for an accepted one.
        EXPECT_EQ(log.linesFrom("settings: wechat.result").size(),
                  code == WeChatMessenger::kFailed ? 1u : 0u);
    }

    // The same rules apply to errCode in an answer URL; 99999999999 is beyond int range.
    const std::pair<const char*, int> urls[] = {{"cancel", WeChatMessenger::kFailed},
                                                {"", WeChatMessenger::kFailed},
                                                {"0abc", WeChatMessenger::kFailed},
                                                {"99999999999", WeChatMessenger::kFailed},
                                                {"-2", -2},
                                                {"0", 0}};
    for (const auto& [text, code] : urls) {
        SCOPED_TRACE(text);
        auto url =
            MessengerUrl{"wx0123456789abcdef", "response", {{"kind", "sendMessage"}, {"errCode", text}}};
        // Cleared for each case, so responses[0] is this case's answer.
        listener->responses.clear();
        ASSERT_TRUE(WeChatMessenger::shared().routeOpenURL(url.text(), listener.get()));
        ASSERT_EQ(listener->responses.size(), 1u);
        EXPECT_EQ(listener->responses[0].errCode, code);
    }
}

// A share status or kind the host cannot read is named on stderr and
// answered as no success (the app awards only kind 0 or 5 with status 200).
TEST_F(StandInAnswersTest, AShareSettingThatIsNoNumberAnswersFailed) {
    struct Case {
        const char* status;
        const char* kind;
        int wantStatus, wantKind;
    };
    // The value a field takes when its setting cannot be read.
    const int bad = ShareSheetService::kUnreadableAnswer;
    // Status and kind are read separately, so one bad field leaves the other intact, as in the
    // "ok" / "5" case.
    for (const Case& c : {Case{"ok", "5", bad, 5}, Case{"", "0", bad, 0}, Case{"200", "five", 200, bad},
                          Case{"99999999999", "0", bad, 0}, Case{"200", "0", 200, 0}}) {
        SCOPED_TRACE(std::string(c.status) + " / " + c.kind);
        testsupport::LogCapture log;
        setenv("VELNORIT_SHARE_STATUSCODE", c.status, 1);
        setenv("VELNORIT_SHARE_RESPONSEKIND", c.kind, 1);
        auto share = shareAnswer();
        EXPECT_EQ(share.statusCode, c.wantStatus);
        EXPECT_EQ(share.kind, c.wantKind);
        // The bools add as 0 or 1; each case here has at most one unreadable field, so it expects
        // at most one line.
        size_t refused = (c.wantStatus == bad) + (c.wantKind == bad);
        EXPECT_EQ(log.linesFrom("settings: share.").size(), refused);
    }
    // Removed here, because TearDown removes only the WeChat variable.
    unsetenv("VELNORIT_SHARE_STATUSCODE");
    unsetenv("VELNORIT_SHARE_RESPONSEKIND");
}

// The configured replies are new once per process, as the service's own are.
TEST_F(StandInAnswersTest, TheConfiguredFeedbackRepliesAreNewToTheFirstCheckOnly) {
    std::vector<nlohmann::json> found;
    // Records the userInfo of every finished check.
    core::NotificationCenter::defaultCenter().addObserver(
        FeedbackCheckFinishedNotification, nullptr,
        [&](const core::Notification& n) { found.push_back(n.userInfo); });
    // Both checks are queued before the loop runs and finish within the same advance.
    for (int i = 0; i < 2; ++i)
        FeedbackService::shared().checkNewReplies("key");
    advance(0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["newReplies"][0]["content"], "thanks");
    // The second check finds nothing new and carries null userInfo.
    EXPECT_TRUE(found[1].is_null());
}

} // namespace
