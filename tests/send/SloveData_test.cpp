#include "app/SloveData.h"
#include "app/SloveRecord.h"
#include "app/StringUtil.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Md5.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/DeviceIdProvider.h"
#include "tests/send/SendFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusedPort.h"

#include <cstdlib>
#include <mutex>

using standins::FileServerStandIn;
using standins::ScriptedReply;

namespace {

constexpr const char* kNoNetwork = "网络不给力，请稍后再试";

class SloveDataTest : public SendTest {
  protected:
    void upload(const std::string& path, const std::string& name, bool needMp3 = true,
                const std::string& image = "index_expression_3") {
        // The outcome removes this HUD, and waitForOutcome takes its absence as the sign that the
        // upload has ended.
        ui::ActivityHud::showActivity(nullptr, "正在发送...");
        SloveData::uploadFileAndNameAndNeedMp3AndImageName(path, name, needMp3, image);
    }
    // Waits until the upload's outcome removed the activity indicator.
    void waitForOutcome() {
        ASSERT_TRUE(runUntil([this] { return !hudShown(); }));
    }
    // Sums both messengers' sent messages, so a test can check that no target got one.
    size_t messagesSent() const { return wechat().sentMessages().size() + qq().sentMessages().size(); }
};

TEST(StringUtilTest, Md5DigestIsLowerCaseHexOfTheTextUpToItsFirstNul) {
    EXPECT_EQ(StringUtil::md5Digest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(StringUtil::md5Digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Text after the first NUL is ignored: the seven bytes "abc\0def" give the digest of "abc".
    EXPECT_EQ(StringUtil::md5Digest(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
    // Multibyte text is hashed as its UTF-8 bytes.
    EXPECT_EQ(StringUtil::md5Digest("语音"), core::Md5::hex("\xe8\xaf\xad\xe9\x9f\xb3"));
}

TEST_F(SloveDataTest, UploadsTheEncodedVoiceAndSendsItsUrlToEachTarget) {
    std::vector<std::string> logLines;
    std::mutex logMutex;
    // Collects every log line under a mutex, so the lines can be checked at the end for the device
    // id.
    core::Log::setSink([&](core::Log::Level, const std::string& line) {
        std::lock_guard lock(logMutex);
        logLines.push_back(line);
    });
    std::string voice = writeVoice(core::Paths::caches() / "Recorders" / "upLoad.wav");
    std::string id = services::DeviceIdProvider::deviceIdString();

    struct Case {
        std::string target;
        bool wechat;
        int scene;
    };
    // The two WeChat targets differ only by scene, 0 and 1; QQ takes no scene.
    const std::vector<Case> cases{{"微信好友", true, 0}, {"微信朋友圈", true, 1}, {"QQ", false, 0}};
    for (size_t n = 0; n < cases.size(); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.target);
        upload(voice, c.target);
        waitForOutcome();

        auto uploads = server.uploads();
        // Uploads accumulate across the loop, so the n-th case expects n + 1 of them.
        ASSERT_EQ(uploads.size(), n + 1);
        const auto& request = uploads.back();
        EXPECT_EQ(server.problems().back(), "");
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/filecenter/wechatQuorelle/upload.jsp");
        EXPECT_EQ(request.header("device-id"), id);
        // The code is the MD5 hex of the device id followed by a fixed suffix, the same rule the
        // address test checks.
        EXPECT_EQ(request.header("authentication-code"), core::Md5::hex(id + "velnorit-uploader1"));
        EXPECT_EQ(request.header("Content-Type").value_or("").rfind("multipart/form-data; boundary=", 0), 0u);
        ASSERT_EQ(request.parts.size(), 1u);
        EXPECT_EQ(request.parts[0].field, "file");
        EXPECT_EQ(request.parts[0].fileName, "downloadFile.mp3");
        EXPECT_EQ(request.parts[0].contentType, "application/octet-stream");
        // The uploaded bytes must equal the encoder's output file; value_or("?") makes a missing
        // file fail the comparison instead of matching empty content.
        EXPECT_EQ(request.parts[0].content, core::Files::read(SloveRecord::outputPath()).value_or("?"));

        // The address the server handed out for the n-th upload, which the message must carry.
        std::string url = server.storedUrl(n, "downloadFile.mp3");
        if (c.wechat) {
            auto lines = wechatOutbox();
            ASSERT_FALSE(lines.empty());
            testsupport::expectWeChatVoice(lines.back(), c.scene, url, "index_expression_3");
        } else {
            auto lines = qqOutbox();
            ASSERT_EQ(lines.size(), 1u);
            testsupport::expectQQVoice(lines.back(), url, "index_expression_3");
        }
        // The messenger answers through the app's URL a moment later.
        advance(0.5);
        // Each send gets exactly one answer, routed through RoutingDelegate.
        ASSERT_EQ(routing->responses.size(), n + 1);
        const auto& answer = routing->responses.back();
        EXPECT_EQ(answer.messenger, c.wechat ? services::Messenger::WeChat : services::Messenger::QQ);
        EXPECT_EQ(answer.kind, services::MessengerResponse::Kind::SendMessage);
        // WeChat answers with a numeric errCode and QQ with a result string; both are expected to
        // read 0.
        EXPECT_EQ(c.wechat ? std::to_string(answer.errCode) : answer.result, "0");
    }
    // One WeChat message for each of the two WeChat cases.
    EXPECT_EQ(wechatOutbox().size(), 2u);
    core::Log::setSink(nullptr);
    for (const auto& line : logLines)
        EXPECT_EQ(line.find(id), std::string::npos) << line;
}

TEST_F(SloveDataTest, ASavedRecordingGoesUnderItsOwnNameAndAnUnknownTargetGetsNoMessage) {
    // With needMp3 false and a file under SaveRecorders, the bytes go up unchanged under the
    // file's own name.
    auto saved = core::Paths::caches() / "SaveRecorders" / "2026-12-14-07-30-00-03.mp3";
    ASSERT_TRUE(core::Files::writeAtomic(saved, std::string("ID3 saved voice bytes")));
    upload(saved.string(), "elsewhere", false, "icon");
    waitForOutcome();
    ASSERT_EQ(server.uploads().size(), 1u);
    EXPECT_EQ(server.problems()[0], "");
    EXPECT_EQ(server.uploads()[0].parts[0].fileName, "2026-12-14-07-30-00-03.mp3");
    EXPECT_EQ(server.uploads()[0].parts[0].content, "ID3 saved voice bytes");
    // "elsewhere" names no target: the upload succeeds, nothing is sent, and neither a toast nor
    // an alert shows.
    EXPECT_EQ(messagesSent(), 0u);
    EXPECT_TRUE(ui::ToastView::log().empty());
    EXPECT_FALSE(topAlert());
}

TEST_F(SloveDataTest, EveryReplyThatStoredNoUsableUrlGivesNoNetwork) {
    // Each reply lacks something a stored upload needs: a JSON object, a message of exactly
    // "SUCCESS" (the lower-case one fails), a data object, or a non-empty string pathAbs that is a
    // web address.
    const std::vector<ScriptedReply> replies{
        ScriptedReply(200, "<html>busy</html>", "text/html"),
        ScriptedReply::json("[\"SUCCESS\"]"),
        ScriptedReply::json(R"({"message":"FAIL","data":{"pathAbs":"http://x/a.mp3"}})"),
        ScriptedReply::json(R"({"message":"success","data":{"pathAbs":"http://x/a.mp3"}})"),
        ScriptedReply::json(R"({"message":"SUCCESS"})"),
        ScriptedReply::json(R"({"message":"SUCCESS","data":{"pathAbs":""}})"),
        ScriptedReply::json(R"({"message":"SUCCESS","data":{"pathAbs":42}})"),
        ScriptedReply::json(R"x({"message":"SUCCESS","data":{"pathAbs":"javascript:alert(1)"}})x"),
        ScriptedReply::json(R"({"message":"SUCCESS","data":"http://x/a.mp3"})"),
    };
    std::string voice = writeVoice(core::Paths::caches() / "Recorders" / "upLoad.wav", 0.3);
    for (size_t n = 0; n < replies.size(); ++n) {
        SCOPED_TRACE(replies[n].body);
        server.script(replies[n]);
        ui::ToastView::clearLog();
        // Alternates targets so that both messenger paths meet failing replies.
        upload(voice, n % 2 ? "QQ" : "微信好友");
        waitForOutcome();
        auto toasts = ui::ToastView::log();
        // Exactly one warning toast per failed reply, with the default duration.
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].text, kNoNetwork);
        EXPECT_EQ(toasts[0].type, ui::ToastType::Warning);
        EXPECT_EQ(toasts[0].imageName, "face024.png");
        EXPECT_EQ(toasts[0].durationMs, ui::ToastView::kDefaultDurationMs);
    }
    // Every reply answered a real upload: the server saw all nine requests.
    EXPECT_EQ(server.uploads().size(), replies.size());
    EXPECT_EQ(messagesSent(), 0u);
}

// Only a 2xx status means the server stored the file: any other is a failed
// upload, whatever its body says, and sends nothing.
TEST_F(SloveDataTest, AnUploadAnsweredOutsideTheTwoHundredsFailsWhateverItsBodySays) {
    const std::string stored = R"({"message":"SUCCESS","data":{"pathAbs":"http://files.example/a.mp3"}})";
    // 300 fails even with a success body, while 299 still sends, so only 200 to 299 counts as
    // stored.
    const std::pair<int, bool> cases[] = {{500, false}, {503, false}, {404, false}, {403, false},
                                          {300, false}, {200, true},  {201, true},  {299, true}};
    std::string voice = writeVoice(core::Paths::caches() / "Recorders" / "upLoad.wav", 0.3);
    for (const auto& [status, sends] : cases) {
        SCOPED_TRACE(status);
        server.script(ScriptedReply::json(stored, status));
        // A fresh capture each round, so linesFrom counts only this upload's line.
        testsupport::LogCapture log;
        ui::ToastView::clearLog();
        const size_t before = messagesSent();
        upload(voice, "微信好友");
        waitForOutcome();
        EXPECT_EQ(messagesSent(), before + (sends ? 1 : 0));
        // A bad status ends with an alert, never the no-network toast.
        EXPECT_TRUE(ui::ToastView::log().empty());
        if (sends) {
            EXPECT_FALSE(topAlert());
            continue;
        }
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->message(), "发送失败，请稍后再试");
        topAlert()->clickButtonAtIndex(0);
        EXPECT_EQ(
            log.linesFrom("upload failed: The server answered with HTTP status " + std::to_string(status))
                .size(),
            1u);
    }
    // Three messages, from 200, 201 and 299.
    EXPECT_EQ(wechatOutbox().size(), 3u);
}

// A transport failure shows one plain text; its reason goes to the log
// without the server's address, and a redirect elsewhere carries no header.
TEST_F(SloveDataTest, AFailedUploadShowsAPlainAlertAndLogsTheReasonWithoutTheAddress) {
    testsupport::RefusedPort refused;
    standins::LoopbackServer elsewhere;
    server.script(
        ScriptedReply(307, "").withHeader("Location", elsewhere.baseUrl() + FileServerStandIn::kUploadPath));
    testsupport::LogCapture log;
    std::string voice = writeVoice(core::Paths::caches() / "Recorders" / "upLoad.wav", 0.3);
    for (bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected to another server" : "refused connection");
        if (redirected)
            server.install();
        else
            setenv("VELNORIT_FILESERVER_BASE", refused.baseUrl().c_str(), 1);
        upload(voice, "微信好友");
        waitForOutcome();
        auto alert = topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "发送失败，请稍后再试");
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        alert->clickButtonAtIndex(0);
    }
    // The server named by the redirect received no request.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_EQ(messagesSent(), 0u);
    EXPECT_TRUE(ui::ToastView::log().empty());
    auto lines = log.linesFrom("upload failed: ");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        // Each line carries a reason after the prefix.
        EXPECT_GT(line.size(), std::string("upload failed: ").size());
        // No line may name any of the three ports or the loopback host.
        for (int port : {refused.port(), server.server().port(), elsewhere.port()})
            EXPECT_EQ(line.find(std::to_string(port)), std::string::npos) << line;
        EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
    }
}

TEST_F(SloveDataTest, NothingToPostEndsWithTheAlertAndNoRequest) {
    struct Case {
        const char* base;
        bool existingFile;
    };
    // A base that is no web address; a voice the encoder cannot read.
    for (Case c : {Case{"ftp://files.example", true}, Case{nullptr, false}}) {
        // An ftp base is no web address, so nothing is posted.
        if (c.base)
            setenv("VELNORIT_FILESERVER_BASE", c.base, 1);
        else
            server.install();
        std::string voice = core::Paths::caches() / "Recorders" / "upLoad.wav";
        if (c.existingFile)
            writeVoice(voice, 0.2);
        else
            core::Files::remove(voice);
        upload(voice, "微信好友");
        waitForOutcome();
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), "提示");
        topAlert()->clickButtonAtIndex(0);
    }
    // Neither case reached the server.
    EXPECT_TRUE(server.uploads().empty());
    EXPECT_EQ(messagesSent(), 0u);
}

