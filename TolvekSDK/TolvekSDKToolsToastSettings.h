#pragma once
#include "platform/ui/Geometry.h"
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}

// Look and placement of the SDK's toasts. One process-wide default
// (`getSharedSettings`); a toast that changes a setting works on its own copy.
class TolvekSDKToolsToastSettings {
  public:
    using Images = std::map<std::string, std::shared_ptr<ui::Image>>;

    static std::shared_ptr<TolvekSDKToolsToastSettings> getSharedSettings();

    int duration() const { return duration_; }
    void setDuration(int milliseconds) { duration_ = milliseconds; }
    int gravity() const { return gravity_; }
    void setGravity(int gravity) { gravity_ = gravity; }
    ui::Point postition() const { return postition_; }
    void setPostition(ui::Point p) { postition_ = p; }
    int imageLocation() const { return imageLocation_; }
    void setImageLocation(int location) { imageLocation_ = location; }
    // Images by the toast type's decimal text; none until the first image setter.
    const std::optional<Images>& images() const { return images_; }
    std::shared_ptr<ui::Image> imageForType(int type) const;

    // Does nothing for the no-image type; otherwise stores the image (when
    // given) and sets the location in any case.
    void setImageWithLocationForType(std::shared_ptr<ui::Image> image, int location, int type);
    void setImageForType(std::shared_ptr<ui::Image> image, int type);
    std::shared_ptr<TolvekSDKToolsToastSettings> copyWithZone() const;

  private:
    int duration_ = 0;
    int gravity_ = 0;
    ui::Point postition_;
    std::optional<Images> images_;
    int imageLocation_ = 0;
};
