#include "platform/core/Files.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/FileServerStandIn.h"
#include "tests/support/MessengerOutbox.h"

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
    testsupport::FileServerStandIn server;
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

} // namespace
