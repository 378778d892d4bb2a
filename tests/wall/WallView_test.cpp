/*
 * Builds the recommend wall view directly over a hand-made cache and checks its layout, pictures,
 * banner timer and taps. WallViewTest's SetUp lets the default centre finish its own start-up
 * first. Each open() then sets the centre's cache, sizes the root view and adds a new wall, which
 * reads both when it joins its superview. Pictures are PNG files written straight into the cache
 * folder. Tiles and banner pictures arrive later, so tests pump until they are there. Timing uses
 * the main run loop's advance(), and taps go through a TouchDriver whose link openings the shared
 * UrlOpener records.
 */
#include "TolvekSDK/TolvekSDKCustemRecommendWallContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKOrderedArrivals.h"
#include "TolvekSDK/tolvekSDKCustomRecommendWallTopViewContentView.h"
#include "platform/core/Timer.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/ViewController.h"
#include "tests/support/UiTest.h"
#include "tests/wall/WallFixture.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;
using standins::ImageHostStandIn;
using Wall = TolvekSDKNativeRecommendWallView;
using Tile = TolvekSDKCustemRecommendWallContentView;
using Page = tolvekSDKCustomRecommendWallTopViewContentView;
namespace fs = std::filesystem;

namespace {

// Compares each coordinate within 1e-6, because frames come from scaled, fractional arithmetic
// such as 113 / 5 * 3.
void expectRect(const ui::Rect& actual, const ui::Rect& expected, const std::string& what) {
    constexpr double eps = 1e-6;
    EXPECT_NEAR(actual.x(), expected.x(), eps) << what;
    EXPECT_NEAR(actual.y(), expected.y(), eps) << what;
    EXPECT_NEAR(actual.width(), expected.width(), eps) << what;
    EXPECT_NEAR(actual.height(), expected.height(), eps) << what;
}

// Direct children only, in subview order, keeping those of type T.
template <class T> std::vector<std::shared_ptr<T>> subviewsOf(const std::shared_ptr<ui::View>& view) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : view->subviews())
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    return out;
}

} // namespace

class WallViewTest : public WallFixture {
  protected:
    void SetUp() override {
        WallFixture::SetUp();
        // The centre's start-up ends (with no list) before the test sets the cache itself.
        auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
        center_ = TolvekSDKServerCenter::defaultCenter();
        ASSERT_TRUE(pump([&] { return !fetched->empty(); }, 20));
        root_ = std::make_shared<ui::ViewController>();
        window_->setRootViewController(root_);
        // picture() writes files straight into this folder.
        fs::create_directories(TolvekSDKRecommendWallCache::cacheFolder());
        // Each test counts only the links opened during its own run.
        core::UrlOpener::shared().clearRequests();
    }

    // A picture file in the cache folder.
    std::string picture(const std::string& name, int w, int h, ImageHostStandIn::Rgb color = {90, 140, 220}) {
        fs::path path = TolvekSDKRecommendWallCache::cacheFolder() / name;
        EXPECT_TRUE(core::Files::writeAtomic(path, ImageHostStandIn::png(w, h, color)));
        return path.string();
    }
    // Each banner's landscape picture is 664 x 185 and its portrait one 440 x 160, the banner
    // sizes of the two layouts tested below.
    json banners(int count) {
        json list = json::array();
        for (int i = 0; i < count; ++i) {
            std::string n = std::to_string(i);
            list.push_back({{"showName", "B" + n},
                            {"jumpUrl", "https://apps.example/b" + n},
                            {"horizontalImage", picture("h" + n, 664, 185)},
                            {"verticalImage", picture("v" + n, 440, 160)}});
        }
        return list;
    }
    // Each tile gets a 100 x 100 icon and its own link.
    json tiles(const std::string& prefix, int count) {
        json list = json::array();
        for (int i = 0; i < count; ++i) {
            std::string n = prefix + std::to_string(i);
            list.push_back(
                {{"showName", n}, {"icon", picture(n, 100, 100)}, {"jumpUrl", "https://apps.example/" + n}});
        }
        return list;
    }
    // The cache and the superview frame are both set before the wall is added, because the wall
    // takes its contents, orientation and scale from them at that moment.
    std::shared_ptr<Wall> open(const json& cache, ui::Size superview = {320, 480}) {
        center_->setRecommendWallCache(cache);
        root_->view()->setFrame({0, 0, superview.width, superview.height});
        auto wall = std::make_shared<Wall>();
        root_->view()->addSubview(wall);
        return wall;
    }
    std::shared_ptr<ui::ScrollView> view(const std::shared_ptr<Wall>& wall, int tag) {
        return std::dynamic_pointer_cast<ui::ScrollView>(wall->viewWithTag(tag));
    }
    std::shared_ptr<ui::PageControl> indicator(const std::shared_ptr<Wall>& wall) {
        return std::dynamic_pointer_cast<ui::PageControl>(wall->viewWithTag(Wall::kIndicatorTag));
    }
    std::vector<std::shared_ptr<Tile>> tilesIn(const std::shared_ptr<Wall>& wall, int tag) {
        return subviewsOf<Tile>(view(wall, tag));
    }
    bool waitForTiles(const std::shared_ptr<Wall>& wall, size_t good, size_t hot) {
        return pump([&] {
            return tilesIn(wall, Wall::kGoodRowTag).size() == good &&
                   tilesIn(wall, Wall::kHotRowTag).size() == hot;
        });
    }
    // Banner pictures are decoded off the main queue and arrive later.
    bool waitForPictures(const std::vector<std::shared_ptr<Page>>& pages) {
        return pump([&] {
            for (const auto& page : pages)
                if (!subviewsOf<ui::ImageView>(page)[0]->image()) return false;
            return true;
        });
    }
    // Moves the main run loop's clock, firing due timers and running due animation steps.
    void advance(double seconds) { core::RunLoop::main().advance(seconds); }
    double offset(const std::shared_ptr<Wall>& wall) {
        return view(wall, Wall::kBannerTag)->contentOffset().x;
    }

