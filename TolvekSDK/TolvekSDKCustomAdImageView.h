#pragma once
#include "platform/ui/ImageView.h"
#include <optional>
#include <string>

// The picture of a full-screen custom ad: a tap opens its jump URL, the
// close button takes the ad (and its container) off the screen.
class TolvekSDKCustomAdImageView : public ui::ImageView {
  public:
    using ui::ImageView::ImageView;
    std::string className() const override { return "TolvekSDKCustomAdImageView"; }

    const std::optional<std::string>& adURL() const { return adURL_; }
    void setAdURL(std::optional<std::string> url) { adURL_ = std::move(url); }
    const std::optional<std::string>& applicationScheme() const { return applicationScheme_; }
    void setApplicationScheme(std::optional<std::string> scheme) { applicationScheme_ = std::move(scheme); }

    void showAD();
    void closeAD();

  private:
    std::optional<std::string> adURL_, applicationScheme_;
};
