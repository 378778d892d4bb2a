#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
// Discrete gestures (tap, swipe) go straight from Possible to Recognized.
constexpr GestureState GestureRecognized = GestureState::Ended;

// Turns a touch sequence into a gesture and tells its targets. The touch
// system feeds it the touches of its view and the view's subviews.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    using Handler = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer();

    // Idempotent per (target, action), like controls. A null target always fires.
    void addTarget(const std::weak_ptr<const void>& target, const std::string& action, Handler handler);
    void addTarget(Handler handler) { addTarget({}, "", std::move(handler)); }
    void removeTarget(const std::weak_ptr<const void>& target, const std::string& action);

    GestureState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool on) { cancelsTouches_ = on; }
    // Asked before leaving Possible; returning false fails the gesture.
    std::function<bool(GestureRecognizer&)> shouldBegin;

    // Where the gesture is (the current touch) in `view`'s coordinates.
    Point locationInView(const std::shared_ptr<View>& view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // Fed by the touch system.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);
    // Back to Possible after a sequence ends.
    virtual void reset();

    // Used by View and the touch system.
    void attachTo(std::weak_ptr<View> view) { view_ = std::move(view); }
    bool isActive() const {
        return enabled_ && state_ != GestureState::Failed && state_ != GestureState::Cancelled;
    }
    bool hasRecognized() const {
        return state_ == GestureState::Began || state_ == GestureState::Changed ||
               state_ == GestureState::Ended;
    }

  protected:
    // Moves to `s`, sends actions for Began/Changed/Ended/Cancelled and tells
    // the touch system, which cancels the view's touches when asked to.
    void setState(GestureState s);
    double now() const;
    Touches touches_;

  private:
    struct Target {
        std::weak_ptr<const void> target;
        const void* id;
        bool hasTarget;
        std::string action;
        Handler handler;
    };
    std::vector<Target> targets_;
    std::weak_ptr<View> view_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouches_ = true;
};

class TapGestureRecognizer : public GestureRecognizer {
  public:
    int numberOfTapsRequired = 1;
    double allowableMovement = 10;
    double maximumTapInterval = 0.35;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

  private:
    Point start_;
    int taps_ = 0;
    double lastUp_ = -1;
};

// Begins once a press has lasted minimumPressDuration on the clock (at
// touch-down when it is 0), changes while the finger moves, ends at release.
class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void reset() override;

  private:
    void cancelTimer();
    Point start_;
    std::shared_ptr<core::Timer> timer_;
};

namespace SwipeDirection {
constexpr uint32_t Right = 1 << 0;
constexpr uint32_t Left = 1 << 1;
constexpr uint32_t Up = 1 << 2;
constexpr uint32_t Down = 1 << 3;
} // namespace SwipeDirection

// Recognized when the finger travels far enough, quickly enough, mostly in
// one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    uint32_t direction = SwipeDirection::Right;
    double minimumDistance = 30;
    double maximumDuration = 0.5;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

  private:
    // Recognizes or fails from the travel so far; true once decided.
    bool evaluate(const Touch& t, bool ending);
    Point start_;
    double startTime_ = 0;
};

// Begins after the finger moves `minimumMovement` points; changes with each
// move; ends at release.
class PanGestureRecognizer : public GestureRecognizer {
  public:
    double minimumMovement = 10;

    Point translationInView(const std::shared_ptr<View>& view) const;
    void setTranslation(Point translation, const std::shared_ptr<View>& view);
    // Points per second over the last move.
    Point velocityInView(const std::shared_ptr<View>& view) const;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

  private:
    Point start_; // window coordinates the translation counts from
    Point last_, previous_;
    double lastTime_ = 0, previousTime_ = 0;
};

} // namespace ui
