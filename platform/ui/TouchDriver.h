#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace ui {

class AlertView;
class View;
class Window;

enum class Direction { Left, Right, Up, Down };

// Plays the user's finger for tests and scripts: every touch goes through
// hit testing and gesture recognizers as a real one would, and time moves
// on the main run loop's clock. Views are found in the window (the key
// window unless given) by outlet name, tag or text.
class TouchDriver {
  public:
    explicit TouchDriver(std::shared_ptr<Window> window = nullptr);

    // The window used now (the key window unless one was given).
    std::shared_ptr<Window> window() const;

    // Taps the centre of `view` (or a window point). False when the touch
    // hit nothing.
    bool tap(const std::shared_ptr<View>& view);
    bool tap(Point p);
    // Touch-down on `view`, hold for `seconds` on the clock, release.
    bool press(const std::shared_ptr<View>& view, double seconds);
    // Quick stroke of `distance` points from the view's centre.
    bool swipe(const std::shared_ptr<View>& view, Direction direction, double distance = 100);
    // Down at `from`, `steps` moves to `to` over `seconds`, up at `to`.
    bool drag(Point from, Point to, int steps = 10, double seconds = 0.3);

    // The view a touch at `p` would go to, without touching (null for none).
    std::shared_ptr<View> viewAt(Point p) const;

    // Manual control; the returned view is the one hit (null for none).
    std::shared_ptr<View> touchDown(Point p);
    std::shared_ptr<View> touchDown(const std::shared_ptr<View>& view);
    void touchMove(Point p);
    void touchUp(Point p);
    void touchUp();
    void touchCancel();

    // Finders (null when absent). Text matches a label's text or a button's
    // current title; hidden views are skipped; the front-most match wins.
    std::shared_ptr<View> viewWithOutlet(const std::string& name) const;
    std::shared_ptr<View> viewWithTag(int tag) const;
    std::shared_ptr<View> viewWithText(const std::string& text) const;
    // A control that sends `action` ("FunnyVelnoritAction:"), for screens
    // whose controls have no outlet.
    std::shared_ptr<View> viewWithAction(const std::string& action) const;
    // The front-most button showing the image `name` (with or without its
    // ".png"), for buttons that carry a picture and no title.
    std::shared_ptr<View> viewWithImage(const std::string& name) const;
    bool tapOutlet(const std::string& name);
    bool tapText(const std::string& text);

    // The front-most alert and presses on its buttons.
    std::shared_ptr<AlertView> topAlert() const;
    bool pressAlertButton(const std::string& title);
    bool pressAlertButton(int index);

    // Centre of a view in window coordinates.
    static Point centerOf(const std::shared_ptr<View>& view);

  private:
    std::shared_ptr<Window> window_;
    Point last_;
};

} // namespace ui
