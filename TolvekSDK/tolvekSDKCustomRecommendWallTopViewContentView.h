#pragma once
#include "platform/ui/View.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// One page of the wall's banner: a picture the size of the banner that
// opens its jump URL when tapped.
class tolvekSDKCustomRecommendWallTopViewContentView : public ui::View {
  public:
    // config: "imagePath" (a file of the wall cache), "jumpUrl", "setSize"
    // (the banner's bounds as [x, y, width, height]). Reads the picture's bytes.
    static std::shared_ptr<tolvekSDKCustomRecommendWallTopViewContentView>
    initWithConfig(const nlohmann::json& config);

    std::string className() const override { return "tolvekSDKCustomRecommendWallTopViewContentView"; }
    // Builds the page's views when it is added to the pager.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void clickSelf();

    std::optional<std::string> jumpUrl;
    // The picture's bytes, released once decoded.
    std::optional<std::string> dataV;
    ui::Rect selfBounds;

  private:
    bool built_ = false;
};
