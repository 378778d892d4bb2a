#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// The device's screen: bounds in points (default 320 x 568) and scale.
class Screen {
  public:
    static Screen& main();

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& r) { bounds_ = r; }
    Rect applicationFrame() const;
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s; }
    // Back to the defaults (tests).
    void reset();

  private:
    Rect bounds_{0, 0, 320, 568};
    double scale_ = 2;
};

} // namespace ui
