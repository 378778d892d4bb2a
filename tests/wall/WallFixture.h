#pragma once
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "tests/sdk/SdkFixture.h"
#include "tools/servers/ImageHostStandIn.h"
#include <cstdlib>
#include <filesystem>

// The SDK fixture with the bundle's picture scales, the picture host and
// helpers for the wall cache.
class WallFixture : public SdkFixture {
  protected:
    void SetUp() override {
        SdkFixture::SetUp();
        addPictureScales();
    }

    size_t resultLines() {
        size_t n = 0;
        for (const auto& line : log())
            n += line.starts_with("test result -- ");
        return n;
    }
    // Builds the cache from `list` with a server centre of its own (as one
    // start of the app would) and waits for the build's closing log line.
    std::shared_ptr<TolvekSDKServerCenter> buildCache(const nlohmann::json& list) {
        auto center = std::make_shared<TolvekSDKServerCenter>();
        center->setRecommendWallData(list);
        size_t before = resultLines();
        TolvekSDKRecommendWallCache::build(*center);
        EXPECT_TRUE(pump([&] { return resultLines() > before; }, 20));
        return center;
    }
    static std::string localPath(const std::string& url) {
        return TolvekSDKRecommendWallCache::localPath(url).string();
    }

    standins::ImageHostStandIn images_;
};
