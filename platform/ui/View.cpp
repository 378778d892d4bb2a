/*
 * Implements the view, a node in a tree whose geometry is stored as centre, bounds and transform,
 * with the frame derived from them. When an AnimationGroup is current, a setter of an animatable
 * property records a from/to pair, and the presentation getters blend between the two by the
 * group's progress. Without a current group, a set cancels that property's animation. Adding and
 * removing subviews runs the superview and window hooks in a fixed order, and bounds changes
 * autoresize children by their masks. Hit testing and coordinate conversion walk the superview
 * chain.
 */
#include "platform/ui/View.h"

#include "platform/core/Clock.h"
#include "platform/ui/AnimationGroup.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

double now() {
    return core::Clock::current().now();
}

Point boundsMid(const Rect& b) {
    return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
}

// The bounds are centred on the origin, the transform's linear part is applied, and the result is
// shifted by the centre plus the translation. For example, bounds 100x50, centre (200,100) and the
// identity transform give frame (150,75,100,50).
Rect frameFrom(Point center, const Rect& bounds, const AffineTransform& t) {
    Rect local(-bounds.width() / 2, -bounds.height() / 2, bounds.width(), bounds.height());
    Rect r = t.isIdentity() ? local : AffineTransform{t.a, t.b, t.c, t.d, 0, 0}.applyToRect(local);
    return r.offsetBy(center.x + t.tx, center.y + t.ty);
}

// Most values interpolate linearly; transforms use interpolateTransform instead.
template <class T> T blend(const T& a, const T& b, double t) {
    return lerp(a, b, t);
}
template <> AffineTransform blend(const AffineTransform& a, const AffineTransform& b, double t) {
    return interpolateTransform(a, b, t);
}

// Calls willMoveToWindow on a subtree before a window change.
void willMoveSubtree(View& v, const std::shared_ptr<Window>& w) {
    // Each parent is told before its subviews, depth first.
    v.willMoveToWindow(w);
    for (auto& s : v.subviews())
        willMoveSubtree(*s, w);
}
void didMoveSubtree(View& v) {
    v.didMoveToWindow();
    for (auto& s : v.subviews())
        didMoveSubtree(*s);
}

// Shares `delta`, the change of the superview's length along one axis, among
// the flexible parts (leading margin, length, trailing margin) in proportion
// to their current sizes, or evenly when they are all empty.
void resizeAxis(double& origin, double& length, double oldSuper, double delta, const bool flexible[3]) {
    // Negative parts count as zero, so no weight is negative. The trailing margin is never set: it
    // is whatever remains after origin and length change.
    const double parts[3] = {std::max(origin, 0.0), std::max(length, 0.0),
                             std::max(oldSuper - origin - length, 0.0)};
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        sum += parts[i];
        ++count;
    }
    if (count == 0) return;
    // For example, growing the superview by 30 with a flexible left margin of 10 and width of 50
    // (sum 60) gives the margin 5 and the width 25. If both were zero, each would get 15.
    auto share = [&](int i) { return sum > 0 ? delta * parts[i] / sum : delta / count; };
    if (flexible[0]) origin += share(0);
    if (flexible[1]) length = std::max(0.0, length + share(1));
}

} // namespace

// Each view owns a layer from construction on.
View::View() : layer_(std::make_shared<Layer>()) {}

View::View(const Rect& frame) : View() {
    setFrame(frame);
}

View::~View() = default;

// ---- geometry

Rect View::frame() const {
    return frameFrom(center_, bounds_, transform_);
}

void View::setFrame(const Rect& f) {
    // standardized makes negative sizes positive first. The frame is then kept as a centre plus a
    // bounds size, leaving the bounds origin unchanged.
    Rect r = f.standardized();
    setCenter(r.center());
    Rect b = bounds_;
    b.size = r.size;
    setBounds(b);
}

