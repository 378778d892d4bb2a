#include "TolvekSDK/TolvekSDKCustomAdImage.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/ui/GifImage.h"
#include "platform/ui/Image.h"
#include "tests/hostile/HostileInput.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/TempHome.h"
#include "tools/servers/LoopbackServer.h"

#include <gtest/gtest.h>

namespace {

// The size is read from the header before decoding; past 4096 pixels on a
// side nothing is decoded, however small the file.
TEST(Pictures, AreRefusedBeyond4096PixelsOnASide) {
    const testimages::Px red{255, 0, 0, 255};
    struct Case {
        std::string name, bytes;
        bool decoded;
    } cases[] = {
        {"4096 x 1", testimages::solidPng(4096, 1, red), true},
        {"1 x 4096", testimages::solidPng(1, 4096, red), true},
        {"4097 x 1", testimages::solidPng(4097, 1, red), false},
        {"1 x 4097", testimages::solidPng(1, 4097, red), false},
        {"GIF 4097 x 1", testimages::gif(4097, 1, {std::vector<uint8_t>(4097, 0)}, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = ui::Image::imageWithData(c.bytes);
        EXPECT_EQ(image != nullptr, c.decoded);
        if (image) {
            EXPECT_EQ(image->pixelWidth() * image->pixelHeight(), 4096);
        }
    }
    EXPECT_EQ(ui::GifImage::withData(testimages::gif(4097, 1, {std::vector<uint8_t>(4097, 0)}, 10)), nullptr);
}

// Each frame within the side cap, but together far past the budget for a
// GIF's frames: refused before any frame is decoded.
TEST(Pictures, AGifWhoseFramesTogetherAreTooLargeIsRefused) {
    std::string bomb = hostile::emptyFramesGif(4096, 40);
    ASSERT_LT(bomb.size(), 2048u);
    EXPECT_EQ(ui::GifImage::withData(bomb), nullptr);

    auto small = ui::GifImage::withData(hostile::emptyFramesGif(1024, 3));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->frameCount(), 3u);
    EXPECT_DOUBLE_EQ(small->delayAt(2), 0.1);
}

// A picture bomb from a server: a few kilobytes that would be 256 MB of
// pixels. It is neither decoded nor kept in the cache.
TEST(Pictures, ACustomAdPictureBombIsNotDecodedNorCached) {
    testsupport::TempHome home;
    std::string bomb = hostile::blackPng(8192, 8192);
    ASSERT_LT(bomb.size(), 64u * 1024);
    standins::LoopbackServer server;
    server.reply("/ad.png", standins::ScriptedReply(200, bomb, "image/png"));
    auto folder = core::Paths::library() / "TolvekSDK_AD_IMG";
    ASSERT_TRUE(core::Files::createFolder(folder));

    EXPECT_EQ(TolvekSDKCustomAdImage::obtain(server.baseUrl() + "/ad.png"), nullptr);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(core::Files::list(folder).empty());
}

// A custom-ad picture at the side cap is kept as sent, but decoded only
// as large as the screen it covers needs, from the download and from the
// cache alike.
TEST(Pictures, ACustomAdPictureAtTheCapIsDecodedForTheScreen) {
    testsupport::TempHome home;
    standins::LoopbackServer server;
    std::string big = hostile::blackPng(4096, 4096);
    server.reply("/ad.png", standins::ScriptedReply(200, big, "image/png"));
    ASSERT_TRUE(core::Files::createFolder(core::Paths::library() / "TolvekSDK_AD_IMG"));
    for (const char* from : {"the download", "the cache"}) {
        SCOPED_TRACE(from);
        auto picture = TolvekSDKCustomAdImage::obtain(server.baseUrl() + "/ad.png", {320, 568}, 2);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), 1136);
        EXPECT_EQ(picture->pixelHeight(), 1136);
        EXPECT_EQ(picture->size(), (ui::Size{4096, 4096}));
    }
    EXPECT_EQ(server.requestCount(), 1u);
}

} // namespace
