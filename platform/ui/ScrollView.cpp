/*
 * Turns pan gestures and offset requests into moves of the bounds origin. handlePan follows the
 * finger from the offset at drag start, rubber-banding past the edges, and on release picks a
 * resting offset (a page when paging) that animateTo reaches through a repeating timer.
 * applyOffset is the one place the bounds change, so every move reaches contentOffsetChanged and
 * the delegate's didScroll. Each stop bumps animationId_, so a step from an older timer ends
 * itself; the main run loop is in Tracking mode while a drag or settle runs and in Default after.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/AnimationGroup.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutValues.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// One animation step per frame at 60 frames a second.
constexpr double frameInterval = 1.0 / 60;
double now() {
    return core::Clock::current().now();
}
} // namespace

ScrollView::ScrollView() : pan_(std::make_shared<PanGestureRecognizer>()) {
    setClipsToBounds(true);
    pan_->addTarget([this](GestureRecognizer& g) {
        // The recognizer lives only as long as this view holds it.
        if (g.view().get() == this) handlePan();
    });
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() {
    stopAnimation();
    // A drag or settle cut short by destruction never reaches the code that sets Default mode, so
    // it is set here.
    if (dragging_ || decelerating_) core::RunLoop::main().setMode(core::RunLoopMode::Default);
}

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
}

Point ScrollView::minimumOffset() const {
    return {-inset_.left, -inset_.top};
}

// Example: content 1000 high, no insets, bounds 568 high gives a top limit of 432; content shorter
// than the bounds gives the minimum, so it cannot rest elsewhere.
Point ScrollView::maximumOffset() const {
    Point lo = minimumOffset();
    return {std::max(lo.x, contentSize_.width + inset_.right - bounds().width()),
            std::max(lo.y, contentSize_.height + inset_.bottom - bounds().height())};
}

Point ScrollView::clamp(Point p) const {
    Point lo = minimumOffset(), hi = maximumOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::applyOffset(Point p) {
    Rect b = bounds();
    // No change means no layout and no didScroll; the offset is not clamped here.
    if (b.origin == p) return;
    b.origin = p;
    setBounds(b);
    contentOffsetChanged();
    // Holds the view alive through the delegate call even if the delegate drops its last
    // reference; the view must be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point p, bool animated) {
    stopAnimation();
    if (!animated) return applyOffset(p);
    animateTo(p, false);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect view = bounds();
    Point o = view.origin;
    // Moves the least needed: with the view at y 0 to 568 and the rect at 600 to 650, o.y becomes
    // 82; for a rect taller than the view the top-edge check runs last and wins.
    if (rect.maxX() > view.maxX()) o.x = rect.maxX() - view.width();
    if (rect.minX() < o.x) o.x = rect.minX();
    if (rect.maxY() > view.maxY()) o.y = rect.maxY() - view.height();
    if (rect.minY() < o.y) o.y = rect.minY();
    setContentOffset(clamp(o), animated);
}

void ScrollView::stopAnimation() {
    // Any step already queued from the old timer sees a different id and invalidates itself.
    ++animationId_;
    if (animation_) animation_->invalidate();
    animation_.reset();
}

void ScrollView::animateTo(Point target, bool decelerating) {
    stopAnimation();
    Point from = contentOffset();
    double start = now();
    uint64_t id = animationId_;
    std::weak_ptr<View> weak = weak_from_this();
    // Captures the view weakly, so the timer does not keep it alive; x is the elapsed fraction of
    // animationDuration, capped at 1 to finish.
    auto step = [weak, from, target, start, id, decelerating](core::Timer& timer) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->animationId_ != id) return timer.invalidate();
        double x = std::min(1.0, (now() - start) / animationDuration);
        double t = applyCurve(decelerating ? AnimationCurve::EaseOut : AnimationCurve::EaseInOut, x);
        self->applyOffset(lerp(from, target, t));
        // At the end a settle clears decelerating_ and restores Default mode; an offset animation
        // only tells the delegate.
        if (x < 1) return;
        timer.invalidate();
        self->animation_.reset();
        if (decelerating) {
            self->decelerating_ = false;
            self->setTrackingMode(false);
            if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
        } else if (auto d = self->delegate()) {
            d->scrollViewDidEndScrollingAnimation(*self);
        }
    };
    animation_ = core::Timer::scheduled(frameInterval, true, step, core::RunLoopMode::Common);
}

void ScrollView::setTrackingMode(bool on) {
    core::RunLoop::main().setMode(on ? core::RunLoopMode::Tracking : core::RunLoopMode::Default);
}

void ScrollView::handlePan() {
    auto keep = shared_from_this();
    auto state = pan_->state();
    if (state == GestureState::Began) {
        // Refused here, dragging_ stays false, so the gesture's later states return below.
        if (!scrollEnabled_) return;
        stopAnimation();
        decelerating_ = false;
        tracking_ = dragging_ = true;
        dragStart_ = contentOffset();
        setTrackingMode(true);
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    }
    if (!dragging_) return;
    if (state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended) {
        // The translation is the same in the content's coordinates (the
        // scroll only shifts the bounds origin).
        Point t = pan_->translationInView(nullptr);
        // An axis follows the finger only when the content overflows it or always-bounce is set;
        // otherwise it stays at the drag start.
        bool canX = contentSize_.width > bounds().width() || alwaysBounceH_;
        bool canY = contentSize_.height > bounds().height() || alwaysBounceV_;
        Point p{canX ? dragStart_.x - t.x : dragStart_.x, canY ? dragStart_.y - t.y : dragStart_.y};
        if (!bounces_)
            p = clamp(p);
        else {
            // Past the edges the content follows at half speed.
            Point c = clamp(p);
            // Example: minimum y 0 and a raw y of -40 gives -20.
            p = {c.x + (p.x - c.x) / 2, c.y + (p.y - c.y) / 2};
        }
        applyOffset(p);
    }
    if (state != GestureState::Ended && state != GestureState::Cancelled) return;

    tracking_ = dragging_ = false;
    // Clamping the released offset is what springs an overscroll back.
    Point target = clamp(contentOffset());
    if (paging_) {
        double w = bounds().width(), h = bounds().height();
        Point v = pan_->velocityInView(nullptr);
        // Example: width 320, drag started at 320 (page 1), released at 500: round(1.5625) is page
        // 2, offset 640; a velocity of -500 also gives page 2, +500 page 0. The result stays
        // within one page of the start; zero size leaves the offset alone.
        auto page = [](double offset, double start, double size, double velocity) {
            if (size <= 0) return offset;
            double startPage = std::round(start / size);
            double p = std::round(offset / size);
            // A quick flick turns one page even when short of half.
            if (std::abs(velocity) > 300) p = startPage + (velocity < 0 ? 1 : -1);
            return std::clamp(p, startPage - 1, startPage + 1) * size;
        };
        target = clamp(
            {page(contentOffset().x, dragStart_.x, w, v.x), page(contentOffset().y, dragStart_.y, h, v.y)});
    }
    // No distance to cover means no settle, and tracking mode ends at once.
    bool decelerate = target != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
    if (!decelerate) {
        setTrackingMode(false);
        return;
    }
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    animateTo(target, true);
}

// A value that fails to parse returns false; non-boolean values and unknown boolean keys go on to
// View.
bool ScrollView::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "contentSize") {
        auto s = parseSize(v);
        return s ? (setContentSize(*s), true) : false;
    }
    if (key == "contentOffset") {
        auto p = parsePoint(v);
        return p ? (setContentOffset(*p), true) : false;
    }
    if (!v.is_boolean()) return View::setProperty(key, v);
    bool b = v.get<bool>();
    if (key == "pagingEnabled") return paging_ = b, true;
    if (key == "bounces") return bounces_ = b, true;
    if (key == "bouncesZoom") return bouncesZoom_ = b, true;
    if (key == "scrollEnabled") return scrollEnabled_ = b, true;
    if (key == "showsHorizontalScrollIndicator") return showsH_ = b, true;
    if (key == "showsVerticalScrollIndicator") return showsV_ = b, true;
    if (key == "alwaysBounceVertical") return alwaysBounceV_ = b, true;
    if (key == "alwaysBounceHorizontal") return alwaysBounceH_ = b, true;
    return View::setProperty(key, v);
}

} // namespace ui