void View::setBounds(const Rect& b) {
    if (b == bounds_) return;
    animateProperty(boundsAnim_, presentationBounds(), b);
    // Children autoresize against the old size, so it is captured first. A change of origin only
    // skips layout and autoresizing.
    const Size oldSize = bounds_.size;
    bounds_ = b;
    if (b.size == oldSize) return;
    setNeedsLayout();
    if (!autoresizesSubviews_) return;
    // The loop iterates a copy, so a child that changes the subview list while resizing does not
    // break it.
    for (auto& s : std::vector(subviews_))
        s->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSize) {
    auto parent = superview();
    if (!parent || autoresizingMask_ == Autoresizing::None) return;
    const Size now = parent->bounds_.size;
    const uint32_t m = autoresizingMask_;
    const bool across[3] = {(m & Autoresizing::FlexibleLeftMargin) != 0,
                            (m & Autoresizing::FlexibleWidth) != 0,
                            (m & Autoresizing::FlexibleRightMargin) != 0};
    const bool down[3] = {(m & Autoresizing::FlexibleTopMargin) != 0, (m & Autoresizing::FlexibleHeight) != 0,
                          (m & Autoresizing::FlexibleBottomMargin) != 0};
    // The current frame is reshaped one axis at a time, using the parent's old size and its size
    // now.
    const Rect old = frame();
    double x = old.x(), y = old.y(), w = old.width(), h = old.height();
    resizeAxis(x, w, oldSize.width, now.width - oldSize.width, across);
    resizeAxis(y, h, oldSize.height, now.height - oldSize.height, down);
    const Rect moved(x, y, w, h);
    if (moved == old) return;
    if (transform_.isIdentity()) return setFrame(moved);
    // A transformed view keeps its size and follows with its centre.
    Point c = moved.center(), was = old.center();
    setCenter({center_.x + c.x - was.x, center_.y + c.y - was.y});
}

void View::setCenter(Point c) {
    if (c == center_) return;
    animateProperty(centerAnim_, presentationCenter(), c);
    center_ = c;
}

void View::setTransform(const AffineTransform& t) {
    if (t == transform_) return;
    animateProperty(transformAnim_, presentationTransform(), t);
    transform_ = t;
}

void View::setAlpha(double a) {
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) return;
    animateProperty(alphaAnim_, presentationAlpha(), a);
    alpha_ = a;
}

void View::setBackgroundColor(std::optional<Color> c) {
    if (c == background_) return;
    animateProperty(colorAnim_, presentationBackgroundColor().value_or(Color::clear()),
                    c.value_or(Color::clear()));
    background_ = c;
    setNeedsDisplay();
}

// This runs before the model value changes and starts from the current presentation value, so a
// new animation begins from where the old one appears on screen.
template <class T> void View::animateProperty(Anim<T>& anim, const T& from, const T& to) {
    auto g = AnimationGroup::current();
    if (!g) {
        anim.reset(); // a plain set ends any animation of the property
        return;
    }
    // The group is stored with the pair, so the property follows that group's timing.
    anim = PropertyAnimation<T>{from, to, g};
}

template <class T> T View::presented(const Anim<T>& anim, const T& model) const {
    if (!anim) return model;
    double t = now();
    const auto& g = *anim->group;
    // Once the group is over the model value shows, so finished animations need no cleanup.
    if (g.isOver(t)) return model;
    return blend(anim->from, anim->to, g.progress(t));
}

Point View::presentationCenter() const {
    return presented(centerAnim_, center_);
}
Rect View::presentationBounds() const {
    return presented(boundsAnim_, bounds_);
}
double View::presentationAlpha() const {
    return presented(alphaAnim_, alpha_);
}
AffineTransform View::presentationTransform() const {
    return presented(transformAnim_, transform_);
}
std::optional<Color> View::presentationBackgroundColor() const {
    // With no colour animation, a null background stays null instead of becoming clear.
    if (!colorAnim_) return background_;
    return presented(colorAnim_, background_.value_or(Color::clear()));
}
Rect View::presentationFrame() const {
    return frameFrom(presentationCenter(), presentationBounds(), presentationTransform());
}

bool View::hasRunningAnimations() const {
    double t = now();
    auto running = [t](const auto& a) { return a && !a->group->isOver(t); };
    return running(centerAnim_) || running(boundsAnim_) || running(alphaAnim_) || running(transformAnim_) ||
           running(colorAnim_);
}

void View::removeAllAnimations() {
    std::vector<std::shared_ptr<AnimationGroup>> groups;
    // Each group is stopped with false only after all five properties and the layer's animations
    // have been cleared.
    auto take = [&groups](auto& a) {
        if (a) groups.push_back(a->group);
        a.reset();
    };
    take(centerAnim_);
    take(boundsAnim_);
    take(alphaAnim_);
    take(transformAnim_);
    take(colorAnim_);
    layer_->removeAllAnimations();
    for (auto& g : groups)
        g->stop(false);
}

// ---- hierarchy

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubviewAt(view, subviews_.size());
}

