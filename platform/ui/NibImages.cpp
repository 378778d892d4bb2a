/*
 * Looks images up by name through Image; a null image measures as an empty Size.
 */
#include "platform/ui/NibImages.h"

#include "platform/ui/Image.h"

namespace ui {

std::shared_ptr<Image> imageNamed(const std::string& name) {
    return Image::imageNamed(name);
}

Size imageSize(const std::shared_ptr<Image>& image) {
    return image ? image->size() : Size{};
}

} // namespace ui
