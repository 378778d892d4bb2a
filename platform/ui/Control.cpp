/*
 * Implements Control's target-action records, each tied to a bitmask of events, and the touch
 * handling that turns the first touch of each call into those events. touchesBegan starts tracking
 * and highlights the control. touchesMoved reports drags inside or outside, adding enter or exit
 * when the touch crosses the grown bounds. touchesEnded and touchesCancelled clear the highlight
 * and tracking before sending the final event. The state setters call stateChanged only on a real
 * change.
 */
#include "platform/ui/Control.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// Tells a target that was never set from one that has expired. owner_before orders by control
// block, so only an empty weak_ptr is equivalent to a default one; an expired pointer still has
// its block.
bool isNull(const std::weak_ptr<const void>& target) {
    std::weak_ptr<const void> none;
    return !target.owner_before(none) && !none.owner_before(target);
}

} // namespace

// Searches the name table in order; matching is exact and case-sensitive.
uint32_t ControlEvent::fromName(const std::string& name) {
    static const std::pair<const char*, uint32_t> table[] = {{"touchDown", TouchDown},
                                                             {"touchDownRepeat", TouchDownRepeat},
                                                             {"touchDragInside", TouchDragInside},
                                                             {"touchDragOutside", TouchDragOutside},
                                                             {"touchDragEnter", TouchDragEnter},
                                                             {"touchDragExit", TouchDragExit},
                                                             {"touchUpInside", TouchUpInside},
                                                             {"touchUpOutside", TouchUpOutside},
                                                             {"touchCancel", TouchCancel},
                                                             {"valueChanged", ValueChanged},
                                                             {"allTouchEvents", AllTouchEvents},
                                                             {"allEvents", AllEvents}};
    for (auto& [n, e] : table) {
        if (name == n) return e;
    }
    return 0;
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Disabling drops the highlight in the same change, so stateChanged fires once for both.
    if (!on) highlighted_ = false;
    stateChanged();
}

void Control::setSelected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    stateChanged();
}

void Control::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    stateChanged();
}

uint32_t Control::state() const {
    uint32_t s = ControlState::Normal;
    if (highlighted_) s |= ControlState::Highlighted;
    if (!enabled_) s |= ControlState::Disabled;
    if (selected_) s |= ControlState::Selected;
    return s;
}

// Example: (obj, "tap") is registered for TouchDown and then added for TouchDown|TouchUpInside;
// only TouchUpInside is stored, in a second record. Adding it for TouchDown alone stores nothing.
// An empty action never counts as a duplicate. The id is taken while the target is alive and is
// used only for comparison.
void Control::addTarget(const std::weak_ptr<const void>& target, const std::string& action, Handler handler,
                        uint32_t events) {
    bool hasTarget = !isNull(target);
    const void* id = target.lock().get();
    // Only the events this (target, action) does not have yet are added.
    for (auto& a : actions_) {
        if (a.hasTarget == hasTarget && a.targetId == id && a.action == action && !action.empty()) {
            events &= ~a.events;
        }
    }
    if (events == 0) return;
    actions_.push_back({target, id, hasTarget, action, events, std::move(handler)});
}

// Wraps a handler that ignores its sender; a null function is stored but does nothing when fired.
void Control::addTarget(const std::weak_ptr<const void>& target, const std::string& action,
                        std::function<void()> handler, uint32_t events) {
    addTarget(target, action, Handler([h = std::move(handler)](Control&) {
                  if (h) h();
              }),
              events);
}

void Control::removeTarget(const std::weak_ptr<const void>& target, const std::string& action,
                           uint32_t events) {
    // Events are cleared bit by bit, so a record keeps any events not named. Only records left
    // with no events are erased.
    bool all = isNull(target);
    const void* id = target.lock().get();
    for (auto& a : actions_) {
        if ((all || a.targetId == id) && (action.empty() || a.action == action)) a.events &= ~events;
    }
    actions_.erase(
        std::remove_if(actions_.begin(), actions_.end(), [](const Action& a) { return a.events == 0; }),
        actions_.end());
}

