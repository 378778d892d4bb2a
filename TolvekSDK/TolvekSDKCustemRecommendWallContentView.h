#pragma once
#include "platform/ui/View.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ui {
class Image;
}

// One app tile of the wall's rows: the icon with the app's name under it;
// a tap on the icon opens the app's jump URL.
class TolvekSDKCustemRecommendWallContentView : public ui::View {
  public:
    // Room under the icon for the name, in a portrait row.
    static constexpr double kNameRoom = 20;

    // How a row shows its icons: its height, its orientation and the screen
    // pixels per design unit.
    struct IconDrawing {
        double rowHeight = 0;
        bool landscape = false;
        double density = 1;
    };
    // What a tile is made from, prepared off the main thread: the icon comes
    // decoded already, with no more pixels than its drawing needs.
    struct Contents {
        std::optional<std::string> jumpUrl, showName;
        std::shared_ptr<ui::Image> icon;
    };

    // The data half of making a tile (any thread): the entry's "jumpUrl",
    // "showName" and its "icon" file (a file of the wall cache), decoded
    // for `drawing`.
    static Contents readConfig(const nlohmann::json& entry, const IconDrawing& drawing);
    // The view half (main thread).
    static std::shared_ptr<TolvekSDKCustemRecommendWallContentView> initWithConfig(Contents contents);
    // The icon's size in a row, for a picture of `picture` design units: a
    // landscape square of 3/5 of the row's height; in portrait the picture's
    // own size, but no larger than a square that leaves the name its room
    // (aspect kept), so a huge picture cannot make a huge tile.
    static ui::Size iconSize(ui::Size picture, const IconDrawing& drawing);
    // The icon's size when its picture is missing or unreadable: in either
    // orientation the landscape square, left blank, so that the name still
    // shows under it and the tile can be tapped.
    static ui::Size blankIconSize(double rowHeight);
    // The tile's orientation, as the tile decides it: the key window's root
    // view wider than high (main thread).
    static bool rootViewIsLandscape();

    std::string className() const override { return "TolvekSDKCustemRecommendWallContentView"; }
    // Builds the tile's views at the height of the row it is added to.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void clickSelf();

    std::optional<std::string> jumpUrl;
    // Released once used: the icon when shown, the name when labelled.
    std::shared_ptr<ui::Image> icon;
    std::optional<std::string> showName;

  private:
    bool built_ = false;
};