    std::shared_ptr<TolvekSDKServerCenter> center_;
    std::shared_ptr<ui::ViewController> root_;
    ui::TouchDriver driver_;
};

// The scale is the superview's shorter side over 640: 768 gives 1.2, 320 gives 0.5 and 500 gives
// 0.78125. A square superview is not landscape. The wall is centred in the superview and scaled by
// that ratio, and its bounds match the frame image's.
TEST_F(WallViewTest, OrientationAndScaleFollowTheSuperviewAtBuildTime) {
    struct Case {
        ui::Size superview;
        bool landscape;
        double scale;
    };
    for (const Case& c :
         {Case{{1024, 768}, true, 1.2}, Case{{320, 480}, false, 0.5}, Case{{500, 500}, false, 500.0 / 640}}) {
        auto wall = open(json::object(), c.superview);
        EXPECT_EQ(wall->isLandScape, c.landscape) << c.superview.width;
        EXPECT_DOUBLE_EQ(wall->scaleRatio, c.scale) << c.superview.width;
        EXPECT_EQ(wall->nativeRect, (ui::Rect{0, 0, c.superview.width, c.superview.height}));
        EXPECT_EQ(wall->center(), (ui::Point{c.superview.width / 2, c.superview.height / 2}));
        EXPECT_EQ(wall->transform(), ui::AffineTransform::scale(c.scale, c.scale));
        EXPECT_EQ(wall->bounds(), wall->bgFrame.lock()->bounds());
        wall->closeSelf();
    }
    // A later size change neither rebuilds nor moves the wall.
    auto wall = open(json::object(), {320, 480});
    // After the root view grows to 1024 x 768, the wall keeps its parts and stays centred at the
    // old (160, 240).
    size_t parts = wall->subviews().size();
    root_->view()->setFrame({0, 0, 1024, 768});
    EXPECT_EQ(wall->subviews().size(), parts);
    EXPECT_EQ(wall->center(), (ui::Point{160, 240}));
}

