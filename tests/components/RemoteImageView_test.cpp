#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/components/RemoteImageView.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using testsupport::LoopbackServer;
using testsupport::ScriptedReply;
using ui::RemoteImageView;

namespace {

class RemoteImageViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        RemoteImageView::clearCache();
        view = ui::View::make<RemoteImageView>({0, 0, 57, 57});
        view->setCompletion([this](bool ok) { results.push_back(ok); });
        server.reply("/icon.png",
                     ScriptedReply(200, testimages::solidPng(114, 114, {0, 200, 0, 255}), "image/png"));
    }
    bool waitForResult(size_t count) {
        return core::RunLoop::main().runUntil([&] { return results.size() >= count; }, 10);
    }

    LoopbackServer server;
    std::shared_ptr<RemoteImageView> view;
    std::vector<bool> results;
};

TEST_F(RemoteImageViewTest, ShowsTheImageWhenItArrivesAndCachesIt) {
    view->loadImageFromURL(server.baseUrl() + "/icon.png");
    EXPECT_TRUE(view->isLoading());
    EXPECT_FALSE(view->image());
    ASSERT_TRUE(waitForResult(1));
    EXPECT_EQ(results[0], true);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 114);
    EXPECT_FALSE(view->isLoading());

    auto again = ui::View::make<RemoteImageView>({0, 0, 57, 57});
    again->loadImageFromURL(server.baseUrl() + "/icon.png");
    EXPECT_EQ(again->image(), view->image()); // from the cache, no second request
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(RemoteImageViewTest, IgnoresAddressesThatAreNotWebAddresses) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "", "javascript:alert(1)"}) {
        view->loadImageFromURL(url);
        EXPECT_FALSE(view->isLoading()) << url;
        EXPECT_FALSE(view->image()) << url;
    }
    core::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(RemoteImageViewTest, FailedOrUndecodableRepliesLeaveTheViewEmpty) {
    server.reply("/text", ScriptedReply(200, "not an image"));
    for (std::string path : {"/missing.png", "/text"}) {
        view->loadImageFromURL(server.baseUrl() + path);
    }
    // Only the latest load reports.
    ASSERT_TRUE(waitForResult(1));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(view->image());
}

TEST_F(RemoteImageViewTest, ALaterLoadWinsOverASlowerEarlierOne) {
    server.reply(
        "/slow.png",
        ScriptedReply(200, testimages::solidPng(10, 10, {255, 0, 0, 255}), "image/png").withDelay(0.5));
    view->loadImageFromURL(server.baseUrl() + "/slow.png");
    view->loadImageFromURL(server.baseUrl() + "/icon.png");
    ASSERT_TRUE(waitForResult(1));
    ASSERT_TRUE(server.waitForRequests(2, 5));
    core::RunLoop::main().runUntil([] { return false; }, 1.0); // let the slow reply land too
    EXPECT_EQ(results.size(), 1u);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 114);
}

} // namespace
