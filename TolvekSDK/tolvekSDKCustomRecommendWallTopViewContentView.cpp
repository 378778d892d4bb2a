#include "TolvekSDK/tolvekSDKCustomRecommendWallTopViewContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using nlohmann::json;

std::shared_ptr<tolvekSDKCustomRecommendWallTopViewContentView>
tolvekSDKCustomRecommendWallTopViewContentView::initWithConfig(const json& config) {
    auto page = std::make_shared<tolvekSDKCustomRecommendWallTopViewContentView>();
    page->setBackgroundColor(ui::Color::clear());
    if (!config.is_object()) return page;
    if (auto jump = config.find("jumpUrl"); jump != config.end() && jump->is_string())
        page->jumpUrl = jump->get<std::string>();
    auto size = config.find("setSize");
    if (size != config.end() && size->is_array() && size->size() == 4) {
        const json& r = *size;
        if (r[0].is_number() && r[1].is_number() && r[2].is_number() && r[3].is_number())
            page->selfBounds = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(),
                                r[3].get<double>()};
    }
    page->dataV = TolvekSDKRecommendWallCache::readImageFile(config.value("imagePath", json()));
    return page;
}

void tolvekSDKCustomRecommendWallTopViewContentView::willMoveToSuperview(
    const std::shared_ptr<ui::View>& newSuperview) {
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview || built_) return;
    built_ = true;
    std::shared_ptr<ui::Image> picture = dataV ? ui::Image::imageWithData(*dataV, 1) : nullptr;
    dataV.reset();
    auto imageView = std::make_shared<ui::ImageView>(picture);
    imageView->setFrame(selfBounds);
    imageView->setContentMode(ui::ContentMode::ScaleToFill);
    addSubview(imageView);
    setBounds(selfBounds);

    imageView->setUserInteractionEnabled(true);
    auto tap = ui::Button::withType(ui::ButtonType::Custom, imageView->bounds());
    tap->setBackgroundColor(ui::Color::clear());
    imageView->addSubview(tap);
    std::weak_ptr<ui::View> weak = weak_from_this();
    tap->addTarget(
        {}, "clickSelf",
        [weak] {
            if (auto self = weak.lock())
                std::static_pointer_cast<tolvekSDKCustomRecommendWallTopViewContentView>(self)->clickSelf();
        },
        ui::ControlEvent::TouchUpInside);
}

void tolvekSDKCustomRecommendWallTopViewContentView::clickSelf() {
    TolvekSDKNativeRecommendWallView::openJumpUrl(jumpUrl);
}