TEST_F(SloveDataTest, TheFileServerIsASettingOverHttpsByDefault) {
    // Unset, the default base uses https; a set base replaces scheme, host and port and keeps the
    // fixed path.
    unsetenv("VELNORIT_FILESERVER_BASE");
    EXPECT_EQ(SloveData::uploadUrl(), "https://files.velnorit.invalid/filecenter/wechatQuorelle/upload.jsp");
    setenv("VELNORIT_FILESERVER_BASE", "http://127.0.0.1:9/", 1);
    EXPECT_EQ(SloveData::uploadUrl(), "http://127.0.0.1:9/filecenter/wechatQuorelle/upload.jsp");
    // The code is 32 hex digits that change with the device id only.
    auto a = SloveData::authenticationCode("device-A");
    // The same id always gives the same code, and a different id a different one.
    EXPECT_EQ(a, core::Md5::hex("device-Avelnorit-uploader1"));
    EXPECT_EQ(a, SloveData::authenticationCode("device-A"));
    EXPECT_NE(a, SloveData::authenticationCode("device-B"));
}

TEST_F(SloveDataTest, SendsStopWhenTheClientCheckAnswersNo) {
    struct Case {
        bool wechat, installed;
        const char* message;
    };
    const std::vector<Case> cases{{true, false, "您还没有安装微信，请先安装微信"},
                                  {true, true, "您的微信版本过低，请升级到最新版本"},
                                  {false, false, "您还没有安装QQ，请先安装QQ"},
                                  {false, true, "您的QQ版本过低，请升级到最新版本"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Reset and register again each round, so the installed and supported flags of the last
        // case do not carry over.
        wechat().reset();
        qq().reset();
        wechat().registerWithAppId("wx0000000000000000");
        qq().registerWithAppId("1000000000");
        if (c.wechat) {
            wechat().setInstalled(c.installed);
            wechat().setApiSupported(false);
            // Not installed gives the install message; installed but unsupported gives the upgrade
            // message.
            EXPECT_FALSE(SloveData::checkWX());
            SloveData::sendWXAndFilePathAndImage(0, "http://x/a.mp3", "index_expression_1");
        } else {
            qq().setInstalled(c.installed);
            qq().setApiSupported(false);
            EXPECT_FALSE(SloveData::checkQQ());
            SloveData::sendToQQAndImageAndNeedAdd("http://x/a.mp3", "index_expression_1", true);
        }
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 2u); // one from the check, one from the send's own check
        for (auto& alert : alerts) {
            EXPECT_EQ(alert->title(), "提示");
            EXPECT_EQ(alert->message(), c.message);
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
            alert->clickButtonAtIndex(0);
        }
        EXPECT_EQ(messagesSent(), 0u);
    }
    // No outbox file was ever created, so no send reached a messenger.
    EXPECT_FALSE(core::Files::exists(wechat().outboxPath()));
    EXPECT_FALSE(core::Files::exists(qq().outboxPath()));
}

TEST_F(SloveDataTest, AdChecksFollowTheBalance) {
    auto& defaults = core::UserDefaults::standardUserDefaults();
    struct Case {
        float balance;
        bool oneWithYes, oneWithNo, two;
    };
    for (Case c :
         {Case{0, false, true, true}, Case{600, false, true, true}, Case{600.5f, false, false, false}}) {
        // The balance is read from user defaults under this key.
        defaults.setFloat("adWallScroes", c.balance);
        // At 0 and at 600 the check with false and the second check want ads, at 600.5 none do;
        // needShowADView1s(true) is false even at a zero balance.
        EXPECT_EQ(SloveData::needShowADView1s(true), c.oneWithYes) << c.balance;
        EXPECT_EQ(SloveData::needShowADView1s(false), c.oneWithNo) << c.balance;
        EXPECT_EQ(SloveData::needShowADView2s(), c.two) << c.balance;
    }
}

} // namespace
