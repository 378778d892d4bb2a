/*
 * Keeps one Screen, built on first use; the application frame is the bounds with the status bar's
 * height cut off the top.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"

namespace ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::applicationFrame() const {
    double bar = Application::shared().statusBarHeight();
    return {bounds_.x(), bounds_.y() + bar, bounds_.width(), bounds_.height() - bar};
}

void Screen::reset() {
    *this = Screen();
}

} // namespace ui