// The frame image is 500 x 760, its picture's size. It holds the pager, indicator, first strip,
// both rows, both lines and the close button, 8 views. The second strip sits on the wall itself,
// above the frame image.
TEST_F(WallViewTest, PortraitLayoutColoursAndStacking) {
    auto wall =
        open({{"bannerItems", banners(2)}, {"goodItems", tiles("g", 2)}, {"hotItems", tiles("h", 1)}});
    auto frame = wall->bgFrame.lock();
    ASSERT_TRUE(frame);
    expectRect(frame->frame(), {0, 0, 500, 760}, "frame image (its picture's size)");
    EXPECT_TRUE(frame->isUserInteractionEnabled());

    // Stacking inside the frame image, then the second strip above it on the wall.
    auto inFrame = frame->subviews();
    ASSERT_EQ(inFrame.size(), 8u);
    ASSERT_EQ(wall->subviews().size(), 2u);
    auto pager = std::dynamic_pointer_cast<ui::ScrollView>(inFrame[0]);
    auto strip1 = inFrame[2], row1 = inFrame[3], line1 = inFrame[4], row2 = inFrame[5], line2 = inFrame[6];
    auto close = std::dynamic_pointer_cast<ui::ImageView>(inFrame[7]);
    auto strip2 = wall->subviews()[1];
    ASSERT_TRUE(pager && close);
    EXPECT_EQ(pager->tag(), Wall::kBannerTag);
    EXPECT_EQ(inFrame[1], indicator(wall));
    EXPECT_EQ(row1->tag(), Wall::kGoodRowTag);
    EXPECT_EQ(row2->tag(), Wall::kHotRowTag);

    struct Part {
        const char* name;
        std::shared_ptr<ui::View> view;
        ui::Rect frame;
    };
    for (const Part& p :
         {Part{"banner", pager, {30, 140, 440, 160}}, Part{"indicator", inFrame[1], {30, 290, 440, 10}},
          Part{"first strip", strip1, {30, 310, 440, 42}}, Part{"first row", row1, {30, 352, 440, 158}},
          Part{"first line", line1, {30, 510, 440, 2}}, Part{"second strip", strip2, {30, 528, 440, 42}},
          Part{"second row", row2, {30, 570, 440, 158}}, Part{"second line", line2, {30, 728, 440, 2}},
          Part{"close", close, {439, 5, 56, 56}}})
        expectRect(p.view->frame(), p.frame, p.name);

    EXPECT_EQ(pager->backgroundColor(), ui::Color::gray());
    EXPECT_EQ(pager->layer().cornerRadius, 10);
    EXPECT_EQ(pager->layer().borderWidth, 2);
    EXPECT_EQ(pager->layer().borderColor, ui::Color::white(200.0 / 255, 0.5));
    EXPECT_TRUE(pager->clipsToBounds() && pager->isPagingEnabled());
    EXPECT_FALSE(pager->bounces());
    EXPECT_EQ(strip1->backgroundColor(), ui::Color::rgb255(229, 210, 255));
    EXPECT_EQ(strip2->backgroundColor(), ui::Color::rgb255(210, 225, 255));
    EXPECT_EQ(row1->backgroundColor(), ui::Color::white());
    EXPECT_EQ(line1->backgroundColor(), ui::Color::rgb255(236, 220, 177));
    EXPECT_EQ(line2->backgroundColor(), ui::Color::rgb255(236, 220, 177));
    EXPECT_FALSE(std::static_pointer_cast<ui::ScrollView>(row2)->bounces());

    // Badge and title in each strip.
    struct Title {
        std::shared_ptr<ui::View> strip;
        const char* text;
        ui::Color color;
    };
    // Each badge is 42 x 42 at x 10, and the title starts 10 points after it at 62, in a 25-point
    // system font.
    for (const Title& t : {Title{strip1, "精品推荐", ui::Color::rgb255(118, 51, 208)},
                           Title{strip2, "热门排行", ui::Color::rgb255(51, 118, 208)}}) {
        auto badge = subviewsOf<ui::ImageView>(t.strip);
        auto label = subviewsOf<ui::Label>(t.strip);
        ASSERT_EQ(badge.size(), 1u);
        ASSERT_EQ(label.size(), 1u);
        expectRect(badge[0]->frame(), {10, 0, 42, 42}, "badge");
        expectRect(label[0]->frame(), {62, 0, 100, 42}, t.text);
        EXPECT_EQ(label[0]->text(), t.text);
        EXPECT_EQ(label[0]->font(), ui::Font::system(25));
        EXPECT_EQ(label[0]->textColor(), t.color);
        EXPECT_EQ(label[0]->textAlignment(), ui::TextAlignment::Center);
    }

    // Banner pages side by side, each one banner in size, showing the portrait pictures.
    auto pages = subviewsOf<Page>(pager);
    ASSERT_EQ(pages.size(), 2u);
    // Two 440-wide pages give 880; height 0 leaves only horizontal scrolling.
    EXPECT_EQ(pager->contentSize(), (ui::Size{880, 0}));
    ASSERT_TRUE(waitForPictures(pages));
    for (size_t i = 0; i < pages.size(); ++i) {
        expectRect(pages[i]->frame(), {440.0 * i, 0, 440, 160}, "page");
        auto image = subviewsOf<ui::ImageView>(pages[i]);
        ASSERT_EQ(image.size(), 1u);
        EXPECT_EQ(image[0]->image()->size(), (ui::Size{440, 160}));
    }
    EXPECT_EQ(indicator(wall)->numberOfPages(), 2);
    // bannerJump holds the last banner's link after building.
    EXPECT_EQ(wall->bannerJump, "https://apps.example/b1");
}

