/*
 * Runs touch sequences through a state machine shared by tap, long-press, swipe and pan
 * recognizers. The touch system calls the touches callbacks; each subclass stores its start data,
 * calls the base touchesBegan so the touches are kept, and decides when to move state through
 * setState. setState asks shouldBegin when leaving Possible, records the state, tells the touch
 * system and runs each live target's handler; Failed and Possible stay silent. Time comes from the
 * shared clock, and the long press waits on a main run loop timer.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/TouchSystem.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Straight-line distance, used for every movement threshold below.
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(const std::weak_ptr<const void>& target, const std::string& action,
                                  Handler handler) {
    // `locked` may be null when the target has already expired; its address then becomes a null
    // id.
    auto locked = target.lock();
    std::weak_ptr<const void> none;
    // A weak pointer that owns nothing orders equal to an empty one both ways, so this is true
    // only for a real target, even an expired one.
    bool hasTarget = target.owner_before(none) || none.owner_before(target);
    // Duplicates are refused only for a real target with a non-empty action; a null target or an
    // empty action always adds a new entry, so adding it twice fires it twice.
    if (hasTarget && !action.empty()) {
        for (auto& t : targets_) {
            if (t.hasTarget && t.id == locked.get() && t.action == action) return;
        }
    }
    // The raw address is kept only to match entries later and is never dereferenced.
    targets_.push_back({target, locked.get(), hasTarget, action, std::move(handler)});
}

void GestureRecognizer::removeTarget(const std::weak_ptr<const void>& target, const std::string& action) {
    // An empty or expired target yields a null id.
    auto id = target.lock().get();
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const Target& t) {
                                      // A null id matches every entry and an empty action matches
                                      // every action, so removeTarget({}, "") clears all targets.
                                      return (!id || t.id == id) && (action.empty() || t.action == action);
                                  }),
                   targets_.end());
}

void GestureRecognizer::setEnabled(bool on) {
    enabled_ = on;
    // Disabling mid-gesture moves a recognized gesture to Cancelled, which its targets are told
    // about.
    if (!on && hasRecognized()) setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const std::shared_ptr<View>& view) const {
    // With no current touch the location is the origin.
    if (touches_.empty()) return {};
    return touches_.front()->locationInView(view);
}

double GestureRecognizer::now() const {
    return core::Clock::current().now();
}

void GestureRecognizer::touchesBegan(const Touches& touches) {
    // Keeps the whole touch list; the subclasses read only its first touch.
    touches_ = touches;
}
void GestureRecognizer::touchesMoved(const Touches&) {}
void GestureRecognizer::touchesEnded(const Touches&) {
    // A gesture still Possible at release fails; subclasses that recognize on release skip this
    // call or set state first.
    if (state_ == GestureState::Possible) setState(GestureState::Failed);
}
void GestureRecognizer::touchesCancelled(const Touches&) {
    // Cancelled is sent only for Began or Changed; from Possible or Ended the gesture fails
    // silently, since setState sends nothing for Failed.
    setState(hasRecognized() && state_ != GestureState::Ended ? GestureState::Cancelled
                                                              : GestureState::Failed);
}

void GestureRecognizer::reset() {
    // Targets, enabled flag and shouldBegin survive a reset.
    state_ = GestureState::Possible;
    touches_.clear();
}

void GestureRecognizer::setState(GestureState s) {
    // shouldBegin is asked only when leaving Possible for Began or Ended, the latter covering
    // discrete gestures; a refusal turns the move into a silent failure.
    if (state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended) &&
        shouldBegin && !shouldBegin(*this)) {
        s = GestureState::Failed;
    }
    state_ = s;
    // Failed and Possible reach neither the touch system nor the handlers.
    if (s == GestureState::Failed || s == GestureState::Possible) return;
    // Keeps the recognizer alive while handlers run; it must already be owned by a shared_ptr for
    // this call to work.
    auto self = shared_from_this(); // a target may drop the view
    TouchSystem::shared().recognizerChanged(*this);
    // Iterates a copy so a handler may add or remove targets without disturbing the loop.
    for (auto& t : std::vector(targets_)) {
        // Entries whose real target has gone are skipped; null-target entries always fire.
        if (t.hasTarget && t.target.expired()) continue;
        if (t.handler) t.handler(*this);
    }
}

// ---- tap

void TapGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    start_ = touches.front()->windowLocation();
    // The tap count restarts when the gap since the last lift exceeds maximumTapInterval: a lift
    // at 1.0 and a touch at 1.5 gives 0.5 > 0.35, so taps_ becomes 0.
    if (lastUp_ >= 0 && now() - lastUp_ > maximumTapInterval) taps_ = 0;
}

void TapGestureRecognizer::touchesMoved(const Touches& touches) {
    // Moving further than allowableMovement from this touch-down fails the tap.
    if (distance(touches.front()->windowLocation(), start_) > allowableMovement)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches) {
    if (distance(touches.front()->windowLocation(), start_) > allowableMovement) {
        setState(GestureState::Failed);
        return;
    }
    // Each clean lift counts one tap; short of numberOfTapsRequired the state stays Possible,
    // because the base touchesEnded is not called.
    ++taps_;
    lastUp_ = now();
    if (taps_ >= numberOfTapsRequired) {
        taps_ = 0;
        setState(GestureRecognized);
    }
}

void TapGestureRecognizer::reset() {
    // While still Possible the count and last lift survive reset, so the taps of a multi-tap
    // sequence carry across touches; after recognition or failure they start over.
    if (state() != GestureState::Possible) taps_ = 0, lastUp_ = -1;
    GestureRecognizer::reset();
}

// ---- long press

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    // Invalidated before release so a pending fire cannot begin the gesture later.
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    start_ = touches.front()->windowLocation();
    // A zero or negative duration begins at touch-down with no timer.
    if (minimumPressDuration <= 0) {
        setState(GestureState::Began);
        return;
    }
    // The timer holds only a weak reference, so it never keeps the recognizer alive; the cast back
    // is valid because the pointer came from this object.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = core::RunLoop::main().after(
        minimumPressDuration,
        [weak] {
            auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
            // Does nothing if the recognizer is gone, has left Possible, or was reset (reset
            // empties touches_).
            if (!self || self->state() != GestureState::Possible || self->touches_.empty()) return;
            self->timer_.reset();
            self->setState(GestureState::Began);
        },
        core::RunLoopMode::Common);
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches) {
    if (state() == GestureState::Possible) {
        // Before the press begins, drifting too far cancels the timer and fails.
        if (distance(touches.front()->windowLocation(), start_) > allowableMovement) {
            cancelTimer();
            setState(GestureState::Failed);
        }
    } else if (hasRecognized()) {
        // After beginning, every move is reported as Changed.
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches& touches) {
    // The timer is cancelled first so it cannot fire after release; an unbegun press goes to the
    // base, which fails it.
    cancelTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else
        GestureRecognizer::touchesEnded(touches);
}

void LongPressGestureRecognizer::touchesCancelled(const Touches& touches) {
    cancelTimer();
    GestureRecognizer::touchesCancelled(touches);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    GestureRecognizer::reset();
}

// ---- swipe

void SwipeGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    start_ = touches.front()->windowLocation();
    startTime_ = now();
}

bool SwipeGestureRecognizer::evaluate(const Touch& t, bool ending) {
    if (now() - startTime_ > maximumDuration) {
        setState(GestureState::Failed);
        return true;
    }
    Point p = t.windowLocation();
    double dx = p.x - start_.x, dy = p.y - start_.y;
    // The larger axis decides the direction; a tie counts as horizontal.
    bool horizontal = std::abs(dx) >= std::abs(dy);
    uint32_t dir = horizontal ? (dx > 0 ? SwipeDirection::Right : SwipeDirection::Left)
                              : (dy > 0 ? SwipeDirection::Down : SwipeDirection::Up);
    double along = horizontal ? std::abs(dx) : std::abs(dy);
    double across = horizontal ? std::abs(dy) : std::abs(dx);
    // Needs minimumDistance along the axis and at most half that travel across it: dx 40, dy 15
    // decides Right (15 <= 20); dx 40, dy 25 stays undecided (25 > 20). A direction outside the
    // `direction` mask fails.
    if (along >= minimumDistance && across <= along / 2) {
        setState((direction & dir) ? GestureRecognized : GestureState::Failed);
        return true;
    }
    // Still undecided at release means failure.
    if (ending) setState(GestureState::Failed);
    return ending;
}

void SwipeGestureRecognizer::touchesMoved(const Touches& touches) {
    if (state() == GestureState::Possible) evaluate(*touches.front(), false);
}

void SwipeGestureRecognizer::touchesEnded(const Touches& touches) {
    if (state() == GestureState::Possible) evaluate(*touches.front(), true);
}

// ---- pan

void PanGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    // All three samples start at touch-down, so before any move dt is 0 and velocity is zero.
    start_ = last_ = previous_ = touches.front()->windowLocation();
    lastTime_ = previousTime_ = now();
}

void PanGestureRecognizer::touchesMoved(const Touches& touches) {
    Point p = touches.front()->windowLocation();
    // Shifts the last sample to previous so velocity covers only the latest move.
    previous_ = last_, previousTime_ = lastTime_;
    last_ = p, lastTime_ = now();
    if (state() == GestureState::Possible) {
        // Begins once the distance from touch-down reaches minimumMovement: from (0,0) to (6,8) is
        // exactly 10, so a threshold of 10 begins.
        if (distance(p, start_) >= minimumMovement) setState(GestureState::Began);
    } else if (hasRecognized()) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches) {
    Point p = touches.front()->windowLocation();
    // A release at the last moved point keeps the old samples, so velocity still reflects the
    // final real move.
    if (p != last_) previous_ = last_, previousTime_ = lastTime_, last_ = p, lastTime_ = now();
    // Decides the end itself without the base: recognized pans end, others fail.
    if (hasRecognized())
        setState(GestureState::Ended);
    else
        setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const Touches& touches) {
    GestureRecognizer::touchesCancelled(touches);
}

Point PanGestureRecognizer::translationInView(const std::shared_ptr<View>& view) const {
    // Without a view the translation is in window coordinates.
    if (!view) return {last_.x - start_.x, last_.y - start_.y};
    Point a = view->convertPointFrom(start_, nullptr), b = view->convertPointFrom(last_, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const std::shared_ptr<View>& view) {
    // Move the origin so the translation now reads `translation` (window scale).
    Point t = translation;
    if (view) {
        // Maps the view's origin and the translation to the window and subtracts, which turns the
        // view-space vector into a window-space one.
        Point o = view->convertPointTo({0, 0}, nullptr), q = view->convertPointTo(translation, nullptr);
        t = {q.x - o.x, q.y - o.y};
    }
    // Moves the start so the current translation reads `translation`: with last at (50,50) and a
    // translation of (0,0), start becomes (50,50).
    start_ = {last_.x - t.x, last_.y - t.y};
}

Point PanGestureRecognizer::velocityInView(const std::shared_ptr<View>& view) const {
    // Velocity is the last move divided by its time; a zero or negative interval gives zero.
    double dt = lastTime_ - previousTime_;
    if (dt <= 0) return {};
    Point a = previous_, b = last_;
    if (view) a = view->convertPointFrom(a, nullptr), b = view->convertPointFrom(b, nullptr);
    return {(b.x - a.x) / dt, (b.y - a.y) / dt};
}

} // namespace ui