void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index) {
    // A view cannot become a subview of itself or of any view inside it. Such calls are ignored,
    // which keeps the tree free of cycles.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    auto self = shared_from_this();
    if (view->superview().get() == this) {
        // Already ours: only the order changes.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t from = static_cast<size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifts later positions down by one. Moving b from 1 to 3 in [a,b,c,d] gives
        // [a,c,b,d], so b still lands before d.
        if (index > from) --index;
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        return;
    }
    auto keep = view;
    auto newWindow = window();
    // The view leaves its old superview first, and window hooks run there only if its old window
    // differs from the new one.
    if (view->superview()) view->detachFromSuperview(view->window() != newWindow);
    // This is recomputed after detaching, since the view's window may have changed.
    bool windowChanges = view->window() != newWindow;
    // Order: willMoveToSuperview, willMoveToWindow over the subtree, insertion,
    // didMoveToSuperview, didMoveToWindow over the subtree, then didAddSubview on the parent.
    view->willMoveToSuperview(self);
    if (windowChanges) willMoveSubtree(*view, newWindow);
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    view->superview_ = self;
    view->didMoveToSuperview();
    if (windowChanges) didMoveSubtree(*view);
    didAddSubview(view);
    setNeedsLayout();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling that is not found adds the view on top instead.
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // The view moves to the end, the front-most place, and the others keep their order.
    std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // The view moves to index 0, the back, and the others keep their order.
    std::rotate(subviews_.begin(), it, it + 1);
}

void View::exchangeSubviews(size_t a, size_t b) {
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

void View::removeFromSuperview() {
    if (!superview()) return;
    // Window hooks run only when the view was in a window.
    detachFromSuperview(window() != nullptr);
}

void View::detachFromSuperview(bool windowChanges) {
    auto parent = superview();
    if (!parent) return;
    auto self = shared_from_this(); // keep alive while the hooks run
    parent->willRemoveSubview(self);
    willMoveToSuperview(nullptr);
    if (windowChanges) willMoveSubtree(*this, nullptr);
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superview_.reset();
    didMoveToSuperview();
    if (windowChanges) didMoveSubtree(*this);
}

bool View::isDescendantOf(const View* view) const {
    // Walks up the superview chain from this view, so a view counts as a descendant of itself.
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == view) return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // The search is depth first, this view before its subviews, and the first match is returned.
    if (tag_ == tag) return shared_from_this();
    for (auto& s : subviews_) {
        if (auto found = s->viewWithTag(tag)) return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithOutlet(const std::string& name) {
    // An empty name never matches, so views without an outlet cannot be found by "".
    if (!name.empty() && outletName_ == name) return shared_from_this();
    for (auto& s : subviews_) {
        if (auto found = s->viewWithOutlet(name)) return found;
    }
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    auto parent = superview();
    return parent ? parent->window() : nullptr;
}

void View::notifyMovedToWindow(const std::shared_ptr<Window>& newWindow) {
    willMoveSubtree(*this, newWindow);
    didMoveSubtree(*this);
}

void View::layoutIfNeeded() {
    // The flag is cleared before layoutSubviews, so a layout that marks the view again is kept for
    // the next pass.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Subviews are laid out after their parent, so they see the sizes it set.
    for (auto& s : subviews_)
        s->layoutIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin, s});
}

// ---- coordinates

Point View::pointToSuperview(Point p) const {
    // The point is taken relative to the bounds centre, transformed, and then offset by the
    // centre. With bounds (0,0,100,50), centre (200,100) and no transform, (0,0) maps to (150,75).
    Point mid = boundsMid(bounds_);
    Point rel{p.x - mid.x, p.y - mid.y};
    Point moved = transform_.apply(rel);
    return {moved.x + center_.x, moved.y + center_.y};
}

Point View::pointFromSuperview(Point p) const {
    Point rel{p.x - center_.x, p.y - center_.y};
    // Undoes pointToSuperview step by step in reverse.
    Point back = transform_.inverted().apply(rel);
    Point mid = boundsMid(bounds_);
    return {back.x + mid.x, back.y + mid.y};
}

Point View::convertPointTo(Point p, const std::shared_ptr<const View>& view) const {
    // The point goes up to the root's coordinates, then down through the target's ancestors from
    // the top.
    for (const View* v = this; v->superview_.lock(); v = v->superview_.lock().get())
        p = v->pointToSuperview(p);
    if (!view) return p;
    std::vector<const View*> chain;
    for (const View* v = view.get(); v->superview_.lock(); v = v->superview_.lock().get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->pointFromSuperview(p);
    return p;
}

Point View::convertPointFrom(Point p, const std::shared_ptr<const View>& view) const {
    // Converting from a view is that view converting to this one. A null view means window
    // coordinates.
    if (view) return view->convertPointTo(p, shared_from_this());
    std::vector<const View*> chain;
    for (const View* v = this; v->superview_.lock(); v = v->superview_.lock().get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->pointFromSuperview(p);
    return p;
}

Rect View::convertRectTo(const Rect& r, const std::shared_ptr<const View>& view) const {
    // standardized keeps width and height positive when the conversion flips an axis.
    Point a = convertPointTo({r.minX(), r.minY()}, view), b = convertPointTo({r.maxX(), r.maxY()}, view);
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y).standardized();
}

Rect View::convertRectFrom(const Rect& r, const std::shared_ptr<const View>& view) const {
    Point a = convertPointFrom({r.minX(), r.minY()}, view), b = convertPointFrom({r.maxX(), r.maxY()}, view);
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y).standardized();
}

