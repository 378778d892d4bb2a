/*
 * Drives WeChatMessenger and QQMessenger on a manual clock, with a Routing object acting as both
 * the application delegate and the messenger delegate. A send writes the message to a JSON-lines
 * outbox file. Later the messenger answers by opening the app URL, which the application hands to
 * Routing. Routing tries each messenger's routeOpenURL and records the parsed response or request.
 * SetUp resets both shared singletons, registers their app ids and points both outboxes into a
 * temporary home.
 */
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using services::MessengerResponse;
using services::QQMessenger;
using services::WeChatMessenger;

namespace {

class Routing : public ui::ApplicationDelegate, public services::MessengerDelegate {
  public:
    // The first messenger that recognises the URL wins. Because || stops there, a URL is never
    // delivered twice.
    bool applicationHandleOpenURL(const std::string& url) override {
        return WeChatMessenger::shared().routeOpenURL(url, this) ||
               QQMessenger::shared().routeOpenURL(url, this);
    }
    void onMessengerResponse(const MessengerResponse& r) override { responses.push_back(r); }
    void onMessengerRequest(const services::MessengerRequest& r) override { requests.push_back(r); }
    // Kept in arrival order; the tests read back() for the latest answer.
    std::vector<MessengerResponse> responses;
    std::vector<services::MessengerRequest> requests;
};

class MessengersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before anything is scheduled, so answers wait for explicit advance calls
        // rather than wall time.
        core::ManualClock::install();
        // The application is reset before the delegate is set, so no delegate from an earlier test
        // can receive these answers.
        ui::Application::reset();
        ui::Application::shared().setDelegate(routing);
        // The singletons carry state between tests. Registration has to follow reset, because
        // reset leaves a messenger unregistered, as the last QQ check shows.
        wechat().reset();
        qq().reset();
        wechat().registerWithAppId("wx0123456789abcdef");
        qq().registerWithAppId("1000000000");
        // Both messengers write into one folder, each to its own file.
        wechat().setOutboxFolder(home.path() / "outbox");
        qq().setOutboxFolder(home.path() / "outbox");
    }
    static WeChatMessenger& wechat() { return WeChatMessenger::shared(); }
    static QQMessenger& qq() { return QQMessenger::shared(); }
    // Splits the file on newlines and parses each complete line. Text after the final newline is
    // dropped, and a missing file yields no entries. For example, "{}\n{}\n" gives two objects.
    static std::vector<nlohmann::json> lines(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::string text = core::Files::read(file).value_or("");
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        return out;
    }
    // Builds a music message with a named 30x20 thumbnail, so the thumbnail summary in the written
    // record is predictable.
    static services::WeChatMusicMessage music(int scene) {
        services::WeChatMusicMessage m;
        m.title = "语音消息";
        m.thumbnail = ui::Image::filled({30, 20}, ui::Color::red());
        m.thumbnail->setName("thumb");
        m.musicUrl = m.musicDataUrl = "http://files.example/a.mp3";
        m.scene = scene;
        return m;
    }

    testsupport::TempHome home;
    std::shared_ptr<Routing> routing = std::make_shared<Routing>();
};

TEST_F(MessengersTest, WeChatWritesTheMessageAndAnswersThroughTheAppUrl) {
    // Three result codes, of which only 0 is answered as sent, so only that message should reach
    // the outbox.
    for (int code : {0, -2, -3}) {
        SCOPED_TRACE(code);
        wechat().setResultCode(code);
        // Code 0 uses scene 0 and the others use scene 1, so the scene in the single outbox record
        // shows which send was written.
        ASSERT_TRUE(wechat().sendMusicMessage(music(code == 0 ? 0 : 1)));
        size_t before = routing->responses.size();
        // No answer arrives at 0.4 seconds and exactly one by 0.5, so the answer is scheduled
        // between the two.
        core::RunLoop::main().advance(0.4);
        EXPECT_EQ(routing->responses.size(), before); // the user is still in the messenger
        core::RunLoop::main().advance(0.1);
        ASSERT_EQ(routing->responses.size(), before + 1);
        const auto& r = routing->responses.back();
        EXPECT_EQ(r.messenger, services::Messenger::WeChat);
        EXPECT_EQ(r.kind, MessengerResponse::Kind::SendMessage);
        EXPECT_EQ(r.errCode, code);
    }
    // Only the message answered as sent went out.
    auto sent = lines(home.path() / "outbox" / "wechat.jsonl");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["scene"], 0);
    EXPECT_EQ(sent[0]["title"], "语音消息");
    EXPECT_EQ(sent[0]["musicUrl"], "http://files.example/a.mp3");
    // The thumbnail is recorded as its name and pixel size, not as image data.
    EXPECT_EQ(sent[0]["thumbnail"], (nlohmann::json{{"name", "thumb"}, {"width", 30}, {"height", 20}}));
}

