#pragma once

#include "tests/window/Picture.h"

#include <string>
#include <vector>

namespace windowtest {

// The mouse and keyboard of an X display, played with xdotool: the mouse at
// pixels of one window's picture (its top-left pixel is 0, 0), the keyboard
// into the window under it.
class Pointer {
  public:
    explicit Pointer(std::string display) : display_(std::move(display)) {}

    // Finds the shown window titled `title`; false when none shows within `seconds`.
    bool findWindow(const std::string& title, double seconds);
    // Where the window is on the screen.
    const PixelRect& window() const { return window_; }

    bool click(int x, int y);
    // Holds the button down for `seconds`.
    bool press(int x, int y, double seconds);
    // Presses at one point, moves to the other in `steps` over `seconds`, lets go.
    bool drag(int fromX, int fromY, int toX, int toY, double seconds, int steps);
    // Types `text` key by key; characters beyond the keyboard's map (Chinese
    // ones, say) get keys of their own first, which stay bound.
    bool type(const std::string& text);

  private:
    bool xdotool(std::vector<std::string> args, std::string* output = nullptr, double timeout = 10);
    std::string screenX(int x) const { return std::to_string(window_.x + x); }
    std::string screenY(int y) const { return std::to_string(window_.y + y); }

    std::string display_;
    PixelRect window_;
};

} // namespace windowtest