TEST_F(WallViewTest, LandscapeLayout) {
    auto wall = open({{"bannerItems", banners(2)}}, {1024, 768});
    auto frame = wall->bgFrame.lock();
    expectRect(frame->frame(), {0, 0, 720, 480}, "frame image");
    auto inFrame = frame->subviews();
    ASSERT_EQ(inFrame.size(), 8u);
    auto strip2 = wall->subviews()[1];
    struct Part {
        const char* name;
        std::shared_ptr<ui::View> view;
        ui::Rect frame;
    };
    for (const Part& p :
         {Part{"banner", inFrame[0], {28, 110, 664, 185}}, Part{"indicator", inFrame[1], {28, 285, 664, 10}},
          Part{"first strip", inFrame[2], {26, 311, 325, 32}},
          Part{"first row", inFrame[3], {26, 343, 325, 113}},
          Part{"first line", inFrame[4], {26, 456, 325, 2}},
          Part{"second strip", strip2, {369, 311, 325, 32}},
          Part{"second row", inFrame[5], {369, 343, 325, 113}},
          Part{"second line", inFrame[6], {369, 456, 325, 2}}, Part{"close", inFrame[7], {659, 5, 56, 56}}})
        expectRect(p.view->frame(), p.frame, p.name);
    auto badge = subviewsOf<ui::ImageView>(strip2);
    auto title = subviewsOf<ui::Label>(strip2);
    // The landscape badge is 32 square, and the title starts at 52 in a 20-point font.
    expectRect(badge[0]->frame(), {10, 0, 32, 32}, "badge");
    expectRect(title[0]->frame(), {52, 0, 100, 32}, "title");
    EXPECT_EQ(title[0]->font(), ui::Font::system(20));
    // The pages show the landscape pictures.
    auto page = subviewsOf<Page>(std::static_pointer_cast<ui::View>(inFrame[0]))[0];
    ASSERT_TRUE(waitForPictures({page}));
    EXPECT_EQ(subviewsOf<ui::ImageView>(page)[0]->image()->size(), (ui::Size{664, 185}));
}

// Portrait row 158: the icon is 100 and the label 20, a 120 stack centred at y 19. The tile is 100
// + 20 wide. Landscape row 113: side = 113 / 5 * 3 = 67.8 and the tile is 87.8 wide. The label is
// side / 5 = 13.56 high, in a 10.17-point font.
TEST_F(WallViewTest, TileLayoutInBothOrientations) {
    struct Case {
        const char* name;
        ui::Size superview;
        ui::Rect tile, icon, label;
        double font;
    };
    double side = 113.0 / 5 * 3;
    for (const Case& c :
         {Case{"portrait", {320, 480}, {0, 0, 120, 158}, {10, 19, 100, 100}, {10, 119, 100, 20}, 15},
          Case{"landscape",
               {1024, 768},
               {0, 0, side + 20, 113},
               {10, 56.5 - 10 - side / 2, side, side},
               {10, 56.5 - 10 + side / 2 + 10 - side / 10, side, side / 5},
               side / 5 / 4 * 3}}) {
        auto wall = open({{"goodItems", tiles("g", 2)}}, c.superview);
        ASSERT_TRUE(waitForTiles(wall, 2, 0)) << c.name;
        auto row = view(wall, Wall::kGoodRowTag);
        auto first = tilesIn(wall, Wall::kGoodRowTag)[0];
        expectRect(first->frame(), c.tile, c.name);
        expectRect(tilesIn(wall, Wall::kGoodRowTag)[1]->frame(), c.tile.offsetBy(c.tile.width(), 0), c.name);
        EXPECT_EQ(row->contentSize(), (ui::Size{2 * c.tile.width(), 0})) << c.name;
        auto icon = subviewsOf<ui::ImageView>(first)[0];
        auto label = subviewsOf<ui::Label>(first)[0];
        expectRect(icon->frame(), c.icon, c.name);
        expectRect(label->frame(), c.label, c.name);
        EXPECT_NEAR(label->font().size, c.font, 1e-9) << c.name;
        EXPECT_EQ(label->text(), "g0");
        EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
        // Once built, the tile keeps neither its icon nor its showName member set.
        EXPECT_FALSE(first->icon || first->showName);
        wall->closeSelf();
    }
}

// However long a section the cache holds, a wall shows its first hundred.
TEST_F(WallViewTest, ASectionShowsAtMostAHundredEntries) {
    // The 150 entries in each section are cut to the first 100. The last tile is g99, there are
    // 100 pages and dots, and bannerJump is b99's link.
    json good = json::array(), pages = json::array();
    for (int i = 0; i < 150; ++i) {
        good.push_back({{"showName", "g" + std::to_string(i)}});
        pages.push_back({{"jumpUrl", "https://apps.example/b" + std::to_string(i)}});
    }
    auto wall = open({{"bannerItems", pages}, {"goodItems", good}});
    ASSERT_TRUE(waitForTiles(wall, 100, 0));
    settle();
    auto tiles = tilesIn(wall, Wall::kGoodRowTag);
    EXPECT_EQ(tiles.size(), 100u);
    EXPECT_EQ(subviewsOf<ui::Label>(tiles.back())[0]->text(), "g99");
    EXPECT_EQ(subviewsOf<Page>(view(wall, Wall::kBannerTag)).size(), 100u);
    EXPECT_EQ(indicator(wall)->numberOfPages(), 100);
    EXPECT_EQ(wall->bannerJump, "https://apps.example/b99");
}