TEST_F(MessengersTest, QQWritesTheMessageAndAnswersWithItsResultText) {
    // By the later count, "0", " 0 " and "00" are read as sent, so surrounding spaces and leading
    // zeros are tolerated. "-4", "x" and the empty text are not read as sent.
    for (std::string result : {"-4", "0", "x", "", " 0 ", "00"}) {
        qq().setResult(result);
        // The last field's 8 characters appear in the record as previewImage bytes 8.
        services::QQAudioMessage m{"http://files.example/b.mp3", "t", "d", "PNGBYTES"};
        // The send reports kSent whatever result was set; the result only shapes the later answer.
        EXPECT_EQ(qq().sendAudioMessage(m), QQMessenger::kSent);
        core::RunLoop::main().advance(0.5);
        ASSERT_FALSE(routing->responses.empty());
        EXPECT_EQ(routing->responses.back().messenger, services::Messenger::QQ);
        // The answer carries the configured text verbatim, spaces included.
        EXPECT_EQ(routing->responses.back().result, result);
    }
    // Only the messages answered as sent ("0", " 0 ", "00") went out.
    auto sent = lines(qq().outboxPath());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["url"], "http://files.example/b.mp3");
    EXPECT_EQ(sent[0]["previewImage"]["bytes"], 8);
}

TEST_F(MessengersTest, AMessageTheOutboxCannotTakeIsAnsweredAsFailed) {
    // A file where the outbox folder belongs: the message never leaves.
    ASSERT_TRUE(core::Files::writeAtomic(home.path() / "outbox", std::string("not a folder")));
    // Both messengers are set to succeed, so the failure can only come from the blocked write.
    wechat().setResultCode(0);
    qq().setResult("0");
    // The send call still succeeds; the failed write shows only in the later answer.
    ASSERT_TRUE(wechat().sendMusicMessage(music(0)));
    EXPECT_EQ(qq().sendAudioMessage({"http://files.example/b.mp3", "t", "d", "PNG"}), QQMessenger::kSent);
    core::RunLoop::main().advance(0.5);
    ASSERT_EQ(routing->responses.size(), 2u);
    // Answers arrive in the order the messages were sent.
    EXPECT_EQ(routing->responses[0].errCode, WeChatMessenger::kFailed);
    EXPECT_EQ(routing->responses[1].result, QQMessenger::kFailedResult);
}

TEST_F(MessengersTest, AMissingOrOldClientSendsNothing) {
    // Not installed also means not supported, so the API check needs no separate flag.
    wechat().setInstalled(false);
    EXPECT_FALSE(wechat().isClientInstalled());
    EXPECT_FALSE(wechat().isClientApiSupported());
    EXPECT_FALSE(wechat().sendMusicMessage(music(0)));
    wechat().setInstalled(true);
    wechat().setApiSupported(false);
    EXPECT_TRUE(wechat().isClientInstalled());
    EXPECT_FALSE(wechat().sendMusicMessage(music(0)));

    // Installation is checked before API support: with both off, the answer is kNotInstalled.
    qq().setApiSupported(false);
    EXPECT_EQ(qq().sendAudioMessage({}), QQMessenger::kApiNotSupported);
    qq().setInstalled(false);
    EXPECT_EQ(qq().sendAudioMessage({}), QQMessenger::kNotInstalled);
    qq().reset();
    // reset leaves the messenger unregistered, and that is reported with its own code.
    EXPECT_EQ(qq().sendAudioMessage({}), QQMessenger::kNotRegistered);

    // A full second passes, and no refused send answers, writes anything or creates the outbox
    // folder.
    core::RunLoop::main().advance(1);
    EXPECT_TRUE(routing->responses.empty());
    EXPECT_TRUE(wechat().sentMessages().empty());
    EXPECT_FALSE(core::Files::exists(home.path() / "outbox"));
}

TEST_F(MessengersTest, OnlyTheRegisteredSchemesAreRouted) {
    // WeChat's scheme is the bare app id; QQ's adds a fixed prefix to its numeric id.
    EXPECT_EQ(wechat().urlScheme(), "wx0123456789abcdef");
    EXPECT_EQ(qq().urlScheme(), "tencent1000000000");
    services::MessengerDelegate* d = routing.get();
    // A wrong id, text that is not a URL, or another messenger's scheme is refused and delivers
    // nothing.
    EXPECT_FALSE(wechat().routeOpenURL("wx0000000000000000://response?kind=sendMessage&errCode=0", d));
    EXPECT_FALSE(wechat().routeOpenURL("not a url", d));
    EXPECT_FALSE(qq().routeOpenURL("tencent999://response?result=0", d));
    EXPECT_FALSE(qq().routeOpenURL("wx0123456789abcdef://response?result=0", d));
    EXPECT_TRUE(routing->responses.empty());

    // The scheme match ignores case, and query values are percent-decoded, so %26 becomes & and
    // thumbnailLength is parsed as a number.
    EXPECT_TRUE(wechat().routeOpenURL(
        "WX0123456789ABCDEF://"
        "request?kind=showMessage&title=%E6%A0%87%E9%A2%98&extInfo=a%26b&thumbnailLength=12",
        d));
    ASSERT_EQ(routing->requests.size(), 1u);
    EXPECT_EQ(routing->requests[0].kind, services::MessengerRequest::Kind::ShowMessage);
    EXPECT_EQ(routing->requests[0].title, "标题");
    EXPECT_EQ(routing->requests[0].extInfo, "a&b");
    EXPECT_EQ(routing->requests[0].thumbnailLength, 12u);
}

} // namespace
