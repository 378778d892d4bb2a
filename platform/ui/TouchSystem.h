#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;
class Window;

// Delivers one finger's touches: hit-tests the window at touch-down, feeds
// the gesture recognizers of the hit view and its ancestors, and sends the
// touches to the hit view unless a recognizer that cancels touches has
// taken them. Points are in window coordinates.
class TouchSystem {
  public:
    static TouchSystem& shared();

    // Touch-down in `window` (the key window when null). Returns the hit view.
    std::shared_ptr<View> touchDown(Point p, std::shared_ptr<Window> window = nullptr);
    void touchMove(Point p);
    void touchUp(Point p);
    void touchCancel();
    bool isTouching() const { return touch_ != nullptr; }
    std::shared_ptr<Touch> currentTouch() const { return touch_; }

    // Called by a recognizer whose state changed.
    void recognizerChanged(GestureRecognizer& g);

  private:
    void endSequence();
    void cancelViewTouches();
    Touches one() const { return {touch_}; }

    std::shared_ptr<Touch> touch_;
    std::shared_ptr<View> hitView_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_, all_;
    bool viewGetsTouches_ = true;
    bool viewBegan_ = false;
    double lastUpTime_ = -1;
    Point lastUpPoint_;
    int tapCount_ = 0;
};

} // namespace ui
