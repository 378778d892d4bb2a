/*
 * Makes one app tile of a recommend wall row in two steps: readConfig reads an entry's link, name
 * and cached icon and decodes the icon at its row size, and initWithConfig moves those contents
 * into a new tile. The views are made only when the tile first gets a superview, whose height is
 * taken as the row height. A tap on the icon's overlay button calls clickSelf, which hands the
 * jump URL to the native wall view.
 */
#include "TolvekSDK/TolvekSDKCustemRecommendWallContentView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecoder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include <algorithm>

using nlohmann::json;

namespace {

// Gives the entry's value for key only when it is present and a string; a number or null under the
// key counts as absent.
std::optional<std::string> text(const json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

bool TolvekSDKCustemRecommendWallContentView::rootViewIsLandscape() {
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no key window, root controller or root view, the tile is laid out as portrait.
    if (!root || !root->view()) return false;
    ui::Rect b = root->view()->bounds();
    return b.width() > b.height();
}

ui::Size TolvekSDKCustemRecommendWallContentView::iconSize(ui::Size picture, const IconDrawing& drawing) {
    if (drawing.landscape) {
        // Landscape ignores the picture: a row 100 high gives a 60 by 60 icon.
        double side = drawing.rowHeight / 5 * 3;
        return {side, side};
    }
    double most = std::max(drawing.rowHeight - kNameRoom, 0.0);
    double larger = std::max(picture.width, picture.height);
    // Portrait example: a row 100 high leaves most = 80, so a 160 by 120 picture scales by 80/160
    // to 80 by 60, while a 64 by 48 picture comes back unchanged; a row lower than kNameRoom gives
    // a zero icon.
    if (larger <= most) return picture;
    return {picture.width * most / larger, picture.height * most / larger};
}

ui::Size TolvekSDKCustemRecommendWallContentView::blankIconSize(double rowHeight) {
    return iconSize({}, {rowHeight, true});
}

TolvekSDKCustemRecommendWallContentView::Contents
TolvekSDKCustemRecommendWallContentView::readConfig(const json& entry, const IconDrawing& drawing) {
    Contents contents;
    if (!entry.is_object()) return contents;
    contents.jumpUrl = text(entry, "jumpUrl");
    contents.showName = text(entry, "showName");
    auto bytes = TolvekSDKRecommendWallCache::readImageFile(entry.value("icon", json()));
    // A missing or unreadable icon file, or bytes whose dimensions cannot be read, leave
    // contents.icon null.
    auto size = bytes ? ui::ImageDecoder::dimensions(*bytes) : std::nullopt;
    if (size) {
        // One design unit per picture pixel.
        ui::Size drawn = iconSize({double(size->first), double(size->second)}, drawing);
        contents.icon = ui::Image::imageWithData(*bytes, 1, drawn, drawing.density);
    }
    return contents;
}

std::shared_ptr<TolvekSDKCustemRecommendWallContentView>
TolvekSDKCustemRecommendWallContentView::initWithConfig(Contents contents) {
    auto tile = std::make_shared<TolvekSDKCustemRecommendWallContentView>();
    tile->setBackgroundColor(ui::Color::clear());
    tile->jumpUrl = std::move(contents.jumpUrl);
    tile->showName = std::move(contents.showName);
    tile->icon = std::move(contents.icon);
    return tile;
}

void TolvekSDKCustemRecommendWallContentView::willMoveToSuperview(
    const std::shared_ptr<ui::View>& newSuperview) {
    View::willMoveToSuperview(newSuperview);
    // Only the first superview builds the views; later moves, and removal with a null superview,
    // leave the tile as it is.
    if (!newSuperview || built_) return;
    built_ = true;
    double rowHeight = newSuperview->bounds().height();
    IconDrawing drawing{rowHeight, rootViewIsLandscape()};
    auto iconView = std::make_shared<ui::ImageView>(icon);
    ui::Size size = icon ? iconSize(icon->size(), drawing) : blankIconSize(rowHeight);
    iconView->setBounds({0, 0, size.width, size.height});
    icon.reset();

    // Landscape derives the name from the icon side: a 60 side gives a 12-high label in a 9-point
    // font; portrait uses kNameRoom and 15 points.
    double nameHeight = kNameRoom, fontSize = 15;
    if (drawing.landscape) {
        double side = iconView->bounds().width();
        nameHeight = side / 5;
        fontSize = side / 5 / 4 * 3;
    }
    addSubview(iconView);
    double iconWidth = iconView->bounds().width(), iconHeight = iconView->bounds().height();
    setBounds({0, 0, iconWidth + 20, rowHeight});

    auto name = std::make_shared<ui::Label>();
    name->setBounds({0, 0, iconWidth, nameHeight});
    name->setText(showName.value_or(""));
    showName.reset();
    name->setFont(ui::Font::system(fontSize));
    name->setTextAlignment(ui::TextAlignment::Center);
    addSubview(name);

    // The icon's centre sits 10 above the row's middle, and the name's centre sits 10 below the
    // icon's bottom edge.
    iconView->setCenter({bounds().width() / 2, rowHeight / 2 - 10});
    name->setCenter({iconView->center().x, iconView->center().y + iconHeight / 2 + 10});

    iconView->setUserInteractionEnabled(true);
    auto tap = ui::Button::withType(ui::ButtonType::Custom, iconView->bounds());
    tap->setBackgroundColor(ui::Color::clear());
    iconView->addSubview(tap);
    // The button's action holds only a weak pointer, so it does not keep the tile alive, and a tap
    // after the tile is gone does nothing.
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
