#pragma once
#include "platform/ui/View.h"

namespace ui {
class ImageView;
}
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One page of the wall's banner: a picture the size of the banner that
// opens its jump URL when tapped.
class tolvekSDKCustomRecommendWallTopViewContentView : public ui::View {
  public:
    // config: "imagePath" (a file of the wall cache), "jumpUrl", "setSize"
    // (the banner's bounds as [x, y, width, height]).
    static std::shared_ptr<tolvekSDKCustomRecommendWallTopViewContentView>
    initWithConfig(const nlohmann::json& config);

    std::string className() const override { return "tolvekSDKCustomRecommendWallTopViewContentView"; }
    // Builds the page's views when it is added to the pager; its picture is
    // read and decoded off the main queue and shown when it is ready.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void clickSelf();

    std::optional<std::string> jumpUrl;
    // The picture's file; only a file of the wall cache is read.
    std::optional<std::string> imagePath;
    ui::Rect selfBounds;
    // Screen pixels per design unit, which the picture is decoded for.
    double pixelsPerUnit = 1;

  private:
    void loadPicture(const std::shared_ptr<ui::ImageView>& imageView);

    bool built_ = false;
};
