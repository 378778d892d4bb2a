/*
 * Keeps a stack of open animation groups that view property changes attach to, turns each group's
 * timing into a curved progress value, and ends groups with a run-loop timer. beginAnimations or
 * animateWithDuration pushes a group, and the setters configure only the innermost open group.
 * commitAnimations, or the end of an animation block, pops that group and commits it, which stamps
 * its start time and schedules stop(true) after the delay plus the total length. stop runs once,
 * calling the delegate or selector and then the completion.
 */
#include "platform/ui/AnimationGroup.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"

#include <cmath>

namespace ui {

namespace {

// Groups opened by beginAnimations or an animation block, innermost last.
std::vector<std::shared_ptr<AnimationGroup>>& openGroups() {
    static std::vector<std::shared_ptr<AnimationGroup>> groups;
    return groups;
}

bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}

double now() {
    return core::Clock::current().now();
}

// Cubic bezier from (0,0) to (1,1) with control points (x1,y1), (x2,y2).
double bezier(double x1, double y1, double x2, double y2, double x) {
    // Bezier coordinate at parameter t with end points fixed at 0 and 1.
    auto coord = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    // Bisects for the t whose x coordinate is x; 60 halvings shrink the interval far below double
    // precision, then y is read at that t.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        if (coord(x1, x2, t) < x)
            lo = t;
        else
            hi = t;
    }
    return coord(y1, y2, t);
}

void commit(const std::shared_ptr<AnimationGroup>& g) {
    g->committed = true;
    g->start = now() + g->delay;
    // Repeating-forever groups get no timer, so only stop() from elsewhere ends them.
    if (g->repeatForever) return; // ends only when removed
    // The lambda holds its own reference to g, so the group outlives its views' references until
    // it stops.
    g->timer = core::RunLoop::main().after(
        g->delay + g->totalLength(), [g] { g->stop(true); }, core::RunLoopMode::Common);
}

uint32_t curveBits(uint32_t options) {
    // Keeps only bits 16 and 17; any value the switch does not name falls to EaseInOut.
    return options & (3u << 16);
}

} // namespace

double applyCurve(AnimationCurve curve, double x) {
    x = std::clamp(x, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear:
        return x;
    case AnimationCurve::EaseIn:
        return bezier(0.42, 0, 1, 1, x);
    case AnimationCurve::EaseOut:
        return bezier(0, 0, 0.58, 1, x);
    case AnimationCurve::EaseInOut:
        return bezier(0.42, 0, 0.58, 1, x);
    }
    return x;
}

AffineTransform interpolateTransform(const AffineTransform& a, const AffineTransform& b, double t) {
    struct Parts {
        double sx, sy, rot, tx, ty;
    };
    auto split = [](const AffineTransform& m) {
        double sx = std::hypot(m.a, m.b);
        double rot = std::atan2(m.b, m.a);
        // The determinant divided by sx recovers a signed y scale, so a flip shows up as a
        // negative sy.
        double sy = sx == 0 ? std::hypot(m.c, m.d) : (m.a * m.d - m.b * m.c) / sx;
        return Parts{sx, sy, rot, m.tx, m.ty};
    };
    Parts p = split(a), q = split(b);
    // Rotation is interpolated as a plain angle between the two atan2 results.
    double rot = lerp(p.rot, q.rot, t);
    AffineTransform m = AffineTransform::scale(lerp(p.sx, q.sx, t), lerp(p.sy, q.sy, t))
                            .concat(AffineTransform::rotation(rot));
    m.tx = lerp(p.tx, q.tx, t);
    m.ty = lerp(p.ty, q.ty, t);
    return m;
}

double AnimationGroup::totalLength() const {
    // A repeat count of 0 means one cycle; fractional counts scale the length, e.g. duration 0.4
    // and count 2.5 give 1.0 s.
    return duration * (repeatCount > 0 ? repeatCount : 1);
}

bool AnimationGroup::isOver(double t) const {
    if (stopped) return true;
    // An uncommitted or forever-repeating group is never over until stop() marks it.
    if (!committed || repeatForever) return false;
    return t >= start + totalLength();
}

double AnimationGroup::progress(double t) const {
    if (!committed || t <= start) return 0;
    if (duration <= 0 || isOver(t)) return 1;
    // Example: start 10, duration 2, t 13.5 gives cycles 1.75, whole 1, x 0.75; with autoreverses
    // the odd cycle flips x to 0.25 before the curve.
    double cycles = (t - start) / duration;
    double whole = std::floor(cycles);
    double x = cycles - whole;
    if (autoreverses && static_cast<long>(whole) % 2 == 1) x = 1 - x;
    return applyCurve(curve, x);
}

