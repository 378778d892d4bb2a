#pragma once

#include "platform/render/PixelRect.h"

#include <memory>

namespace ui {
class Image;
}

namespace render {

// Where two pictures of one pixel size differ, in their pixels: the frames
// of an animation often differ in a part only. The last pairs asked for are
// remembered, as a looping animation asks for the same pairs again.
// Main thread only.
class PictureDifference {
  public:
    // Empty when they are alike; the whole picture when their sizes differ.
    static PixelRect between(const std::shared_ptr<ui::Image>& a, const std::shared_ptr<ui::Image>& b);
};

} // namespace render
