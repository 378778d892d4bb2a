#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKCustemRecommendWallContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/tolvekSDKCustomRecommendWallTopViewContentView.h"
#include "platform/core/Files.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PictureFormats.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/wall/WallFixture.h"

using nlohmann::json;
using standins::ImageHostStandIn;
using standins::SdkServerStandIn;
using testsupport::PictureColour;
using testsupport::PictureFormat;
using testsupport::PictureFormats;
using Wall = TolvekSDKNativeRecommendWallView;
using Tile = TolvekSDKCustemRecommendWallContentView;
using Page = tolvekSDKCustomRecommendWallTopViewContentView;

namespace {

std::shared_ptr<ui::Image> pictureOf(const std::shared_ptr<ui::View>& view) {
    for (const auto& part : view->subviews())
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(part)) return image->image();
    return nullptr;
}

class WallBudgetTest : public WallFixture {};

// A hostile SDK server lists 60 entries, each a different address of a
// 4096 x 4096 picture. The start-up checks each without its full-size
// pixels, and the wall shows each at the size it is drawn: memory stays
// within budget all the way, and no picture is held larger than drawn.
TEST_F(WallBudgetTest, SixtyPicturesAtTheSideCapStayWithinTheMemoryBudget) {
    const std::string big = ImageHostStandIn::png(4096, 4096, {90, 140, 220}, "BIG");
    json list = images_.recommendsOfOnePicture(60, big);
    server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", 0}});
    server_.succeed(SdkServerStandIn::kRecommends, list);
    auto root = std::make_shared<ui::ViewController>();
    window_->setRootViewController(root);
    Wall::registerClass();

    testsupport::resetPeakMemory();
    double before = testsupport::residentMegabytes();
    auto sdk = TolvekSDK::defaultSDK();
    ASSERT_TRUE(pump([&] { return resultLines() == 1; }, 100));
    EXPECT_EQ(images_.server().requestCount(), 62u);

    sdk->openNativeReconmendWall();
    auto wall = std::dynamic_pointer_cast<Wall>(root->view()->subviews().back());
    ASSERT_TRUE(wall);
    auto rows = {wall->viewWithTag(Wall::kGoodRowTag), wall->viewWithTag(Wall::kHotRowTag)};
    auto pages = wall->viewWithTag(Wall::kBannerTag)->subviews();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_TRUE(pump(
        [&] {
            size_t tiles = 0;
            for (const auto& row : rows)
                tiles += row->subviews().size();
            return tiles == 58 && pictureOf(pages[0]) && pictureOf(pages[1]);
        },
        100));
    double grown = testsupport::peakMegabytes() - before;
    EXPECT_LT(grown, 200) << "peak " << testsupport::peakMegabytes() << " MB";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(testsupport::peakMegabytes(), 300);
#endif

    // A portrait tile on a 320-point screen at scale 2: one pixel per design
    // unit, the icon fitted into the row; a banner page 440 x 160.
    for (const auto& row : rows) {
        for (const auto& tile : row->subviews()) {
            auto icon = pictureOf(tile);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->pixelWidth(), 158 - Tile::kNameRoom);
            EXPECT_EQ(icon->size(), (ui::Size{4096, 4096}));
            EXPECT_EQ(tile->subviews()[0]->bounds().size, (ui::Size{138, 138}));
        }
    }
    for (const auto& page : pages)
        EXPECT_LE(pictureOf(page)->pixelWidth() * pictureOf(page)->pixelHeight(), 440 * 440);
    EXPECT_TRUE(render::Renderer::screenshotToPng(testsupport::screenshotFolder(home_.path()) /
                                                  "recommend_wall_large_pictures.png"));
}

// ThreadSanitizer shadows every byte touched: resident memory there tells
// nothing of the code.
#if defined(__SANITIZE_THREAD__)
constexpr bool kMemoryTells = false;
#else
constexpr bool kMemoryTells = true;
#endif

// Every kind of file a picture host may send, each 4096 x 4096 (64 MB of
// pixels): the start-up keeps each after its check, and a tile draws each
// at its size, in the right colours, each step holding a small part of the
// picture's pixels. A progressive JPEG is read through its coefficients
// (2 bytes for each of its 4:2:0 samples: 48 MB), one such read at a time;
// the checks also hold the downloads.
TEST_F(WallBudgetTest, EveryFormatIsCheckedAndDrawnAtItsTileSizeWithinBudget) {
    constexpr int kSide = 4096;
    struct Case {
        PictureFormat format;
        double mostMB;
        std::string url;
    };
    std::vector<Case> cases;
    json list = json::array();
    for (PictureFormat format : PictureFormats::all()) {
        std::string name = PictureFormats::name(format);
        double most = format == PictureFormat::ProgressiveJpeg ? 60 : 24;
        cases.push_back(
            {format, most, images_.serve("/" + name, PictureFormats::quarters(format, kSide, kSide))});
        list.push_back({{"showName", name}, {"icon", cases.back().url}, {"category", 1}});
    }

    testsupport::resetPeakMemory();
    double before = testsupport::residentMegabytes();
    json good = buildCache(list)->recommendWallCache()["goodItems"];
    if (kMemoryTells) {
        EXPECT_LT(testsupport::peakMegabytes() - before, 100) << "checks";
    }
    ASSERT_EQ(good.size(), cases.size());

    const Tile::IconDrawing portrait{158, false, 1};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(PictureFormats::name(c.format));
        EXPECT_TRUE(core::Files::exists(localPath(c.url)));
        testsupport::resetPeakMemory();
        before = testsupport::residentMegabytes();
        auto icon = Tile::readConfig(good[i], portrait).icon;
        if (kMemoryTells) {
            EXPECT_LT(testsupport::peakMegabytes() - before, c.mostMB) << "drawing";
        }
        ASSERT_TRUE(icon);
        const int side = 158 - Tile::kNameRoom;
        ASSERT_EQ(icon->pixelWidth(), side);
        EXPECT_EQ(icon->size(), (ui::Size{kSide, kSide}));
        double tolerance = PictureFormats::isJpeg(c.format) ? 0.05 : 0.01;
        for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
            PictureColour want = PictureFormats::stored(
                c.format, PictureFormats::quarters(x * kSide / 4, y * kSide / 4, kSide, kSide));
            ui::Color got = icon->pixelAt(x * side / 4, y * side / 4);
            SCOPED_TRACE(testing::Message() << "quarter " << x << "," << y);
            EXPECT_TRUE(PictureFormats::drawnAs(got, want, tolerance));
        }
    }
}

} // namespace
