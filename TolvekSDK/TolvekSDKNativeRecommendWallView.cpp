/*
 * Builds the native recommend wall once, when it first moves to a superview, from the server
 * center's wall cache. It lays a frame picture at the wall's origin, a paging banner with an
 * indicator and an auto-turn timer, two sections (strip, badge, title, tile row, line) and a close
 * button, then scales the whole by `scaleRatio`. Tile rows fill later: icons are read on a global
 * queue and tiles are added on the main queue in list order through `TolvekSDKOrderedArrivals`.
 * The banner and the rows share this wall as scroll delegate and are told apart by tag.
 */
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKCustemRecommendWallContentView.h"
#include "TolvekSDK/TolvekSDKOrderedArrivals.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/tolvekSDKCustomRecommendWallTopViewContentView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queue.h"
#include "platform/core/Timer.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include <filesystem>
#include <vector>

using nlohmann::json;
using Tile = TolvekSDKCustemRecommendWallContentView;

namespace {

// Sizes in design units that differ between the two orientations.
struct Layout {
    ui::Size banner;
    double bannerTop;
    ui::Size strip;
    double rowHeight;
    double titleFont;
};
// Portrait example: the banner is 440×160 with its top at 140, so it spans 140 to 300, and the
// first strip starts below it at 310.
constexpr Layout kPortrait{{440, 160}, 140, {440, 42}, 158, 25};
constexpr Layout kLandscape{{664, 185}, 110, {325, 32}, 113, 20};

// Portrait: the first strip's top; the second lies this far below the first row.
constexpr double kFirstStripTop = 310;
constexpr double kSectionGap = 18;
// Landscape: the strips' gap from the centre line and from the banner.
constexpr double kLandscapeCentreGap = 9;
constexpr double kLandscapeStripGap = 16;

// Each of these arrays is indexed by section: 0 is the good-items section and 1 is the hot-items
// section.
const ui::Color kStripColors[] = {ui::Color::rgb255(229, 210, 255), ui::Color::rgb255(210, 225, 255)};
const ui::Color kTitleColors[] = {ui::Color::rgb255(118, 51, 208), ui::Color::rgb255(51, 118, 208)};
const ui::Color kLineColor = ui::Color::rgb255(236, 220, 177);
const char* const kTitles[] = {"精品推荐", "热门排行"};
const char* const kBadges[] = {"../man_1", "../man_2"};
const char* const kRowKeys[] = {"goodItems", "hotItems"};
// These tags are how `addTiles` finds a row again, and how the delegate callbacks tell rows from
// the banner.
const int kRowTags[] = {TolvekSDKNativeRecommendWallView::kGoodRowTag,
                        TolvekSDKNativeRecommendWallView::kHotRowTag};

const Layout& layoutFor(bool landscape) {
    return landscape ? kLandscape : kPortrait;
}

// Example: centre (100, 50) and size 40×20 give the rect (80, 40, 40, 20).
ui::Rect centredRect(ui::Point centre, ui::Size size) {
    return {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
}

// Adds a row's tiles as they become due: tiles are prepared concurrently but
// added in the list's order.
void addTiles(TolvekSDKNativeRecommendWallView& wall, int tag, std::vector<Tile::Contents> due) {
    // If no scroll view carries the tag, the due tiles are dropped.
    auto row = std::dynamic_pointer_cast<ui::ScrollView>(wall.viewWithTag(tag));
    if (!row) return;
    for (auto& contents : due) {
        auto tile = Tile::initWithConfig(std::move(contents));
        row->addSubview(tile);
        // Each tile is appended after the current content. Tiles 100 wide get centres at x 50, 150
        // and so on, and the content width grows 100, 200 and so on. The content height is kept at
        // 0.
        ui::Size content = row->contentSize();
        double width = tile->bounds().width();
        tile->setCenter({content.width + width / 2, row->bounds().height() / 2});
        row->setContentSize({content.width + width, 0});
    }
}

// Reads and decodes each entry's icon on the high-priority global queue and
// adds its tile on the main queue. Pending work holds the wall, so a wall
// closed meanwhile still gets its tiles (into its removed rows).
void loadTileRow(const std::shared_ptr<TolvekSDKNativeRecommendWallView>& wall, const json& list, int tag,
                 const Tile::IconDrawing& drawing) {
    // A list that is not an array adds no tiles.
    if (!list.is_array()) return;
    std::vector<json> entries;
    // Non-object entries are skipped and at most `kMaxSectionEntries` are kept. `arrivals` is
    // sized to the kept count, so every index it waits for is posted.
    for (const auto& entry : list)
        if (entry.is_object() && entries.size() < TolvekSDKRecommendWallCache::kMaxSectionEntries)
            entries.push_back(entry);
    auto arrivals = std::make_shared<TolvekSDKOrderedArrivals<Tile::Contents>>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries are posted one by one so their icons can be read concurrently. The index `i`
        // travels with each result so that `arrive` can restore the order.
        core::Queue::global(core::Queue::Priority::High)
            ->async([wall, arrivals, tag, i, entry = entries[i], drawing] {
                auto contents = Tile::readConfig(entry, drawing);
                core::Queue::main()->async(
                    [wall, arrivals, tag, i, contents = std::move(contents)]() mutable {
                        // Results arriving as 2, 0, 1 hand on nothing, then [0], then [1, 2]. View
                        // work happens here on the main queue.
                        addTiles(*wall, tag, arrivals->arrive(i, std::move(contents)));
                    });
            });
    }
}

} // namespace