// Tiles are read concurrently; each waits for those before it, so a row
// keeps the server's order whichever read ends first.
TEST(OrderedArrivals, HandsResultsOnInTheOrderAskedWhateverOrderTheyArrive) {
    // arrive(i, value) returns the run of results now due, in order. In "first last", 1, 2 and 3
    // each return nothing, then 0 returns t0 to t3. A repeated index 2 and the out-of-range 9 add
    // nothing.
    struct Case {
        const char* name;
        std::vector<size_t> arrivals;
    };
    for (const Case& c :
         {Case{"in order", {0, 1, 2, 3}}, Case{"first last", {1, 2, 3, 0}}, Case{"reversed", {3, 2, 1, 0}},
          Case{"pairs", {1, 0, 3, 2}}, Case{"twice and out of range", {2, 2, 9, 1, 0, 3}}}) {
        // Sized for indexes 0 to 3.
        TolvekSDKOrderedArrivals<std::string> arrivals(4);
        std::vector<std::string> handedOn;
        for (size_t i : c.arrivals) {
            for (auto& due : arrivals.arrive(i, "t" + std::to_string(i)))
                handedOn.push_back(due);
        }
        EXPECT_EQ(handedOn, (std::vector<std::string>{"t0", "t1", "t2", "t3"})) << c.name;
    }
    // Nothing is handed on while the first is missing.
    TolvekSDKOrderedArrivals<int> arrivals(3);
    // Later results wait until index 0 arrives, then all three come out together.
    EXPECT_TRUE(arrivals.arrive(2, 2).empty());
    EXPECT_TRUE(arrivals.arrive(1, 1).empty());
    EXPECT_EQ(arrivals.arrive(0, 0), (std::vector<int>{0, 1, 2}));
}

TEST_F(WallViewTest, TilesKeepTheServersOrderAndAnIconThatIsNoPictureLeavesABlank) {
    json good = tiles("g", 4);
    // A named pipe in the cache is no picture: it is refused unread, never waited on.
    fs::path pipe = TolvekSDKRecommendWallCache::cacheFolder() / "pipe";
    // Opening a named pipe for reading would block until a writer appears, so the tile must turn
    // it down without reading.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    good[0]["icon"] = pipe.string();
    auto wall = open({{"goodItems", good}});
    ASSERT_TRUE(waitForTiles(wall, 4, 0));
    std::vector<std::string> names;
    for (const auto& tile : tilesIn(wall, Wall::kGoodRowTag))
        names.push_back(subviewsOf<ui::Label>(tile)[0]->text());
    EXPECT_EQ(names, (std::vector<std::string>{"g0", "g1", "g2", "g3"}));
    // That tile keeps a blank square, and the next follows it.
    double blank = Tile::blankIconSize(158).width + 20;
    EXPECT_EQ(tilesIn(wall, Wall::kGoodRowTag)[0]->frame().width(), blank);
    EXPECT_EQ(tilesIn(wall, Wall::kGoodRowTag)[1]->frame().x(), blank);
}

// A tile whose picture is missing (not fetched yet, failed, or no picture)
// keeps a blank square of 3/5 of the row's height in either orientation,
// with its name under it, and opens its link when tapped.
TEST_F(WallViewTest, ATileWithoutItsPictureShowsABlankSquareAndItsName) {
    // Covers three missing-picture cases: no icon key, a file that is not there, and HTML bytes.
    fs::path cache = TolvekSDKRecommendWallCache::cacheFolder();
    ASSERT_TRUE(core::Files::writeAtomic(cache / "not-a-picture", "<html>"));
    json good = json::array({
        {{"showName", "no icon"}, {"jumpUrl", "https://apps.example/a"}},
        {{"showName", "not fetched"},
         {"icon", (cache / "missing").string()},
         {"jumpUrl", "https://apps.example/b"}},
        {{"showName", "no picture"},
         {"icon", (cache / "not-a-picture").string()},
         {"jumpUrl", "https://apps.example/c"}},
    });
    for (ui::Size superview : {ui::Size{320, 480}, ui::Size{1024, 768}}) {
        SCOPED_TRACE(superview.width);
        core::UrlOpener::shared().clearRequests();
        auto wall = open({{"goodItems", good}}, superview);
        ASSERT_TRUE(waitForTiles(wall, 3, 0));
        double rowHeight = view(wall, Wall::kGoodRowTag)->bounds().height();
        // Portrait: 158 / 5 * 3 = 94.8. Landscape: 113 / 5 * 3 = 67.8.
        double side = rowHeight / 5 * 3;
        for (size_t i = 0; i < 3; ++i) {
            auto tile = tilesIn(wall, Wall::kGoodRowTag)[i];
            auto icon = subviewsOf<ui::ImageView>(tile)[0];
            auto name = subviewsOf<ui::Label>(tile)[0];
            EXPECT_FALSE(icon->image());
            EXPECT_NEAR(icon->bounds().width(), side, 1e-9);
            EXPECT_NEAR(icon->bounds().height(), side, 1e-9);
            // Tiles sit side by side, each blank square plus 20 wide.
            EXPECT_NEAR(tile->frame().x(), i * (side + 20), 1e-9);
            EXPECT_EQ(name->text(), good[i]["showName"]);
            EXPECT_NEAR(name->bounds().width(), side, 1e-9);
            EXPECT_GE(name->frame().minY(), icon->frame().maxY() - 1e-9);
            // The window is a portrait phone: only the portrait wall is on it.
            if (superview.width < superview.height) {
                ASSERT_TRUE(driver_.tap(icon));
            }
        }
        if (superview.width < superview.height) {
            // Each of the three taps opens its tile's link; the third is the tile with HTML bytes.
            ASSERT_EQ(core::UrlOpener::shared().requests().size(), 3u);
            EXPECT_EQ(core::UrlOpener::shared().requests()[2].url, "https://apps.example/c");
        }
        wall->closeSelf();
    }
}

