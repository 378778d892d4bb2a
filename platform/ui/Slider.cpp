/*
 * Keeps value_ inside [min_, max_] on every change and turns a touch's x position into a value,
 * sending ValueChanged on each change or once at release.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/NibImages.h"

#include <algorithm>

namespace ui {

Slider::Slider() = default;

// The animated flag is ignored.
void Slider::setValue(double v, bool) {
    value_ = std::clamp(v, min_, max_);
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // Example: range 0 to 1, minimum set to 5: the maximum becomes 5 and the value 5.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void Slider::setThumbImage(std::shared_ptr<Image> image, uint32_t state) {
    // Images for other states are ignored.
    if (state == ControlState::Normal) thumb_ = std::move(image);
}

void Slider::trackTo(const Touch& touch) {
    Point p = touch.locationInView(shared_from_this());
    double w = bounds().width();
    // Example: width 200, touch 50 points in, range 0 to 10: f is 0.25 and the value 2.5; a zero
    // width gives the minimum.
    double f = w > 0 ? std::clamp((p.x - bounds().x()) / w, 0.0, 1.0) : 0;
    double old = value_;
    setValue(min_ + f * (max_ - min_));
    // No event when the touch leaves the value unchanged.
    if (value_ == old) return;
    if (continuous_)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    else
        changedWhileTracking_ = true;
}

bool Slider::beginTracking(const Touch& touch) {
    changedWhileTracking_ = false;
    trackTo(touch);
    return true;
}

bool Slider::continueTracking(const Touch& touch) {
    trackTo(touch);
    return true;
}

void Slider::endTracking(const Touch& touch) {
    trackTo(touch);
    // Sends only when some move changed the value; resetting here and in beginTracking keeps one
    // drag's changes from reaching the next.
    if (!continuous_ && changedWhileTracking_) sendActionsForControlEvents(ControlEvent::ValueChanged);
    changedWhileTracking_ = false;
}

bool Slider::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "minimumValue" && v.is_number()) return setMinimumValue(v.get<double>()), true;
    if (key == "maximumValue" && v.is_number()) return setMaximumValue(v.get<double>()), true;
    if (key == "value" && v.is_number()) return setValue(v.get<double>()), true;
    if (key == "continuous" && v.is_boolean()) return setContinuous(v.get<bool>()), true;
    if (key == "thumbImage" && v.is_string()) return setThumbImage(imageNamed(v.get<std::string>())), true;
    return Control::setProperty(key, v);
}

} // namespace ui