// Each call of the registered factory makes a new wall.
void TolvekSDKNativeRecommendWallView::registerClass() {
    TolvekSDK::setRecommendWallViewFactory(
        [] { return std::make_shared<TolvekSDKNativeRecommendWallView>(); });
}

// Absent URLs are ignored, and so are URLs whose scheme is not http or https, such as an ftp link.
void TolvekSDKNativeRecommendWallView::openJumpUrl(const std::optional<std::string>& url) {
    if (!url) return;
    auto scheme = core::UrlOpener::schemeOf(*url);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return;
    ui::Application::shared().openURL(*url);
}

std::shared_ptr<ui::ScrollViewDelegate> TolvekSDKNativeRecommendWallView::asDelegate() {
    return std::static_pointer_cast<TolvekSDKNativeRecommendWallView>(shared_from_this());
}

void TolvekSDKNativeRecommendWallView::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    // The base class is told first. `built_` keeps a later superview from rebuilding, so the
    // layout keeps the first superview's size. A re-add restarts the timer only for a banner with
    // at least two pages and only when no timer is running.
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview) {
        // A removed wall keeps no timer, so nothing holds it or fires into it.
        stopPageTimer();
        return;
    }
    if (!built_) {
        built_ = true;
        build(newSuperview);
    } else if (pageIndicator() && !imageSchedule) {
        startPageTimer();
    }
}

