/*
 * Opens the recommend wall through the SDK facade once the start-up fetches have filled the cache,
 * and checks its rows against the server's list. The facade adds nothing until the wall class is
 * registered. After that, each call adds one more wall view to the root view.
 */
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKCustemRecommendWallContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/wall/WallFixture.h"

using nlohmann::json;
using standins::SdkServerStandIn;
using Wall = TolvekSDKNativeRecommendWallView;
using Tile = TolvekSDKCustemRecommendWallContentView;

class WallOpenTest : public WallFixture {
  protected:
    // Collects the label text of each tile in a row, in subview order, skipping anything that is
    // not a tile.
    std::vector<std::string> tileNames(const std::shared_ptr<ui::View>& row) {
        std::vector<std::string> names;
        for (const auto& v : row->subviews())
            if (auto tile = std::dynamic_pointer_cast<Tile>(v))
                for (const auto& part : tile->subviews())
                    if (auto label = std::dynamic_pointer_cast<ui::Label>(part))
                        names.push_back(label->text());
        return names;
    }
};

TEST_F(WallOpenTest, TheFacadeOpensTheRegisteredWallWithTheStandInsApps) {
    json list = images_.sampleRecommends();
    server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", 0}});
    server_.succeed(SdkServerStandIn::kRecommends, list);
    auto root = std::make_shared<ui::ViewController>();
    window_->setRootViewController(root);
    auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto sdk = TolvekSDK::defaultSDK();
    // Waits for both the notification and the cache's closing line, so the wall is opened over a
    // built cache.
    ASSERT_TRUE(pump([&] { return !fetched->empty() && resultLines() == 1; }, 20));
    ASSERT_FALSE(sdk->getReviewStatus());

    // Without the module the facade adds nothing.
    size_t before = root->view()->subviews().size();
    sdk->openNativeReconmendWall();
    EXPECT_EQ(root->view()->subviews().size(), before);

    // Registering the wall class is what lets the facade's open call build a wall.
    Wall::registerClass();
    sdk->openNativeReconmendWall();
    ASSERT_EQ(root->view()->subviews().size(), before + 1);
    auto wall = std::dynamic_pointer_cast<Wall>(root->view()->subviews().back());
    ASSERT_TRUE(wall);
    auto good = wall->viewWithTag(Wall::kGoodRowTag), hot = wall->viewWithTag(Wall::kHotRowTag);
    ASSERT_TRUE(pump([&] { return tileNames(good).size() == 4 && tileNames(hot).size() == 4; }));
    std::vector<std::string> featured, popular;
    // The expected row order is the list's own order, filtered by category 1 or 2.
    for (const auto& item : list) {
        if (item["category"] == 1) featured.push_back(item["showName"]);
        if (item["category"] == 2) popular.push_back(item["showName"]);
    }
    EXPECT_EQ(tileNames(good), featured);
    EXPECT_EQ(tileNames(hot), popular);
    EXPECT_EQ(wall->viewWithTag(Wall::kBannerTag)->subviews().size(), 2u);

    auto shot = testsupport::screenshotFolder(home_.path()) / "recommend_wall_portrait.png";
    EXPECT_TRUE(render::Renderer::screenshotToPng(shot));
    // A second open makes a second wall.
    sdk->openNativeReconmendWall();
    EXPECT_EQ(root->view()->subviews().size(), before + 2);
}
