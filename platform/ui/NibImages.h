#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace ui {

class Image;

// The bridge from toolkit code to images: a bundle image by name (null when
// missing) and an image's size in points.
std::shared_ptr<Image> imageNamed(const std::string& name);
Size imageSize(const std::shared_ptr<Image>& image);

} // namespace ui