void TolvekSDKNativeRecommendWallView::build(const std::shared_ptr<ui::View>& superview) {
    json cache = TolvekSDKServerCenter::defaultCenter()->recommendWallCache();
    // `value()` below needs an object, so any other cached value becomes empty.
    if (!cache.is_object()) cache = json::object();
    nativeRect = superview->bounds();
    // A square superview counts as portrait. The ratio is the short side over 640: a 750×1334
    // superview gives 750/640 = 1.171875.
    isLandScape = nativeRect.width() > nativeRect.height();
    scaleRatio = (isLandScape ? nativeRect.height() : nativeRect.width()) / 640;
    const Layout& layout = layoutFor(isLandScape);

    // The frame's size is read back from the image view. Centring it at half that size puts its
    // origin at the wall's origin.
    auto frame = std::make_shared<ui::ImageView>(getImageFilePathByName("more_frame"));
    bgFrame = frame;
    addSubview(frame);
    ui::Size frameSize = frame->bounds().size;
    frame->setCenter({frameSize.width / 2, frameSize.height / 2});
    double centreLine = frameSize.width / 2;

    auto pager = buildBanner(frame);
    json banners = cache.value("bannerItems", json());
    // Banners are cut to the section limit, so the indicator's page count matches the pages built
    // below.
    if (banners.is_array() && banners.size() > TolvekSDKRecommendWallCache::kMaxSectionEntries)
        banners.erase(banners.begin() + TolvekSDKRecommendWallCache::kMaxSectionEntries, banners.end());
    size_t count = banners.is_array() ? banners.size() : 0;
    // The indicator and the timer exist only with two or more pages. `pageIndicator()` being
    // non-null is the test the other methods use for a turning banner.
    if (count >= 2) {
        auto indicator = std::make_shared<ui::PageControl>();
        indicator->setBounds({0, 0, layout.banner.width, 10});
        indicator->setNumberOfPages(int(count));
        // The indicator is 10 high and centred 5 above the banner's bottom, so it lies on the
        // banner.
        indicator->setCenter({centreLine, pager->frame().maxY() - 5});
        // Dots for many pages are drawn smaller, so the row stays on the banner.
        double dots = ui::PageControl::sizeForNumberOfPages(int(count)).width;
        if (dots > layout.banner.width) {
            double scale = layout.banner.width / dots;
            indicator->setTransform(ui::AffineTransform::scale(scale, scale));
        }
        indicator->setTag(kIndicatorTag);
        frame->addSubview(indicator);
        startPageTimer();
    }
    buildPages(pager, banners);

    // In landscape the two strips sit side by side, 9 units either side of the centre line and 16
    // below the banner. The left strip starts at `centreLine - 9 - 325`.
    if (isLandScape) {
        double top = pager->frame().maxY() + kLandscapeStripGap;
        double width = layout.strip.width, height = layout.strip.height;
        buildSection(0, {centreLine - kLandscapeCentreGap - width, top, width, height}, frame, frame);
        buildSection(1, {centreLine + kLandscapeCentreGap, top, width, height}, shared_from_this(), frame);
    } else {
        ui::Size strip = layout.strip;
        double firstRowBottom = buildSection(
            0, {centreLine - strip.width / 2, kFirstStripTop, strip.width, strip.height}, frame, frame);
        buildSection(1,
                     {centreLine - strip.width / 2, firstRowBottom + kSectionGap, strip.width, strip.height},
                     shared_from_this(), frame);
    }

    // Pending tile work holds this pointer. `drawing` is built after `scaleRatio` is set, so
    // `pixelsPerUnit()` is already final here.
    auto self = std::static_pointer_cast<TolvekSDKNativeRecommendWallView>(shared_from_this());
    Tile::IconDrawing drawing{layout.rowHeight, Tile::rootViewIsLandscape(), pixelsPerUnit()};
    for (int i = 0; i < 2; ++i)
        loadTileRow(self, cache.value(kRowKeys[i], json()), kRowTags[i], drawing);

    buildCloseButton(frame);

    // The wall takes the frame's size and is centred in the superview. At ratio 1.171875, a
    // 600-unit frame shows about 703 wide.
    setBounds(frame->bounds());
    setCenter({nativeRect.width() / 2, nativeRect.height() / 2});
    setTransform(ui::AffineTransform::scale(scaleRatio, scaleRatio));
    // Image views are enabled here and in `buildCloseButton` so touches reach the banner, the rows
    // and the close button inside them.
    frame->setUserInteractionEnabled(true);
}

std::shared_ptr<ui::ScrollView>
TolvekSDKNativeRecommendWallView::buildBanner(const std::shared_ptr<ui::ImageView>& frame) {
    const Layout& layout = layoutFor(isLandScape);
    auto pager = std::make_shared<ui::ScrollView>();
    // The content size starts at 0 and grows as pages are appended. Paging moves one banner width
    // at a time.
    pager->setBounds({0, 0, layout.banner.width, layout.banner.height});
    pager->setBackgroundColor(ui::Color::gray());
    pager->layer().cornerRadius = 10;
    pager->layer().borderWidth = 2;
    pager->layer().borderColor = ui::Color::white(200.0 / 255, 0.5);
    pager->setClipsToBounds(true);
    pager->setPagingEnabled(true);
    pager->setContentSize({0, 0});
    pager->setBounces(false);
    pager->setTag(kBannerTag);
    pager->setDelegate(asDelegate());
    // In portrait the centre y is 80 + 140 = 220.
    pager->setCenter({frame->bounds().width() / 2, layout.banner.height / 2 + layout.bannerTop});
    frame->addSubview(pager);
    return pager;
}

