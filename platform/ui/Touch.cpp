/*
 * Keeps one finger's position in window coordinates and converts it to a view's coordinates only
 * when asked. moveTo keeps the prior location, so the change between two updates can be measured.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

Touch::Touch(std::shared_ptr<Window> window, std::shared_ptr<View> view, Point windowLocation,
             double timestamp)
    : window_(window), view_(view), location_(windowLocation), previous_(windowLocation),
      timestamp_(timestamp) {}

Point Touch::locationInView(const std::shared_ptr<View>& view) const {
    if (!view) return location_;
    return view->convertPointFrom(location_, nullptr);
}

Point Touch::previousLocationInView(const std::shared_ptr<View>& view) const {
    if (!view) return previous_;
    return view->convertPointFrom(previous_, nullptr);
}

// The current location moves into previous_ before it is overwritten, so previousLocationInView
// reports the point of the update before this one.
void Touch::moveTo(Point windowLocation, double timestamp, TouchPhase phase) {
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = timestamp;
    phase_ = phase;
}

} // namespace ui
