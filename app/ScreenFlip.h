#pragma once

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

// How the recorder and library screens leave: back to the home screen, or
// over to each other with a flip of the navigation view.
class ScreenFlip {
  public:
    using Factory = std::function<std::shared_ptr<ui::ViewController>()>;

    // Pops back to the navigation's first screen, animated.
    static void backToRoot(ui::ViewController& screen);
    // Flips the navigation view from `side` ("fromLeft", "fromRight") and
    // pushes what `next` makes; nothing is pushed when it makes nothing.
    static void flipTo(ui::ViewController& screen, const char* side, const Factory& next);
};