void TolvekSDKNativeRecommendWallView::buildPages(const std::shared_ptr<ui::ScrollView>& pager,
                                                  const json& banners) {
    // Every element gets a page, including non-objects, which carry only `setSize`.
    if (!banners.is_array()) return;
    ui::Rect bounds = pager->bounds();
    for (const auto& entry : banners) {
        json config = {{"setSize", {bounds.x(), bounds.y(), bounds.width(), bounds.height()}}};
        // Reset for each entry, `bannerJump` ends as the last entry's `jumpUrl`, or empty when the
        // last entry has none. `bannerJumpclick` opens that value.
        bannerJump.reset();
        if (entry.is_object()) {
            // The orientation picks which cached picture path the page shows.
            auto image = entry.find(isLandScape ? "horizontalImage" : "verticalImage");
            if (image != entry.end() && image->is_string()) config["imagePath"] = *image;
            auto jump = entry.find("jumpUrl");
            if (jump != entry.end() && jump->is_string()) {
                bannerJump = jump->get<std::string>();
                config["jumpUrl"] = *jump;
            }
        }
        auto page = tolvekSDKCustomRecommendWallTopViewContentView::initWithConfig(config);
        page->pixelsPerUnit = pixelsPerUnit();
        pager->addSubview(page);
        ui::Size content = pager->contentSize();
        double width = page->bounds().width();
        // Pages are banner-wide and appended, so page n starts at `n × width`. `moveImage` relies
        // on this.
        page->setCenter({content.width + width / 2, bounds.height() / 2});
        pager->setContentSize({content.width + width, 0});
    }
}

double TolvekSDKNativeRecommendWallView::buildSection(int index, const ui::Rect& stripFrame,
                                                      const std::shared_ptr<ui::View>& stripParent,
                                                      const std::shared_ptr<ui::ImageView>& frame) {
    const Layout& layout = layoutFor(isLandScape);
    // The frame sits at the wall's origin, so a strip lands at the same spot whichever parent gets
    // it. The row and the line always go into the frame.
    auto strip = ui::View::make(stripFrame);
    strip->setBackgroundColor(kStripColors[index]);
    stripParent->addSubview(strip);

    auto badgeImage = getImageFilePathByName(kBadges[index]);
    auto badge = std::make_shared<ui::ImageView>(badgeImage);
    // In landscape the badge is drawn at 16/21 of its picture: a 42×42 picture becomes 32×32, the
    // landscape strip's height.
    if (isLandScape && badgeImage) {
        ui::Size s = badgeImage->size();
        badge->setBounds({0, 0, s.width * 16 / 21, s.height * 16 / 21});
    }
    ui::Size badgeSize = badge->bounds().size;
    // The badge is inset 10 from the strip's left edge and aligned to its top.
    badge->setCenter({10 + badgeSize.width / 2, badgeSize.height / 2});
    strip->addSubview(badge);

    auto title = std::make_shared<ui::Label>();
    title->setBounds({0, 0, 100, stripFrame.height()});
    title->setText(kTitles[index]);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::system(layout.titleFont));
    title->setTextColor(kTitleColors[index]);
    // The title is 100 wide and centred 50 past `badgeSize.width + 20`, so its left edge is 20
    // units right of the badge.
    title->setCenter({badgeSize.width + 20 + 50, stripFrame.height() / 2});
    strip->addSubview(title);

    auto row = std::make_shared<ui::ScrollView>();
    // The row hangs directly under the strip, with the strip's width and the layout's row height.
    row->setFrame(centredRect({stripFrame.midX(), stripFrame.maxY() + layout.rowHeight / 2},
                              {stripFrame.width(), layout.rowHeight}));
    row->setContentSize({0, 0});
    row->setBounces(false);
    row->setTag(kRowTags[index]);
    row->setDelegate(asDelegate());
    row->setBackgroundColor(ui::Color::white());
    frame->addSubview(row);

    ui::Rect rowFrame = row->frame();
    // The 2-unit line is centred 1 below the row, so it spans from the row's bottom to 2 below it.
    auto line = ui::View::make(centredRect({rowFrame.midX(), rowFrame.maxY() + 1}, {rowFrame.width(), 2}));
    line->setBackgroundColor(kLineColor);
    frame->addSubview(line);
    // Portrait uses the returned bottom to place the next section; landscape ignores it.
    return rowFrame.maxY();
}

