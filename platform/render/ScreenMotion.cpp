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

class MotionWalk {
  public:
    explicit MotionWalk(ScreenMotion& motion) : motion_(motion) {}

    void window(const std::shared_ptr<ui::Window>& w) {
        origin_ = w->frame().origin;
        view(*w);
    }

  private:
    void changesAt(double t) {
        if (t >= 0 && (motion_.nextChange < 0 || t < motion_.nextChange)) motion_.nextChange = t;
    }

    void moving(const ui::View& v) {
        ui::Rect r = v.convertRectTo(v.bounds(), nullptr);
        motion_.movingAreas.push_back(r.offsetBy(origin_.x, origin_.y));
    }

    // Skips what the renderer skips: hidden views, invisible ones and those
    // collapsed to nothing, unless an animation is bringing them back.
    void view(const ui::View& v) {
        if (v.isHidden()) return;
        if (v.hasRunningAnimations()) motion_.smooth = true;
        else if (v.presentationAlpha() <= 0.01) return;
        ui::AffineTransform t = v.presentationTransform();
        if (std::abs(t.a * t.d - t.b * t.c) < 1e-9 && !v.hasRunningAnimations()) return;

        if (auto* image = dynamic_cast<const ui::ImageView*>(&v); image && image->isAnimating()) {
            changesAt(image->nextFrameTime());
            moving(v);
        } else if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&v);
                   spinner && spinner->isAnimating()) {
            motion_.smooth = true;
            moving(v);
        }
        for (const auto& child : v.subviews())
            view(*child);
    }

    ScreenMotion& motion_;
    ui::Point origin_;
};

} // namespace

ScreenMotion ScreenMotion::scan() {
    auto& clock = core::Clock::current();
    ScreenMotion motion;
    MotionWalk walk(motion);
    for (const auto& w : ui::Application::shared().windows())
        walk.window(w);
    auto& app = ui::Application::shared();
    if (!app.isStatusBarHidden()) {
        // The status bar shows hours and minutes.
        double local = clock.wallTime() + clock.timeZoneOffset();
        double toNextMinute = 60 - std::fmod(local, 60.0);
        double t = clock.now() + toNextMinute;
        if (motion.nextChange < 0 || t < motion.nextChange) motion.nextChange = t;
    }
    return motion;
}

} // namespace render
