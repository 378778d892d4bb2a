#pragma once
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace core {
class Timer;
}
namespace ui {
class Image;
class ImageView;
class PageControl;
} // namespace ui

// The native cross-promotion wall: a panel laid over the app's screen with
// a turning banner of promoted apps and two rows of app tiles ("精品推荐",
// "热门排行"), built from the wall cache alone when it is added to a view.
// Laid out in design units of a 640 canvas and scaled as a whole by the
// superview's short side / 640. Main thread only.
class TolvekSDKNativeRecommendWallView : public ui::View, public ui::ScrollViewDelegate {
  public:
    static constexpr int kBannerTag = 151;
    static constexpr int kIndicatorTag = 150;
    static constexpr int kGoodRowTag = 11;
    static constexpr int kHotRowTag = 21;
    static constexpr double kPageInterval = 3.0;

    // Makes the facade's `openNativeReconmendWall` create this wall.
    static void registerClass();
    // Opens a jump URL of a page or tile through the system (http(s) only).
    static void openJumpUrl(const std::optional<std::string>& url);

    std::string className() const override { return "TolvekSDKNativeRecommendWallView"; }
    // Added to a superview: builds the whole wall for it (once). Removed:
    // stops the page timer.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;

    // A resource picture of the orientation's folder in the SDK's bundle.
    std::shared_ptr<ui::Image> getImageFilePathByName(const std::string& name) const;
    // The timer's action: scrolls the banner to its next page (the last wraps to the first).
    void moveImage();
    void closeSelf();
    void bannerJumpclick();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
    bool scrollViewShouldScrollToTop(ui::ScrollView&) const { return true; }

    ui::Rect nativeRect;
    bool isLandScape = false;
    double scaleRatio = 0;
    std::shared_ptr<core::Timer> imageSchedule;
    std::optional<std::string> bannerJump;
    std::weak_ptr<ui::ImageView> bgFrame;

  private:
    void build(const std::shared_ptr<ui::View>& superview);
    std::shared_ptr<ui::ScrollView> buildBanner(const std::shared_ptr<ui::ImageView>& frame);
    void buildPages(const std::shared_ptr<ui::ScrollView>& pager, const nlohmann::json& banners);
    // Strip, badge, title, tile row and line of one section; returns the row's bottom.
    double buildSection(int index, const ui::Rect& stripFrame, const std::shared_ptr<ui::View>& stripParent,
                        const std::shared_ptr<ui::ImageView>& frame);
    void buildCloseButton(const std::shared_ptr<ui::ImageView>& frame);
    void startPageTimer();
    void stopPageTimer();
    std::shared_ptr<ui::PageControl> pageIndicator() const;
    // Screen pixels per design unit once the wall is scaled.
    double pixelsPerUnit() const;
    std::shared_ptr<ui::ScrollViewDelegate> asDelegate();

    bool built_ = false;
};
