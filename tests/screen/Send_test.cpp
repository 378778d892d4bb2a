#include "app/SavedRecording.h"
#include "app/SloveRecord.h"
#include "platform/core/FileFaults.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/MessengerOutbox.h"
#include "tools/servers/FileServerStandIn.h"

#include <nlohmann/json.hpp>

namespace {

// The recorder screen with WeChat and QQ installed and a loopback file
// server as the upload address.
class ScreenSendTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        auto& wechat = services::WeChatMessenger::shared();
        wechat.reset();
        wechat.registerWithAppId("wx0000000000000000");
        wechat.setOutboxFolder(home.path() / "outbox");
        auto& qq = services::QQMessenger::shared();
        qq.reset();
        qq.registerWithAppId("1000000000");
        qq.setOutboxFolder(home.path() / "outbox");
        server.install();
    }
    standins::FileServerStandIn server;
};

// Each target from the real menu, for a transform preset or a scene: one
// well-formed upload of the encoded voice and one message with its URL and
// the preset's picture in the target's outbox.
TEST_F(ScreenSendTest, EachMenuTargetUploadsTheVoiceAndSendsItsUrl) {
    const struct {
        const char* item;
        int preset;
        int scene; // -1: QQ
    } cases[] = {{"微信好友", 2, 0}, {"微信朋友圈", 9, 1}, {"腾讯QQ", 3, -1}};
    auto& wechat = services::WeChatMessenger::shared();
    auto& qq = services::QQMessenger::shared();
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        select(c.preset);
        record(2.0);
        settle();
        ASSERT_TRUE(driver.tap(screen->sendButton));
        advance(0.5);
        ASSERT_TRUE(driver.tapText(c.item));
        auto sent = [&] { return wechat.sentMessages().size() + qq.sentMessages().size(); };
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return sent() == n + 1; }, 60));
        settle();
        EXPECT_TRUE(ui::ActivityHud::visibleHuds().empty());

        auto uploads = server.uploads();
        ASSERT_EQ(uploads.size(), n + 1);
        EXPECT_EQ(server.problems().back(), "");
        const auto* part = uploads.back().part("file");
        ASSERT_TRUE(part);
        EXPECT_EQ(part->fileName, "downloadFile.mp3");
        ASSERT_GT(part->content.size(), 1000u);
        EXPECT_TRUE(part->content.starts_with("ID3") || uint8_t(part->content[0]) == 0xFF);
        const std::string url = server.storedUrl(n, "downloadFile.mp3");
        const std::string image = "index_expression_" + std::to_string(c.preset);

        if (c.scene >= 0) {
            auto lines = testsupport::outboxLines(wechat.outboxPath());
            ASSERT_FALSE(lines.empty());
            testsupport::expectWeChatVoice(lines.back(), c.scene, url, image);
        } else {
            auto lines = testsupport::outboxLines(qq.outboxPath());
            ASSERT_EQ(lines.size(), 1u);
            testsupport::expectQQVoice(lines.back(), url, image);
        }
        ++n;
    }
    EXPECT_EQ(wechat.sentMessages().size(), 2u);
    EXPECT_EQ(qq.sentMessages().size(), 1u);
}

// On a nearly full disk, a save and a send whose voice cannot be written say
// so ("保存失败..." and the send's failure alert), for a transformed voice
// (no room for upLoad.wav, or for the MP3 after it) and for a scene whose mix
// could not be written; what was saved before stays whole.
TEST_F(ScreenSendTest, ANearlyFullDiskFailsTheSaveAndTheSendAloudAndKeepsEarlierFiles) {
    select(2);
    record(2.0);
    settle();
    ASSERT_TRUE(driver.tap(screen->saveButton));
    advance(0.3); // the save starts 0.2 s after the tap
    settle();
    ASSERT_EQ(toasts(), std::vector<std::string>{localized("保存成功...")});
    const auto saved = core::Files::list(SavedRecording::folder());
    ASSERT_EQ(saved.size(), 1u);
    const auto earlier = core::Files::read(SavedRecording::folder() / saved[0]);
    const uint64_t voiceBytes = core::Files::size(VoiceTransformer::outputPath()).value_or(0);
    ASSERT_GT(voiceBytes, 1000u);
    core::UserDefaults::standardUserDefaults().setObject("kept", "earlier");

    const struct {
        const char* what;
        int preset;
        uint64_t room;
    } cases[] = {{"no room for upLoad.wav", 2, voiceBytes / 2},
                 {"room for upLoad.wav, not for its MP3", 2, voiceBytes + 100},
                 {"no room for the scene's mix", 9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::FileFaults::setSpaceLeft(std::nullopt);
        select(c.preset);
        settle();
        core::FileFaults::setSpaceLeft(c.room);
        if (c.preset == 9) { // the mix is made when the preset is chosen
            select(2);
            select(9);
            settle();
        }
        ui::ToastView::clearLog();
        ASSERT_TRUE(driver.tap(screen->saveButton));
        advance(0.3);
        settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{localized("保存失败...")});

        core::FileFaults::setSpaceLeft(c.room);
        ASSERT_TRUE(driver.tap(screen->sendButton));
        advance(0.5);
        ASSERT_TRUE(driver.tapText("微信好友"));
        ASSERT_TRUE(
            core::RunLoop::main().runUntil([] { return !ui::AlertView::visibleAlerts().empty(); }, 60));
        settle();
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->message(), localized("UploadFailed"));
        alerts[0]->clickButtonAtIndex(0);
        EXPECT_TRUE(ui::ActivityHud::visibleHuds().empty());
    }
    core::FileFaults::setSpaceLeft(std::nullopt);
    EXPECT_TRUE(server.uploads().empty());
    EXPECT_TRUE(services::WeChatMessenger::shared().sentMessages().empty());
    EXPECT_EQ(core::Files::list(SavedRecording::folder()), saved);
    EXPECT_EQ(core::Files::read(SavedRecording::folder() / saved[0]), earlier);
    core::UserDefaults::resetForTesting();
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().objectForKey("kept"), "earlier");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        EXPECT_FALSE(core::TemporaryFiles::writerOf(entry.path().filename().string())) << entry.path();
}

} // namespace