// However many banners, their page dots stay on the banner: past what fits
// at full size, the row of dots is drawn smaller.
TEST_F(WallViewTest, PageDotsStayOnTheBannerForAnyNumberOfBanners) {
    // For each count, the row of dots is taken at its full size, centred in the indicator, and
    // mapped into window coordinates. It must stay inside the banner's horizontal span and above
    // its bottom.
    for (ui::Size superview : {ui::Size{320, 480}, ui::Size{1024, 768}}) {
        for (int count : {2, 27, 28, 60, 100}) {
            SCOPED_TRACE(std::to_string(count) + " banners at " + std::to_string(int(superview.width)));
            json pages = json::array();
            for (int i = 0; i < count; ++i)
                pages.push_back({{"jumpUrl", "https://apps.example/b" + std::to_string(i)}});
            auto wall = open({{"bannerItems", pages}}, superview);
            auto dots = indicator(wall);
            ASSERT_TRUE(dots);
            ASSERT_EQ(dots->numberOfPages(), count);
            // The full-size extent of the dot row for this page count.
            ui::Size row = ui::PageControl::sizeForNumberOfPages(count);
            ui::Rect local = dots->bounds();
            ui::Rect drawn = dots->convertRectTo(
                {local.midX() - row.width / 2, local.midY() - row.height / 2, row.width, row.height},
                window_);
            auto banner = view(wall, Wall::kBannerTag);
            ui::Rect onScreen = banner->convertRectTo(banner->bounds(), window_);
            EXPECT_GE(drawn.minX(), onScreen.minX() - 1e-6);
            EXPECT_LE(drawn.maxX(), onScreen.maxX() + 1e-6);
            EXPECT_LE(drawn.maxY(), onScreen.maxY() + 1e-6);
            // Dots that fit keep their full size.
            double scale = drawn.width() / (row.width * wall->scaleRatio);
            // Dividing by scaleRatio removes the wall's own transform, leaving only the
            // indicator's shrink, which is 1 while the row fits.
            if (row.width <= banner->bounds().width()) {
                EXPECT_NEAR(scale, 1, 1e-9);
            }
            wall->closeSelf();
        }
    }
}

// Both outside.png and the path made with four ".." steps out of the cache folder are left
// undrawn. Only files inside the cache folder are read.
TEST_F(WallViewTest, MissingOrUnusableDataShowsAsEmptyPlaces) {
    std::string outside = (home_.path() / "outside.png").string();
    ASSERT_TRUE(core::Files::writeAtomic(outside, ImageHostStandIn::png(440, 160, {1, 2, 3})));
    std::string escaping =
        (TolvekSDKRecommendWallCache::cacheFolder() / ".." / ".." / ".." / ".." / "outside.png").string();
    struct Case {
        const char* name;
        json cache;
        size_t pages, goodTiles;
        bool indicator;
    };
    // Every item of a banner list makes a page, even a string, while an object instead of a list
    // makes none. Tiles come only from object entries of a list. The indicator and the timer exist
    // only with two or more pages: 1 and 0 pages have neither, 3 pages have both.
    std::vector<Case> cases = {
        {"no cache", nullptr, 0, 0, false},
        {"one banner", {{"bannerItems", banners(1)}}, 1, 0, false},
        {"banners that are no list", {{"bannerItems", {{"a", 1}, {"b", 2}}}}, 0, 0, false},
        {"unusable banners and tiles",
         {{"bannerItems",
           {"not an entry",
            {{"verticalImage", outside}, {"jumpUrl", "https://apps.example/x"}},
            {{"verticalImage", escaping}}}},
          {"goodItems", json::array({"x", 5, {{"showName", "ok"}, {"icon", picture("ok", 50, 50)}}})},
          {"hotItems", {{"showName", "not a list"}}}},
         3,
         1,
         true},
    };
    for (const auto& c : cases) {
        auto wall = open(c.cache);
        auto pager = view(wall, Wall::kBannerTag);
        auto pages = subviewsOf<Page>(pager);
        ASSERT_EQ(pages.size(), c.pages) << c.name;
        EXPECT_EQ(bool(indicator(wall)), c.indicator) << c.name;
        EXPECT_EQ(bool(wall->imageSchedule), c.indicator) << c.name;
        EXPECT_EQ(pager->contentSize().width, 440.0 * c.pages) << c.name;
        if (c.pages == 3) {
            // Full-size pages without a picture: nothing outside the cache folder is read.
            settle();
            for (const auto& page : pages) {
                expectRect(page->bounds(), {0, 0, 440, 160}, c.name);
                EXPECT_FALSE(subviewsOf<ui::ImageView>(page)[0]->image()) << c.name;
            }
        }
        ASSERT_TRUE(waitForTiles(wall, c.goodTiles, 0)) << c.name;
        settle();
        EXPECT_TRUE(tilesIn(wall, Wall::kHotRowTag).empty()) << c.name;
        // The rest of the wall is there all the same.
        EXPECT_TRUE(driver_.viewWithText("精品推荐") && driver_.viewWithText("热门排行")) << c.name;
        // Without an indicator, the frame image holds 7 views instead of 8.
        EXPECT_EQ(wall->bgFrame.lock()->subviews().size(), c.indicator ? 8u : 7u) << c.name;
        wall->closeSelf();
    }
}