std::vector<std::string> Control::actionsForTarget(const std::weak_ptr<const void>& target,
                                                   uint32_t event) const {
    std::vector<std::string> out;
    bool hasTarget = !isNull(target);
    const void* id = target.lock().get();
    for (auto& a : actions_) {
        if (a.hasTarget == hasTarget && a.targetId == id && (a.events & event)) out.push_back(a.action);
    }
    return out;
}

bool Control::sendsAction(const std::string& action) const {
    for (const auto& a : actions_)
        if (a.action == action) return true;
    return false;
}

uint32_t Control::allControlEvents() const {
    uint32_t e = 0;
    for (auto& a : actions_)
        e |= a.events;
    return e;
}

// Iterates a copy, so a handler may add or remove actions without breaking the loop. An action
// removed during the pass still fires if it was in the copy.
void Control::sendActionsForControlEvents(uint32_t events) {
    auto keep = weak_from_this().lock(); // an action may remove this control
    auto actions = actions_;
    for (auto& a : actions) {
        if (!(a.events & events)) continue;
        // Only records that had a target are skipped on expiry; null-target records always run.
        if (a.hasTarget && a.target.expired()) continue;
        if (a.handler) a.handler(*this);
    }
}

// Example: a 44x44 bounds grows to the rect from -70 to 114 on each axis, so a touch at 100,100
// still counts as inside.
bool Control::touchCountsInside(const Touch& touch) {
    auto self = shared_from_this();
    Point p = touch.locationInView(self);
    return bounds().insetBy(-70, -70).contains(p);
}

bool Control::beginTracking(const Touch&) {
    return true;
}
bool Control::continueTracking(const Touch&) {
    return true;
}
void Control::endTracking(const Touch&) {}
void Control::cancelTracking() {}

// Only the first touch is tracked. trackingTouch_ marks a sequence begun here while enabled, so
// later calls without it are ignored. tracking_ holds the hook's answer and, once false, stops
// continueTracking from being called.
void Control::touchesBegan(const Touches& touches) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = *touches.front();
    trackingTouch_ = true;
    tracking_ = beginTracking(t);
    touchInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(t.tapCount() > 1 ? (ControlEvent::TouchDown | ControlEvent::TouchDownRepeat)
                                                 : ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touches& touches) {
    if (!enabled_ || touches.empty() || !trackingTouch_) return;
    const Touch& t = *touches.front();
    bool inside = touchCountsInside(t);
    uint32_t events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Example: a touch that leaves the grown area sends TouchDragOutside|TouchDragExit once, then
    // TouchDragOutside alone on later moves.
    if (inside != touchInside_) events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_) tracking_ = continueTracking(t);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touches& touches) {
    if (!enabled_ || touches.empty() || !trackingTouch_) return;
    const Touch& t = *touches.front();
    bool inside = touchCountsInside(t);
    // State is cleared before the event is sent, so a handler sees the control unhighlighted and
    // not tracking.
    touchInside_ = false;
    setHighlighted(false);
    if (tracking_) endTracking(t);
    tracking_ = false;
    trackingTouch_ = false;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

// Unlike the other touch handlers this does not check enabled_, so a touch begun before the
// control was disabled can still be cancelled.
void Control::touchesCancelled(const Touches&) {
    if (!trackingTouch_) return;
    touchInside_ = false;
    setHighlighted(false);
    if (tracking_) cancelTracking();
    tracking_ = false;
    trackingTouch_ = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

// Each state key needs a boolean; anything else, including a state key with a wrongly typed value,
// goes on to View.
bool Control::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "enabled" && v.is_boolean()) return setEnabled(v.get<bool>()), true;
    if (key == "selected" && v.is_boolean()) return setSelected(v.get<bool>()), true;
    if (key == "highlighted" && v.is_boolean()) return setHighlighted(v.get<bool>()), true;
    return View::setProperty(key, v);
}

} // namespace ui
