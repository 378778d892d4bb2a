#include "platform/ui/NibImages.h"

#if __has_include("platform/ui/Image.h")
#include "platform/ui/Image.h"
#define VELNORIT_HAVE_IMAGE 1
#endif

namespace ui {

std::shared_ptr<Image> imageNamed(const std::string& name) {
#ifdef VELNORIT_HAVE_IMAGE
    return Image::imageNamed(name);
#else
    (void)name;
    return nullptr;
#endif
}

Size imageSize(const std::shared_ptr<Image>& image) {
#ifdef VELNORIT_HAVE_IMAGE
    if (image) {
        auto s = image->size();
        return {s.width, s.height};
    }
#endif
    (void)image;
    return {};
}

} // namespace ui