TEST_F(WallViewTest, TheBannerTurnsEveryThreeSecondsAndWrapsToTheFirstPage) {
    auto wall = open({{"bannerItems", banners(2)}});
    // The timer repeats every 3 s in the common run-loop modes, so it also fires while a row is
    // being dragged.
    ASSERT_TRUE(wall->imageSchedule);
    EXPECT_EQ(wall->imageSchedule->interval(), 3.0);
    EXPECT_TRUE(wall->imageSchedule->repeats());
    EXPECT_EQ(wall->imageSchedule->modes(), core::RunLoopMode::Common);
    struct Step {
        double advance, offset;
        int page;
    };
    // Each turn is a 0.3-s animated scroll starting at 3, 6, 9 s.
    for (const Step& s : {Step{2.9, 0, 0}, Step{0.45, 440, 1}, Step{2.55, 440, 1}, Step{0.45, 0, 0},
                          Step{2.55, 0, 0}, Step{0.45, 440, 1}}) {
        // Each turn is a 0.3-s scroll starting at 3, 6 and 9 s. At 2.9 s the page is 0, at 3.35 s
        // the offset is 440, at 6.35 s it wraps back to 0, and at 9.35 s it is at 440 again.
        advance(s.advance);
        EXPECT_DOUBLE_EQ(offset(wall), s.offset);
        EXPECT_EQ(indicator(wall)->currentPage(), s.page);
    }
}

TEST_F(WallViewTest, DraggingTheBannerPausesTheTurnsUntilThreeSecondsAfterRelease) {
    auto wall = open({{"bannerItems", banners(2)}});
    advance(1);
    ui::Point start = ui::TouchDriver::centerOf(view(wall, Wall::kBannerTag));
    // Dragging 240 window points left, at the wall's 0.5 scale, carries the banner past half a
    // page (220), so the indicator already shows page 1.
    driver_.touchDown(ui::Point{start.x + 100, start.y});
    driver_.touchMove(ui::Point{start.x - 20, start.y});
    driver_.touchMove(ui::Point{start.x - 140, start.y});
    // Dragging removes the timer, so the offset holds through 10 s.
    EXPECT_FALSE(wall->imageSchedule);
    // The indicator shows the page under the pager's centre while dragging.
    EXPECT_GT(offset(wall), 220);
    EXPECT_EQ(indicator(wall)->currentPage(), 1);
    double held = offset(wall);
    advance(10);
    EXPECT_EQ(offset(wall), held);

    // Release makes a new timer, so the next turn comes 3 s later. The banner stays at 440 at 2.9
    // s and wraps to 0 by 3.35 s.
    driver_.touchUp(ui::Point{start.x - 140, start.y});
    ASSERT_TRUE(wall->imageSchedule);
    advance(2.9);
    EXPECT_EQ(offset(wall), 440);
    advance(0.45);
    EXPECT_EQ(offset(wall), 0);
    EXPECT_EQ(indicator(wall)->currentPage(), 0);
}

