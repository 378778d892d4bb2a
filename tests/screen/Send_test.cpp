#include "platform/services/WeChatMessenger.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/FileServerStandIn.h"

namespace {

// The recorder screen with WeChat installed and a loopback file server as
// the upload address.
class ScreenSendTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        auto& wechat = services::WeChatMessenger::shared();
        wechat.reset();
        wechat.registerWithAppId("wx0000000000000000");
        wechat.setOutboxFolder(home.path() / "outbox");
        server.install();
    }
    testsupport::FileServerStandIn server;
};

TEST_F(ScreenSendTest, TheSendButtonUploadsTheChangedVoiceAndSendsItToAWeChatChat) {
    select(2);
    record(2.0);
    settle();
    ASSERT_TRUE(driver.tap(screen->sendButton));
    advance(0.5);
    ASSERT_TRUE(driver.tapText("微信好友"));

    auto& wechat = services::WeChatMessenger::shared();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !wechat.sentMessages().empty(); }, 60));
    ASSERT_EQ(server.uploads().size(), 1u);
    EXPECT_EQ(server.problems(), std::vector<std::string>{""});
    auto message = wechat.sentMessages().front();
    EXPECT_EQ(message.scene, 0);
    EXPECT_EQ(message.musicUrl, server.storedUrl(0, "downloadFile.mp3"));
    settle();
    EXPECT_TRUE(ui::ActivityHud::visibleHuds().empty());
}

} // namespace
