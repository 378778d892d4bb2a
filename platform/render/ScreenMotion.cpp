/*
 * Walks every window's view tree depth-first and folds what it finds into one ScreenMotion:
 * whether anything animates continuously, and the earliest clock time at which something that
 * changes in steps will next change. scanView prunes the same views the renderer leaves out, so
 * motion in an undrawn subtree never asks for a frame. changesAt keeps only the minimum of the
 * times offered. The status bar, when shown, adds the moment the local minute turns.
 */
#include "platform/render/ScreenMotion.h"

#include "platform/core/Clock.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace render {

namespace {

// Keeps the earliest time offered; a negative time means no step to come and is ignored, while a
// nextChange of -1 means nothing was recorded yet.
void changesAt(ScreenMotion& motion, double t) {
    if (t >= 0 && (motion.nextChange < 0 || t < motion.nextChange)) motion.nextChange = t;
}

// Skips what the renderer skips: hidden views, invisible ones and those
// collapsed to nothing, unless an animation is bringing them back.
void scanView(ScreenMotion& motion, const ui::View& v) {
    if (v.isHidden()) return;
    bool animated = v.hasRunningAnimations();
    if (animated) motion.smooth = true;
    ui::AffineTransform t = v.presentationTransform();
    // A transform with a near-zero determinant squashes the view to a line or a point. An animated
    // view is still scanned, since its animation may restore alpha or scale.
    if (!animated && (v.presentationAlpha() <= 0.01 || std::abs(t.a * t.d - t.b * t.c) < 1e-9)) return;

    // A frame-animated image adds its next frame's time; a running spinner turns every frame into
    // a change.
    if (auto* image = dynamic_cast<const ui::ImageView*>(&v); image && image->isAnimating())
        changesAt(motion, image->nextFrameTime());
    else if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&v);
             spinner && spinner->isAnimating())
        motion.smooth = true;
    for (const auto& child : v.subviews())
        scanView(motion, *child);
}

} // namespace

ScreenMotion ScreenMotion::scan() {
    ScreenMotion motion;
    auto& app = ui::Application::shared();
    for (const auto& w : app.windows())
        scanView(motion, *w);
    if (!app.isStatusBarHidden()) {
        // The status bar shows hours and minutes.
        auto& clock = core::Clock::current();
        double local = clock.wallTime() + clock.timeZoneOffset();
        // Seconds left to the next local minute, added to the monotonic clock: local 125.3 gives
        // fmod 5.3, so the change falls at now() + 54.7.
        changesAt(motion, clock.now() + 60 - std::fmod(local, 60.0));
    }
    return motion;
}

} // namespace render