TEST_F(WallViewTest, ScrollingATileRowKeepsTheBannerTurning) {
    auto wall = open({{"bannerItems", banners(2)}, {"goodItems", tiles("g", 5)}});
    ASSERT_TRUE(waitForTiles(wall, 5, 0));
    ui::Point row = ui::TouchDriver::centerOf(view(wall, Wall::kGoodRowTag));
    driver_.touchDown(row);
    driver_.touchMove(ui::Point{row.x - 30, row.y});
    // Dragging a row puts the run loop in tracking mode. The banner still turns, because its timer
    // runs in the common modes.
    ASSERT_EQ(core::RunLoop::main().mode(), core::RunLoopMode::Tracking);
    advance(3.45);
    EXPECT_EQ(offset(wall), 440);
    EXPECT_TRUE(wall->imageSchedule);
    driver_.touchUp(ui::Point{row.x - 30, row.y});
}

TEST_F(WallViewTest, TheCloseButtonRemovesTheWallAndItsTimer) {
    auto wall = open({{"bannerItems", banners(2)}});
    auto timer = wall->imageSchedule;
    size_t parts = wall->subviews().size();
    auto close = wall->bgFrame.lock()->subviews().back();
    ASSERT_TRUE(driver_.tap(close));
    // Closing removes the wall and drops and invalidates its timer but keeps its parts; the banner
    // then no longer moves.
    EXPECT_FALSE(wall->superview());
    EXPECT_FALSE(wall->imageSchedule);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(wall->subviews().size(), parts);
    advance(10);
    EXPECT_EQ(offset(wall), 0);
}

TEST_F(WallViewTest, ARemovedWallIsNotKeptAliveByItsTimer) {
    // Removed without its close button, or dropped with the view beneath it.
    for (bool dropSuperview : {false, true}) {
        // The timer must not hold the wall. Once the wall leaves its superview and the local
        // references go, the wall is freed. By 4 s, past the 3-s firing, the timer is invalid.
        auto holder = ui::View::make({0, 0, 320, 480});
        root_->view()->addSubview(holder);
        center_->setRecommendWallCache({{"bannerItems", banners(2)}});
        auto wall = std::make_shared<Wall>();
        holder->addSubview(wall);
        std::weak_ptr<Wall> weak = wall;
        auto timer = wall->imageSchedule;
        if (dropSuperview)
            holder->removeFromSuperview();
        else
            wall->removeFromSuperview();
        // Drops the last local references to the wall and its holder.
        wall.reset();
        holder.reset();
        EXPECT_TRUE(weak.expired()) << dropSuperview;
        advance(4);
        EXPECT_FALSE(timer->isValid()) << dropSuperview;
    }
}

// g0 has a web link, g1 an app-store scheme and g2 no link; only web links open. On the 320 x 480
// screen the wall's frame spans x 35 to 285 and y 50 to 430. The point (85, 100) maps to (100,
// 100) in the frame, above the banner at y 140.
TEST_F(WallViewTest, TapsOpenTheJumpUrlsAndPassOutsideTheFrame) {
    json good = tiles("g", 3);
    good[1]["jumpUrl"] = "itms-apps://apps.example/g1";
    good[2].erase("jumpUrl");
    auto wall = open({{"bannerItems", banners(2)}, {"goodItems", good}});
    ASSERT_TRUE(waitForTiles(wall, 3, 0));
    int beneath = 0, covered = 0;
    auto addButton = [&](ui::Rect frame, int& count) {
        auto button = ui::Button::withType(ui::ButtonType::Custom, frame);
        root_->view()->insertSubviewAt(button, 0);
        button->addTarget(
            {}, "tap", [&count] { ++count; }, ui::ControlEvent::TouchUpInside);
    };
    // x 0 to 30 lies left of the frame's edge at 35.
    addButton({0, 200, 30, 40}, beneath); // beside the wall
    addButton({70, 80, 40, 40}, covered); // under the frame image, above the banner

    auto pages = subviewsOf<Page>(view(wall, Wall::kBannerTag));
    ASSERT_TRUE(driver_.tap(pages[0]));
    for (const auto& tile : tilesIn(wall, Wall::kGoodRowTag))
        ASSERT_TRUE(driver_.tap(subviewsOf<ui::ImageView>(tile)[0]));
    ASSERT_TRUE(driver_.tap(driver_.viewWithText("精品推荐")));
    // The frame image takes touches, so this tap does not reach the covered button.
    ASSERT_TRUE(driver_.tap(ui::Point{85, 100}));
    ASSERT_TRUE(driver_.tap(ui::Point{15, 220}));
    std::vector<std::string> opened;
    for (const auto& r : core::UrlOpener::shared().requests())
        opened.push_back(r.url);
    // Only web links open; the app-store scheme and the missing link open nothing.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://apps.example/b0", "https://apps.example/g0"}));
    // Only the button beside the wall got its tap.
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(beneath, 1);

    core::UrlOpener::shared().clearRequests();
    // Opens the last banner's link, the one held in bannerJump.
    wall->bannerJumpclick();
    ASSERT_EQ(core::UrlOpener::shared().requests().size(), 1u);
    EXPECT_EQ(core::UrlOpener::shared().requests()[0].url, "https://apps.example/b1");
}
