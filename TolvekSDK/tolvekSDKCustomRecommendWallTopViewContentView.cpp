/*
 * Builds one banner page from a config. initWithConfig copies the jump URL, the bounds and a cache
 * image path, each only after its type check passes. The page's subviews are built once, the first
 * time it gains a superview. The picture is read and decoded on a high-priority background queue
 * and set on the image view from the main queue. A tap forwards jumpUrl to the wall view's opener.
 */
#include "TolvekSDK/tolvekSDKCustomRecommendWallTopViewContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "platform/core/Queue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using nlohmann::json;

std::shared_ptr<tolvekSDKCustomRecommendWallTopViewContentView>
tolvekSDKCustomRecommendWallTopViewContentView::initWithConfig(const json& config) {
    auto page = std::make_shared<tolvekSDKCustomRecommendWallTopViewContentView>();
    page->setBackgroundColor(ui::Color::clear());
    // A non-object config yields a clear page with default bounds, no jump URL and no picture.
    if (!config.is_object()) return page;
    if (auto jump = config.find("jumpUrl"); jump != config.end() && jump->is_string())
        page->jumpUrl = jump->get<std::string>();
    auto size = config.find("setSize");
    // Only an array of exactly four numbers sets selfBounds; a wrong length or any non-number
    // element leaves the default.
    if (size != config.end() && size->is_array() && size->size() == 4) {
        const json& r = *size;
        if (r[0].is_number() && r[1].is_number() && r[2].is_number() && r[3].is_number())
            page->selfBounds = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(),
                                r[3].get<double>()};
    }
    auto path = config.find("imagePath");
    // A path outside the wall cache leaves imagePath empty, so loadPicture later reads no file at
    // all.
    if (path != config.end() && path->is_string() &&
        TolvekSDKRecommendWallCache::isCachedImagePath(path->get<std::string>()))
        page->imagePath = path->get<std::string>();
    return page;
}

void tolvekSDKCustomRecommendWallTopViewContentView::willMoveToSuperview(
    const std::shared_ptr<ui::View>& newSuperview) {
    View::willMoveToSuperview(newSuperview);
    // Removal (a null superview) builds nothing, and built_ stops a second build when the page
    // moves to another superview.
    if (!newSuperview || built_) return;
    built_ = true;
    auto imageView = std::make_shared<ui::ImageView>();
    imageView->setFrame(selfBounds);
    imageView->setContentMode(ui::ContentMode::ScaleToFill);
    addSubview(imageView);
    setBounds(selfBounds);

    imageView->setUserInteractionEnabled(true);
    // A transparent button the size of the image catches the taps. The image view had to accept
    // interaction first, or the button inside it would get no touches.
    auto tap = ui::Button::withType(ui::ButtonType::Custom, imageView->bounds());
    tap->setBackgroundColor(ui::Color::clear());
    imageView->addSubview(tap);
    // A weak capture keeps the button's action from holding the page alive. A tap after the page
    // is gone does nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    tap->addTarget(
        {}, "clickSelf",
        [weak] {
            if (auto self = weak.lock())
                std::static_pointer_cast<tolvekSDKCustomRecommendWallTopViewContentView>(self)->clickSelf();
        },
        ui::ControlEvent::TouchUpInside);
    loadPicture(imageView);
}

void tolvekSDKCustomRecommendWallTopViewContentView::loadPicture(
    const std::shared_ptr<ui::ImageView>& imageView) {
    if (!imagePath) return;
    std::weak_ptr<ui::ImageView> weak = imageView;
    core::Queue::global(core::Queue::Priority::High)
        ->async([weak, path = *imagePath, drawn = selfBounds.size, density = pixelsPerUnit] {
            auto bytes = TolvekSDKRecommendWallCache::readImageFile(path);
            // One design unit per picture pixel, stretched over the page.
            auto picture = bytes ? ui::Image::imageWithData(*bytes, 1, drawn, density) : nullptr;
            // A missing or undecodable file leaves the image view empty, with nothing sent to the
            // main queue.
            if (!picture) return;
            core::Queue::main()->async([weak, picture] {
                // The image view may have been released while decoding ran; the weak lock then
                // drops the picture.
                if (auto view = weak.lock()) view->setImage(picture);
            });
        });
}

void tolvekSDKCustomRecommendWallTopViewContentView::clickSelf() {
    // jumpUrl is passed as it stands, including when it is nullopt.
    TolvekSDKNativeRecommendWallView::openJumpUrl(jumpUrl);
}
