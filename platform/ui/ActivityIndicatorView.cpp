/*
 * A spinner that draws its angle from the clock time since the last start, so it needs no timer.
 * Starting shows the view; stopping hides it only while hidesWhenStopped is on. setProperty maps
 * named keys onto these setters.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/core/Clock.h"
#include "platform/ui/LayoutValues.h"

#include <cmath>
#include <numbers>

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    // Bounds follow the style: 37 by 37 for WhiteLarge, 20 by 20 otherwise.
    Size s = sizeThatFits({});
    setBounds({0, 0, s.width, s.height});
    setUserInteractionEnabled(false);
    setOpaque(false);
    // A new spinner is stopped, so the default hidesWhenStopped hides it.
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    // A repeated start keeps the first start time, so the spinner does not jump back.
    if (animating_) return;
    animating_ = true;
    started_ = core::Clock::current().now();
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // While animating, the view stays shown; the new rule takes effect at the next stop.
    if (!animating_) setHidden(on);
}

double ActivityIndicatorView::angle() const {
    if (!animating_) return 0;
    double t = core::Clock::current().now() - started_;
    // One turn per second: t = 2.25 s leaves a fraction of 0.25, which gives π/2.
    return std::fmod(t, 1.0) * 2 * std::numbers::pi;
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

bool ActivityIndicatorView::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "hidesWhenStopped" && v.is_boolean()) return setHidesWhenStopped(v.get<bool>()), true;
    if (key == "animating" && v.is_boolean())
        return (v.get<bool>() ? startAnimating() : stopAnimating()), true;
    if (key == "style" && v.is_string()) {
        auto s = v.get<std::string>();
        if (s == "whiteLarge") return style_ = ActivityIndicatorStyle::WhiteLarge, true;
        if (s == "white") return style_ = ActivityIndicatorStyle::White, true;
        if (s == "gray") return style_ = ActivityIndicatorStyle::Gray, true;
        // An unknown style name returns false and leaves the style unchanged.
        return false;
    }
    if (key == "color") {
        auto c = parseColor(v);
        // A value that does not parse as a color returns false and keeps the old color.
        return c ? (color_ = c, true) : false;
    }
    // Other keys, and known keys with the wrong JSON type, go to View.
    return View::setProperty(key, v);
}

} // namespace ui
