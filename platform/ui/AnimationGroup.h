#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}

namespace ui {

// One committed (or still open) view animation: its timing and what runs
// when it stops. Property animations of views point at their group.
struct AnimationGroup {
    std::string name;
    void* context = nullptr;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0; // 0 = once
    bool repeatForever = false;
    bool autoreverses = false;
    bool hasDelegate = false;
    std::weak_ptr<AnimationDelegate> delegate;
    std::function<void(const std::string&, bool, void*)> didStopSelector;
    std::function<void(bool)> completion;

    bool committed = false;
    bool stopped = false;
    double start = 0; // clock time the movement begins (after the delay)
    std::shared_ptr<core::Timer> timer;

    // Progress 0..1 (after the curve) at clock time `now`.
    double progress(double now) const;
    bool isOver(double now) const;
    double totalLength() const;
    // Ends the group once: finished = false when it was stopped early.
    void stop(bool finished);

    static std::shared_ptr<AnimationGroup> current();
};

// Timing curve value at x in 0..1.
double applyCurve(AnimationCurve curve, double x);
// Interpolates transforms through scale, rotation and translation.
AffineTransform interpolateTransform(const AffineTransform& a, const AffineTransform& b, double t);

} // namespace ui
