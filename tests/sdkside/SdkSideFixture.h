/*
 * Test fixture for the SDK side that adds startSDK, openedURLs and screenshot helpers to the
 * members set up in SetUp. Starting the SDK begins recording the fetched-all-data notification,
 * and TearDown then waits for it, so start-up fetches end inside the test.
 */
#pragma once
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/com_corvantis_veltrumTools.h"
#include "platform/core/UrlOpener.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TouchDriver.h"
#include "tests/sdk/SdkFixture.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/UiTest.h"
#include "tools/servers/RecommendServerStandIn.h"
#include <filesystem>

// The SDK fixture with the bundle's picture scales, the tools module
// registered, the legacy recommend server installed and a touch driver.
class SdkSideFixture : public SdkFixture {
  protected:
    // The base setup comes first; the URL opener's requests are cleared so each test sees only its
    // own.
    void SetUp() override {
        SdkFixture::SetUp();
        addPictureScales();
        recommend_.install();
        com_corvantis_veltrumTools::registerClass();
        core::UrlOpener::shared().clearRequests();
    }
    void TearDown() override {
        // The start-up fetches end before the test does.
        if (fetched_) {
            // Waits for the fetched-all-data notification, with the pump's limit of 20.
            EXPECT_TRUE(pump([&] { return !fetched_->empty(); }, 20));
        }
        SdkFixture::TearDown();
    }

    std::shared_ptr<TolvekSDK> startSDK() {
        // Recording starts on the first call only; later calls reuse the same list.
        if (!fetched_) fetched_ = recordNotifications(TolvekSDKFetchedAllDataNotification);
        return TolvekSDK::defaultSDK();
    }
    std::vector<std::string> openedURLs() const {
        std::vector<std::string> urls;
        for (const auto& request : core::UrlOpener::shared().requests())
            urls.push_back(request.url);
        return urls;
    }
    void screenshot(const std::string& name) {
        auto shot = testsupport::screenshotFolder(home_.path()) / name;
        EXPECT_TRUE(render::Renderer::screenshotToPng(shot)) << shot;
    }

    standins::RecommendServerStandIn recommend_;
    ui::TouchDriver driver_;
    std::shared_ptr<std::vector<std::string>> fetched_;
};
