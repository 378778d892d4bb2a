#include "TolvekSDK/TolvekSDKCustemRecommendWallContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using nlohmann::json;

namespace {

std::optional<std::string> text(const json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The tile decides its orientation from the key window's root view.
bool rootViewIsLandscape() {
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root || !root->view()) return false;
    ui::Rect b = root->view()->bounds();
    return b.width() > b.height();
}

} // namespace

TolvekSDKCustemRecommendWallContentView::Contents
TolvekSDKCustemRecommendWallContentView::readConfig(const json& entry) {
    Contents contents;
    if (!entry.is_object()) return contents;
    contents.jumpUrl = text(entry, "jumpUrl");
    contents.showName = text(entry, "showName");
    contents.dataV = TolvekSDKRecommendWallCache::readImageFile(entry.value("icon", json()));
    return contents;
}

std::shared_ptr<TolvekSDKCustemRecommendWallContentView>
TolvekSDKCustemRecommendWallContentView::initWithConfig(Contents contents) {
    auto tile = std::make_shared<TolvekSDKCustemRecommendWallContentView>();
    tile->setBackgroundColor(ui::Color::clear());
    tile->jumpUrl = std::move(contents.jumpUrl);
    tile->showName = std::move(contents.showName);
    tile->dataV = std::move(contents.dataV);
    return tile;
}

void TolvekSDKCustemRecommendWallContentView::willMoveToSuperview(
    const std::shared_ptr<ui::View>& newSuperview) {
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview || built_) return;
    built_ = true;
    double rowHeight = newSuperview->bounds().height();
    std::shared_ptr<ui::Image> picture = dataV ? ui::Image::imageWithData(*dataV, 1) : nullptr;
    dataV.reset();
    auto icon = std::make_shared<ui::ImageView>(picture);

    double nameHeight = 20, fontSize = 15;
    if (rootViewIsLandscape()) {
        double side = rowHeight / 5 * 3;
        icon->setBounds({0, 0, side, side});
        nameHeight = side / 5;
        fontSize = side / 5 / 4 * 3;
    }
    addSubview(icon);
    double iconWidth = icon->bounds().width(), iconHeight = icon->bounds().height();
    setBounds({0, 0, iconWidth + 20, rowHeight});

    auto name = std::make_shared<ui::Label>();
    name->setBounds({0, 0, iconWidth, nameHeight});
    name->setText(showName.value_or(""));
    showName.reset();
    name->setFont(ui::Font::system(fontSize));
    name->setTextAlignment(ui::TextAlignment::Center);
    addSubview(name);

    icon->setCenter({bounds().width() / 2, rowHeight / 2 - 10});
    name->setCenter({icon->center().x, icon->center().y + iconHeight / 2 + 10});

    icon->setUserInteractionEnabled(true);
    auto tap = ui::Button::withType(ui::ButtonType::Custom, icon->bounds());
    tap->setBackgroundColor(ui::Color::clear());
    icon->addSubview(tap);
    std::weak_ptr<ui::View> weak = weak_from_this();
    tap->addTarget(
        {}, "clickSelf",
        [weak] {
            if (auto self = weak.lock())
                std::static_pointer_cast<TolvekSDKCustemRecommendWallContentView>(self)->clickSelf();
        },
        ui::ControlEvent::TouchUpInside);
}

void TolvekSDKCustemRecommendWallContentView::clickSelf() {
    TolvekSDKNativeRecommendWallView::openJumpUrl(jumpUrl);
}
