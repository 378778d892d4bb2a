#pragma once

#include <memory>

namespace ui {
class View;
}

// How much of a view's lower part lies under touchable views laid over its
// screen (the SDK's floating button on the window): a list given that much
// room below its content can scroll its last rows clear of them.
class OverlayInset {
  public:
    // The height from the top of the lowest overlay reaching into the lower
    // half of `view` down to the view's bottom; 0 when nothing covers it.
    static double coveredBottom(const std::shared_ptr<ui::View>& view);
};
