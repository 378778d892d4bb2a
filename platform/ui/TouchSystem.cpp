/*
 * Tracks one finger at a time. touchDown hit-tests the window, collects the enabled gesture
 * recognizers of the hit view and its ancestors, and opens the sequence. touchMove, touchUp and
 * touchCancel then feed the same touch to those recognizers first and to the hit view after them.
 * recognizerChanged lets the first recognizer that recognizes cancel its rivals and, if it asks,
 * take the touches from the view. endSequence clears the state and resets every recognizer that
 * took part.
 */
#include "platform/ui/TouchSystem.h"

#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

TouchSystem& TouchSystem::shared() {
    static TouchSystem system;
    return system;
}

std::shared_ptr<View> TouchSystem::touchDown(Point p, std::shared_ptr<Window> window) {
    // A new touch-down while a sequence is still open cancels that sequence, since only one finger
    // is tracked.
    if (touch_) touchCancel();
    if (Application::shared().isIgnoringInteractionEvents()) return nullptr;
    if (!window) window = Application::shared().keyWindow();
    if (!window) return nullptr;
    auto hit = window->hitTest(window->pointFromSuperview(p));
    if (!hit) return nullptr;

    double t = core::Clock::current().now();
    // A touch-down within 0.35 s and 20 points of the last release continues the tap series. For
    // example, a second tap 0.2 s later and 5 points away gets tap count 2.
    bool repeat = t - lastUpTime_ < 0.35 && std::hypot(p.x - lastUpPoint_.x, p.y - lastUpPoint_.y) < 20;
    tapCount_ = repeat ? tapCount_ + 1 : 1;
    touch_ = std::make_shared<Touch>(window, hit, p, t);
    touch_->setTapCount(tapCount_);
    hitView_ = hit;
    viewGetsTouches_ = true;
    viewBegan_ = false;
    recognizers_.clear();
    all_.clear();
    for (auto v = hit; v; v = v->superview()) {
        for (auto& g : v->gestureRecognizers()) {
            if (!g->view()) g->attachTo(v); // added before the view was shared
            // recognizers_ shrinks as recognizers lose, while all_ keeps every one that started,
            // so all of them get reset at the end.
            if (g->isEnabled()) recognizers_.push_back(g), all_.push_back(g);
        }
    }
    auto touches = one();
    // The loop runs over a copy and rechecks touch_ each time, because a recognizer's callback may
    // change the list or end the sequence.
    for (auto& g : std::vector(recognizers_)) {
        if (touch_ && g->isActive()) g->touchesBegan(touches);
    }
    if (touch_ && viewGetsTouches_) {
        viewBegan_ = true;
        // viewBegan_ records that the view saw touchesBegan, so a cancellation is only ever sent
        // to a view that began.
        hitView_->touchesBegan(touches);
    }
    return hit;
}

void TouchSystem::touchMove(Point p) {
    if (!touch_) return;
    touch_->moveTo(p, core::Clock::current().now(), TouchPhase::Moved);
    auto touches = one();
    for (auto& g : std::vector(recognizers_)) {
        if (touch_ && g->isActive()) g->touchesMoved(touches);
    }
    if (touch_ && viewGetsTouches_) hitView_->touchesMoved(touches);
}

void TouchSystem::touchUp(Point p) {
    if (!touch_) return;
    touch_->moveTo(p, core::Clock::current().now(), TouchPhase::Ended);
    auto touches = one();
    for (auto& g : std::vector(recognizers_)) {
        if (g->isActive()) g->touchesEnded(touches);
    }
    if (viewGetsTouches_) hitView_->touchesEnded(touches);
    lastUpTime_ = core::Clock::current().now();
    lastUpPoint_ = p;
    endSequence();
}

void TouchSystem::touchCancel() {
    if (!touch_) return;
    touch_->setPhase(TouchPhase::Cancelled);
    auto touches = one();
    for (auto& g : std::vector(recognizers_)) {
        if (g->isActive()) g->touchesCancelled(touches);
    }
    if (viewGetsTouches_ && viewBegan_) hitView_->touchesCancelled(touches);
    endSequence();
}

void TouchSystem::endSequence() {
    // State is cleared before any reset runs, so a recognizerChanged call made during a reset
    // finds no touch and returns.
    auto recognizers = std::move(all_);
    all_.clear();
    recognizers_.clear();
    touch_.reset();
    hitView_.reset();
    for (auto& g : recognizers)
        g->reset();
}

void TouchSystem::cancelViewTouches() {
    if (!viewGetsTouches_) return;
    viewGetsTouches_ = false;
    if (viewBegan_ && hitView_) {
        touch_->setPhase(TouchPhase::Cancelled);
        hitView_->touchesCancelled(one());
    }
}

void TouchSystem::recognizerChanged(GestureRecognizer& g) {
    if (!touch_) return;
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&g](auto& r) { return r.get() == &g; });
    if (it == recognizers_.end()) return;
    if (!g.hasRecognized()) return;
    // The first recognizer to recognize wins; the others stop.
    for (auto& other : recognizers_) {
        // Only rivals still in Possible are cancelled; ones that have already recognized stay in
        // the list.
        if (other.get() != &g && other->state() == GestureState::Possible) other->touchesCancelled(one());
    }
    recognizers_.erase(std::remove_if(recognizers_.begin(), recognizers_.end(),
                                      [&g](auto& r) { return r.get() != &g && !r->hasRecognized(); }),
                       recognizers_.end());
    if (g.cancelsTouchesInView()) cancelViewTouches();
}

} // namespace ui
