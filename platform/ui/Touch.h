/*
 * Declares the record of one touch: where it is now and where it was at the last update, its
 * phase, timestamp and tap count, and weak links to the window and view it started in. The touch
 * system creates it at touch-down and keeps it current with moveTo, setPhase and setTapCount.
 */
#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in window coordinates and
// converted on request.
class Touch {
  public:
    Touch(std::shared_ptr<Window> window, std::shared_ptr<View> view, Point windowLocation, double timestamp);

    Point locationInView(const std::shared_ptr<View>& view) const;
    Point previousLocationInView(const std::shared_ptr<View>& view) const;
    Point windowLocation() const { return location_; }

    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    TouchPhase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }

    // Used by the touch system.
    void moveTo(Point windowLocation, double timestamp, TouchPhase phase);
    void setPhase(TouchPhase phase) { phase_ = phase; }
    void setTapCount(int n) { tapCount_ = n; }

  private:
    // Held weakly, so a touch does not keep its window or view alive; window() and view() return
    // null once they are destroyed.
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    Point location_, previous_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
};

using Touches = std::vector<std::shared_ptr<Touch>>;

} // namespace ui