void TolvekSDKNativeRecommendWallView::buildCloseButton(const std::shared_ptr<ui::ImageView>& frame) {
    auto close = std::make_shared<ui::ImageView>(getImageFilePathByName("more_btn_close"));
    ui::Size size = close->bounds().size;
    close->setCenter({frame->bounds().width() - 5 - size.width / 2, size.height / 2 + 5});
    frame->addSubview(close);
    close->setUserInteractionEnabled(true);
    // A clear button covers the close picture. It holds the wall weakly, so it does not keep the
    // wall alive.
    auto button = ui::Button::withType(ui::ButtonType::Custom, close->bounds());
    button->setBackgroundColor(ui::Color::clear());
    close->addSubview(button);
    std::weak_ptr<ui::View> weak = weak_from_this();
    button->addTarget(
        {}, "closeSelf",
        [weak] {
            if (auto self = weak.lock())
                std::static_pointer_cast<TolvekSDKNativeRecommendWallView>(self)->closeSelf();
        },
        ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ui::Image>
TolvekSDKNativeRecommendWallView::getImageFilePathByName(const std::string& name) const {
    auto bundle = core::Bundle::mainBundle().subBundle("TolvekSDKResource.bundle");
    // A missing bundle or a missing picture gives null.
    if (!bundle) return nullptr;
    std::filesystem::path folder =
        std::filesystem::path("TolvekSDKTools/CustomBrowser") / (isLandScape ? "Landscape" : "Protrait");
    // "../man_1" names a picture shared by both orientations.
    std::string relative = (folder / name).lexically_normal().generic_string();
    auto path = bundle->pathForResource(relative, "png");
    return path ? ui::Image::imageWithContentsOfFile(*path) : nullptr;
}

double TolvekSDKNativeRecommendWallView::pixelsPerUnit() const {
    // Example: ratio 1.171875 on a 2× screen gives 2.34375 pixels per design unit.
    return scaleRatio * ui::Screen::main().scale();
}

std::shared_ptr<ui::PageControl> TolvekSDKNativeRecommendWallView::pageIndicator() const {
    // Null once the frame is gone or when the banner has fewer than two pages.
    auto frame = bgFrame.lock();
    return frame ? std::dynamic_pointer_cast<ui::PageControl>(frame->viewWithTag(kIndicatorTag)) : nullptr;
}

void TolvekSDKNativeRecommendWallView::startPageTimer() {
    // Stopping first ensures no two timers ever run.
    stopPageTimer();
    // The timer holds the wall weakly: removing the wall is enough to end it.
    std::weak_ptr<ui::View> weak = weak_from_this();
    imageSchedule = core::Timer::scheduled(
        kPageInterval, true,
        [weak](core::Timer& timer) {
            auto self = weak.lock();
            // Once the wall is freed, the timer ends itself.
            if (!self) return timer.invalidate();
            std::static_pointer_cast<TolvekSDKNativeRecommendWallView>(self)->moveImage();
        },
        core::RunLoopMode::Common);
}

void TolvekSDKNativeRecommendWallView::stopPageTimer() {
    if (imageSchedule) imageSchedule->invalidate();
    imageSchedule.reset();
}

void TolvekSDKNativeRecommendWallView::moveImage() {
    auto indicator = pageIndicator();
    if (!indicator) return;
    int last = indicator->numberOfPages() - 1;
    // With 3 pages, page 2 wraps to 0. The indicator is not set here; it follows through
    // `scrollViewDidScroll`.
    int next = indicator->currentPage() >= last ? 0 : indicator->currentPage() + 1;
    auto frame = bgFrame.lock();
    auto pager = frame ? std::dynamic_pointer_cast<ui::ScrollView>(frame->viewWithTag(kBannerTag)) : nullptr;
    if (!pager) return;
    pager->setContentOffset({next * pager->frame().width(), 0}, true);
}

void TolvekSDKNativeRecommendWallView::closeSelf() {
    // The timer is stopped only for a turning banner, before the wall leaves its superview.
    if (pageIndicator()) stopPageTimer();
    removeFromSuperview();
}

void TolvekSDKNativeRecommendWallView::bannerJumpclick() {
    openJumpUrl(bannerJump);
}

void TolvekSDKNativeRecommendWallView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (scrollView.tag() != kBannerTag) return;
    auto indicator = pageIndicator();
    double width = scrollView.bounds().width();
    if (!indicator || width <= 0) return;
    // Adding half a width rounds to the nearest page: an offset of 700 on a 440 banner gives (220
    // + 700) / 440 ≈ 2.09, so page 2.
    indicator->setCurrentPage(int((scrollView.frame().width() * 0.5 + scrollView.contentOffset().x) / width));
}

void TolvekSDKNativeRecommendWallView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // A drag on a turning banner stops auto-turning.
    if (scrollView.tag() != kBannerTag || !pageIndicator()) return;
    stopPageTimer();
}

void TolvekSDKNativeRecommendWallView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView,
                                                                              bool) {
    // Turning restarts when the drag ends, unless a timer already runs.
    if (scrollView.tag() != kBannerTag || !pageIndicator() || imageSchedule) return;
    startPageTimer();
}
