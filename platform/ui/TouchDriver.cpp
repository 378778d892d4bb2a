/*
 * Acts as a user's finger by feeding window points to the shared TouchSystem, so hit testing,
 * gesture recognizers and view touch handlers all run as they would for a real touch. Every
 * gesture is built from touchDown, touchMove and touchUp, and timed gestures advance the main run
 * loop between steps. The last point sent is remembered, so touchUp() with no argument releases
 * where the finger is. Finders walk the window's view tree, front-most first, to find a target by
 * outlet, tag, text, action or image.
 */
#include "platform/ui/TouchDriver.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchSystem.h"
#include "platform/ui/Window.h"

#include <functional>

namespace ui {

namespace {

// Depth-first, front-most (last) subviews first, skipping hidden ones.
std::shared_ptr<View> findFront(const std::shared_ptr<View>& v, const std::function<bool(View&)>& match) {
    // A hidden view is skipped together with its whole subtree. Subviews are searched before their
    // parent, so a deep front-most match wins over an enclosing view that also matches.
    if (!v || v->isHidden()) return nullptr;
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto found = findFront(*it, match)) return found;
    }
    return match(*v) ? v : nullptr;
}

} // namespace

TouchDriver::TouchDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

std::shared_ptr<Window> TouchDriver::window() const {
    // With no fixed window, every call looks up the key window again, so a driver made before a
    // window becomes key still finds it.
    return window_ ? window_ : Application::shared().keyWindow();
}

Point TouchDriver::centerOf(const std::shared_ptr<View>& view) {
    Rect b = view->bounds();
    // The bounds centre is converted to window coordinates (a null target view), the space
    // TouchSystem expects.
    return view->convertPointTo(b.center(), nullptr);
}

std::shared_ptr<View> TouchDriver::touchDown(Point p) {
    last_ = p;
    return TouchSystem::shared().touchDown(p, window());
}

std::shared_ptr<View> TouchDriver::touchDown(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    return touchDown(centerOf(view));
}

void TouchDriver::touchMove(Point p) {
    last_ = p;
    TouchSystem::shared().touchMove(p);
}

void TouchDriver::touchUp(Point p) {
    last_ = p;
    TouchSystem::shared().touchUp(p);
}

void TouchDriver::touchUp() {
    touchUp(last_);
}

void TouchDriver::touchCancel() {
    TouchSystem::shared().touchCancel();
}

std::shared_ptr<View> TouchDriver::viewAt(Point p) const {
    auto w = window();
    return w ? w->hitTest(w->pointFromSuperview(p)) : nullptr;
}

bool TouchDriver::tap(Point p) {
    // A touch that hits no view starts no sequence, so there is nothing to release and the tap
    // reports false.
    if (!touchDown(p)) return false;
    touchUp(p);
    return true;
}

bool TouchDriver::tap(const std::shared_ptr<View>& view) {
    return view && tap(centerOf(view));
}

bool TouchDriver::press(const std::shared_ptr<View>& view, double seconds) {
    if (!view || !touchDown(view)) return false;
    // The hold is made by moving the main run loop's clock forward, so time-based work scheduled
    // on it runs before the release.
    core::RunLoop::main().advance(seconds);
    touchUp();
    return true;
}

bool TouchDriver::swipe(const std::shared_ptr<View>& view, Direction direction, double distance) {
    if (!view) return false;
    Point from = centerOf(view), to = from;
    switch (direction) {
    case Direction::Left:
        to.x -= distance;
        break;
    case Direction::Right:
        to.x += distance;
        break;
    case Direction::Up:
        to.y -= distance;
        break;
    case Direction::Down:
        to.y += distance;
        break;
    }
    // Five moves over a tenth of a second make the stroke short and fast.
    return drag(from, to, 5, 0.1);
}

bool TouchDriver::drag(Point from, Point to, int steps, double seconds) {
    if (!touchDown(from)) return false;
    // At least one step avoids dividing by zero and makes the finger move at least once before
    // lifting. With 10 steps over 0.3 s, each step advances 0.03 s and covers a tenth of the way.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        core::RunLoop::main().advance(seconds / steps);
        touchMove(lerp(from, to, static_cast<double>(i) / steps));
    }
    touchUp(to);
    return true;
}

std::shared_ptr<View> TouchDriver::viewWithOutlet(const std::string& name) const {
    auto w = window();
    return w ? w->viewWithOutlet(name) : nullptr;
}

std::shared_ptr<View> TouchDriver::viewWithTag(int tag) const {
    auto w = window();
    return w ? w->viewWithTag(tag) : nullptr;
}

std::shared_ptr<View> TouchDriver::viewWithText(const std::string& text) const {
    return findFront(window(), [&text](View& v) {
        if (auto b = dynamic_cast<Button*>(&v)) return b->currentTitle() == text;
        if (auto l = dynamic_cast<Label*>(&v)) {
            // A button's own title label counts as the button.
            auto parent = l->superview();
            return l->text() == text && !dynamic_cast<Button*>(parent.get());
        }
        return false;
    });
}

std::shared_ptr<View> TouchDriver::viewWithAction(const std::string& action) const {
    return findFront(window(), [&action](View& v) {
        auto control = dynamic_cast<Control*>(&v);
        return control && control->sendsAction(action);
    });
}

std::shared_ptr<View> TouchDriver::viewWithImage(const std::string& name) const {
    return findFront(window(), [&name](View& v) {
        auto b = dynamic_cast<Button*>(&v);
        auto image = b ? b->currentImage() : nullptr;
        // Image names are compared with and without the suffix, so "close" matches an image named
        // "close" or "close.png".
        return image && (image->name() == name || image->name() == name + ".png");
    });
}

bool TouchDriver::tapOutlet(const std::string& name) {
    return tap(viewWithOutlet(name));
}

bool TouchDriver::tapText(const std::string& text) {
    return tap(viewWithText(text));
}

std::shared_ptr<AlertView> TouchDriver::topAlert() const {
    auto alerts = AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

bool TouchDriver::pressAlertButton(int index) {
    auto alert = topAlert();
    if (!alert || !alert->box()) return false;
    for (auto& v : alert->box()->subviews()) {
        auto b = std::dynamic_pointer_cast<Button>(v);
        // A button matches when its tag equals the index; only direct subviews of the alert's box
        // are looked at.
        if (b && b->tag() == index) return tap(b);
    }
    return false;
}

bool TouchDriver::pressAlertButton(const std::string& title) {
    auto alert = topAlert();
    if (!alert) return false;
    int index = alert->indexOfButtonTitle(title);
    // An index below zero is treated as no button with that title.
    return index >= 0 && pressAlertButton(index);
}

} // namespace ui