// ---- hit testing and touches

bool View::pointInside(Point p) const {
    return bounds_.contains(p);
}

std::shared_ptr<View> View::hitTest(Point p) {
    // Hidden views, views with interaction off and nearly transparent ones (alpha below 0.01) take
    // no touches, and neither do their subviews.
    if (hidden_ || !userInteraction_ || alpha_ < 0.01) return nullptr;
    if (!pointInside(p)) return nullptr;
    // Copy: a subview's hitTest may change the list.
    auto subs = subviews_;
    // Front-most subviews are tried first, each with the point in its own coordinates. The view
    // itself is the hit only when none of them takes it.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->pointFromSuperview(p))) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    // Adding the same recognizer twice is ignored, and a recognizer on another view is moved off
    // that view first.
    if (!g || std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
    if (auto old = g->view()) old->removeGestureRecognizer(g);
    gestures_.push_back(g);
    g->attachTo(weak_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(gestures_.begin(), gestures_.end(), g);
    if (it == gestures_.end()) return;
    gestures_.erase(it);
    g->attachTo({});
}

Responder* View::nextResponder() const {
    if (auto vc = controller_.lock()) {
        // The root view of a loaded controller answers to that controller before its superview.
        if (vc->isViewLoaded() && vc->view().get() == this) return vc.get();
    }
    return superview_.lock().get();
}

void View::touchesBegan(const Touches& t) {
    Responder::touchesBegan(t);
}
void View::touchesMoved(const Touches& t) {
    Responder::touchesMoved(t);
}
void View::touchesEnded(const Touches& t) {
    Responder::touchesEnded(t);
}
void View::touchesCancelled(const Touches& t) {
    Responder::touchesCancelled(t);
}

// ---- layout-file properties

bool View::setProperty(const std::string& key, const nlohmann::json& v) {
    // Each key applies only with a value of the expected JSON type; a mismatched type or an
    // unknown key returns false.
    if (key == "tag" && v.is_number_integer()) return setTag(v.get<int>()), true;
    if (key == "alpha" && v.is_number()) return setAlpha(v.get<double>()), true;
    if (key == "hidden" && v.is_boolean()) return setHidden(v.get<bool>()), true;
    if (key == "userInteractionEnabled" && v.is_boolean())
        return setUserInteractionEnabled(v.get<bool>()), true;
    if (key == "multipleTouchEnabled" && v.is_boolean()) return setMultipleTouchEnabled(v.get<bool>()), true;
    if (key == "clipsToBounds" && v.is_boolean()) return setClipsToBounds(v.get<bool>()), true;
    if (key == "opaque" && v.is_boolean()) return setOpaque(v.get<bool>()), true;
    if (key == "cornerRadius" && v.is_number()) return layer_->cornerRadius = v.get<double>(), true;
    if (key == "borderWidth" && v.is_number()) return layer_->borderWidth = v.get<double>(), true;
    if (key == "autoresizingMask") {
        auto mask = parseAutoresizingMask(v);
        if (!mask) return false;
        return setAutoresizingMask(*mask), true;
    }
    if (key == "autoresizesSubviews" && v.is_boolean()) return setAutoresizesSubviews(v.get<bool>()), true;
    if (key == "backgroundColor" || key == "borderColor") {
        auto c = parseColor(v);
        if (!c) return false;
        if (key == "backgroundColor")
            setBackgroundColor(c);
        else
            layer_->borderColor = *c;
        return true;
    }
    if (key == "contentMode" && v.is_string()) {
        static const std::pair<const char*, ContentMode> modes[] = {
            {"scaleToFill", ContentMode::ScaleToFill},
            {"scaleAspectFit", ContentMode::ScaleAspectFit},
            {"scaleAspectFill", ContentMode::ScaleAspectFill},
            {"redraw", ContentMode::Redraw},
            {"center", ContentMode::Center},
            {"top", ContentMode::Top},
            {"bottom", ContentMode::Bottom},
            {"left", ContentMode::Left},
            {"right", ContentMode::Right},
            {"topLeft", ContentMode::TopLeft},
            {"topRight", ContentMode::TopRight},
            {"bottomLeft", ContentMode::BottomLeft},
            {"bottomRight", ContentMode::BottomRight}};
        // An unknown contentMode name falls through to false.
        for (auto& [n, m] : modes) {
            if (v.get<std::string>() == n) return setContentMode(m), true;
        }
    }
    return false;
}

} // namespace ui