void AnimationGroup::stop(bool finished) {
    // The stopped flag makes repeat calls, including the timer after an early stop, do nothing.
    if (stopped) return;
    stopped = true;
    if (timer) timer->invalidate();
    timer.reset();
    if (hasDelegate) {
        // The selector replaces the delegate method, and either runs only while the delegate is
        // still alive.
        if (auto d = delegate.lock()) {
            if (didStopSelector)
                didStopSelector(name, finished, context);
            else
                d->animationDidStop(name, finished, context);
        }
    }
    // Moving the completion out first means it can run at most once.
    if (auto c = std::move(completion)) c(finished);
    didStopSelector = nullptr;
}

std::shared_ptr<AnimationGroup> AnimationGroup::current() {
    auto& groups = openGroups();
    // Property setters see no group while animations are disabled, so their changes apply at once.
    if (!animationsEnabled() || groups.empty()) return nullptr;
    return groups.back();
}

void View::beginAnimations(const std::string& name, void* context) {
    auto g = std::make_shared<AnimationGroup>();
    g->name = name;
    g->context = context;
    openGroups().push_back(g);
}

namespace {
// Unlike current(), ignores the enabled flag, so setters still configure a group opened while
// animations are off.
AnimationGroup* openGroup() {
    return openGroups().empty() ? nullptr : openGroups().back().get();
}
} // namespace

void View::setAnimationDuration(double seconds) {
    if (auto g = openGroup()) g->duration = std::max(0.0, seconds);
}
void View::setAnimationDelay(double seconds) {
    if (auto g = openGroup()) g->delay = std::max(0.0, seconds);
}
void View::setAnimationCurve(AnimationCurve curve) {
    if (auto g = openGroup()) g->curve = curve;
}
void View::setAnimationRepeatCount(double count) {
    if (auto g = openGroup()) g->repeatCount = std::max(0.0, count);
}
void View::setAnimationRepeatAutoreverses(bool on) {
    if (auto g = openGroup()) g->autoreverses = on;
}
void View::setAnimationBeginsFromCurrentState(bool) {
    // Animations always start from what is on screen.
}
void View::setAnimationDelegate(std::weak_ptr<AnimationDelegate> delegate) {
    if (auto g = openGroup()) {
        // Recorded at set time: a delegate already gone counts as none.
        g->hasDelegate = !delegate.expired();
        g->delegate = std::move(delegate);
    }
}
void View::setAnimationDidStopSelector(std::function<void(const std::string&, bool, void*)> selector) {
    if (auto g = openGroup()) g->didStopSelector = std::move(selector);
}

void View::commitAnimations() {
    auto& groups = openGroups();
    if (groups.empty()) return;
    auto g = groups.back();
    groups.pop_back();
    commit(g);
}

void View::setAnimationsEnabled(bool on) {
    animationsEnabled() = on;
}
bool View::areAnimationsEnabled() {
    return animationsEnabled();
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, uint32_t options,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
    auto g = std::make_shared<AnimationGroup>();
    g->duration = std::max(0.0, duration);
    g->delay = std::max(0.0, delay);
    switch (curveBits(options)) {
    case AnimationOption::CurveEaseIn:
        g->curve = AnimationCurve::EaseIn;
        break;
    case AnimationOption::CurveEaseOut:
        g->curve = AnimationCurve::EaseOut;
        break;
    case AnimationOption::CurveLinear:
        g->curve = AnimationCurve::Linear;
        break;
    default:
        g->curve = AnimationCurve::EaseInOut;
    }
    g->repeatForever = (options & AnimationOption::Repeat) != 0;
    g->autoreverses = (options & AnimationOption::Autoreverse) != 0;
    g->completion = std::move(completion);
    // Pushed so that property changes made inside the block attach to g through current().
    openGroups().push_back(g);
    if (animations) animations();
    auto& groups = openGroups();
    // Pops only when g is still on top.
    if (!groups.empty() && groups.back() == g) groups.pop_back();
    commit(g);
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    // Restores the earlier value rather than true, so nested calls keep the outer call's setting.
    bool was = animationsEnabled();
    animationsEnabled() = false;
    if (changes) changes();
    animationsEnabled() = was;
}

} // namespace ui
