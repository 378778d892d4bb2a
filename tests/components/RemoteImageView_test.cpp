#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/components/RemoteImageView.h"
#include "tests/hostile/HostileInput.h"
#include "tests/render/ImageBytes.h"
#include "tools/servers/LoopbackServer.h"

#include <gtest/gtest.h>

using standins::LoopbackServer;
using standins::ScriptedReply;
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
        return core::RunLoop::main().runUntil([&] { return results.size() >= count; }, 30);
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
    // Whatever was started has ended.
    ASSERT_TRUE(core::RunLoop::main().settle(60));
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
    ASSERT_TRUE(server.waitForRequests(2, 30));
    ASSERT_TRUE(core::RunLoop::main().settle(60)); // the slow reply lands too
    EXPECT_EQ(results.size(), 1u);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 114);
}

// A picture far larger than its view is decoded for the view (pixels for
// its points at the screen's scale), and the cache keeps pictures up to a
// budget of pixel bytes, not a count: four 16 MB pictures leave two.
TEST_F(RemoteImageViewTest, PicturesAreDecodedForTheirViewAndTheCacheCountsBytes) {
    const std::string big = hostile::blackPng(4096, 4096);
    server.reply("/big.png", ScriptedReply(200, big, "image/png"));
    view->loadImageFromURL(server.baseUrl() + "/big.png");
    ASSERT_TRUE(waitForResult(1));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 114);
    EXPECT_EQ(view->image()->size(), (ui::Size{4096, 4096}));

    RemoteImageView::clearCache();
    std::vector<std::shared_ptr<RemoteImageView>> large;
    for (int i = 0; i < 4; ++i) {
        std::string path = "/large" + std::to_string(i) + ".png";
        server.reply(path, ScriptedReply(200, big, "image/png"));
        large.push_back(ui::View::make<RemoteImageView>({0, 0, 1024, 1024}));
        large.back()->setCompletion([this](bool ok) { results.push_back(ok); });
        large.back()->loadImageFromURL(server.baseUrl() + path);
        ASSERT_TRUE(waitForResult(2 + size_t(i)));
        EXPECT_EQ(large.back()->image()->pixelWidth(), 2048);
        EXPECT_LE(RemoteImageView::cachedBytes(), RemoteImageView::kCacheBytes);
    }
    EXPECT_EQ(RemoteImageView::cachedBytes(), 2 * size_t(2048 * 2048 * 4));
}

// Pictures of unequal sizes: four of 8 MB fill the budget, and a 16 MB one
// then evicts as many of the oldest as it takes to fit, not one.
TEST_F(RemoteImageViewTest, ALargerPictureEvictsAsManyOfTheOldestAsItTakes) {
    server.reply("/wide.png", ScriptedReply(200, hostile::blackPng(4096, 2048), "image/png"));
    server.reply("/big.png", ScriptedReply(200, hostile::blackPng(4096, 4096), "image/png"));
    const size_t eight = size_t(2048) * 1024 * 4;
    std::vector<std::shared_ptr<RemoteImageView>> views;
    auto load = [&](const std::string& url, ui::Size size) {
        views.push_back(ui::View::make<RemoteImageView>({0, 0, size.width, size.height}));
        views.back()->setCompletion([this](bool ok) { results.push_back(ok); });
        views.back()->loadImageFromURL(url);
        ASSERT_TRUE(waitForResult(views.size()));
        ASSERT_TRUE(views.back()->image());
        EXPECT_LE(RemoteImageView::cachedBytes(), RemoteImageView::kCacheBytes);
    };
    // The same address drawn at different sizes is cached once per size.
    for (int i = 0; i < 4; ++i)
        load(server.baseUrl() + "/wide.png?" + std::to_string(i), {1024, 512});
    EXPECT_EQ(RemoteImageView::cachedBytes(), 4 * eight);
    load(server.baseUrl() + "/big.png", {1024, 1024});
    EXPECT_EQ(views.back()->image()->byteCount(), 2 * eight);
    EXPECT_EQ(RemoteImageView::cachedBytes(), 4 * eight);

    // The two oldest went; the two newest of 8 MB stayed.
    size_t requests = server.requestCount();
    load(server.baseUrl() + "/wide.png?3", {1024, 512});
    EXPECT_EQ(server.requestCount(), requests);
    load(server.baseUrl() + "/wide.png?0", {1024, 512});
    EXPECT_EQ(server.requestCount(), requests + 1);
}

} // namespace
