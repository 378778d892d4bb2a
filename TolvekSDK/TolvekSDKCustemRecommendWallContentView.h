#pragma once
#include "platform/ui/View.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One app tile of the wall's rows: the icon with the app's name under it;
// a tap on the icon opens the app's jump URL.
class TolvekSDKCustemRecommendWallContentView : public ui::View {
  public:
    // What a tile is made from, read off the main thread.
    struct Contents {
        std::optional<std::string> jumpUrl, showName;
        std::optional<std::string> dataV; // the icon file's bytes
    };

    // The data half of making a tile (any thread): the entry's "jumpUrl",
    // "showName" and the bytes of its "icon" file (a file of the wall cache).
    static Contents readConfig(const nlohmann::json& entry);
    // The view half (main thread).
    static std::shared_ptr<TolvekSDKCustemRecommendWallContentView> initWithConfig(Contents contents);
    static std::shared_ptr<TolvekSDKCustemRecommendWallContentView>
    initWithConfig(const nlohmann::json& entry) {
        return initWithConfig(readConfig(entry));
    }

    std::string className() const override { return "TolvekSDKCustemRecommendWallContentView"; }
    // Builds the tile's views at the height of the row it is added to.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void clickSelf();

    std::optional<std::string> jumpUrl;
    // Released once used: the icon's bytes when decoded, the name when labelled.
    std::optional<std::string> dataV;
    std::optional<std::string> showName;

  private:
    bool built_ = false;
};
