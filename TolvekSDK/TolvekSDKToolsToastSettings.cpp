/*
 * Holds the process-wide default toast settings, the per-type image map and the copy used by a
 * toast that changes a setting. The shared instance starts with center gravity and a duration of
 * 1000 ms. The image map exists only after the first image setter, and copyWithZone rebuilds it
 * through setImageForType.
 */
#include "TolvekSDK/TolvekSDKToolsToastSettings.h"
#include "TolvekSDK/TolvekSDKToolsToast.h"

std::shared_ptr<TolvekSDKToolsToastSettings> TolvekSDKToolsToastSettings::getSharedSettings() {
    // Main thread only, like every toast call; never destroyed.
    static auto* shared = [] {
        auto s = std::make_shared<TolvekSDKToolsToastSettings>();
        s->gravity_ = TolvekSDKToolsToast::kGravityCenter;
        s->duration_ = 1000;
        return new std::shared_ptr<TolvekSDKToolsToastSettings>(s);
    }();
    return *shared;
}

// With no map, or no entry under the type's decimal text, the result is nullptr.
std::shared_ptr<ui::Image> TolvekSDKToolsToastSettings::imageForType(int type) const {
    if (!images_) return nullptr;
    auto it = images_->find(std::to_string(type));
    return it == images_->end() ? nullptr : it->second;
}

void TolvekSDKToolsToastSettings::setImageWithLocationForType(std::shared_ptr<ui::Image> image, int location,
                                                              int type) {
    if (type == TolvekSDKToolsToast::kTypeNone) return;
    if (!images_) images_.emplace();
    if (image) (*images_)[std::to_string(type)] = std::move(image);
    imageLocation_ = location;
}

void TolvekSDKToolsToastSettings::setImageForType(std::shared_ptr<ui::Image> image, int type) {
    setImageWithLocationForType(std::move(image), 1, type);
}

std::shared_ptr<TolvekSDKToolsToastSettings> TolvekSDKToolsToastSettings::copyWithZone() const {
    auto copy = std::make_shared<TolvekSDKToolsToastSettings>();
    copy->gravity_ = gravity_;
    copy->duration_ = duration_;
    copy->postition_ = postition_;
    // Each image is re-added through setImageForType, which also sets location 1, so the source's
    // imageLocation_ is restored after the loop.
    if (images_)
        for (const auto& [type, image] : *images_)
            copy->setImageForType(image, std::stoi(type));
    copy->imageLocation_ = imageLocation_;
    return copy;
}
