/*
 * Keeps a stack of view controllers and shows the top one's view, under a bar, in its own view.
 * Push, pop and replacing the stack each change the stack first, then call transition, which sends
 * appearance calls to the outgoing and incoming controllers and, when on screen, slides the views;
 * off screen only layoutContent runs. layoutContent removes screen views other than the top's,
 * re-parents the stacked controllers and puts the top view and bar in place, so it runs after
 * every change and when the controller appears.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

NavigationController::NavigationController() = default;

// Here the root's parent is not set, since no shared pointer to this exists yet; layoutContent
// sets it later, while make sets it at once.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) stack_.push_back(std::move(root));
}

std::shared_ptr<NavigationController> NavigationController::make(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<NavigationController>();
    if (root) {
        root->setParentViewController(nav);
        nav->stack_.push_back(std::move(root));
    }
    return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // A controller presented over the top one counts as the visible one.
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

void NavigationController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    // The bar is 64 points high across the full width; layoutContent adds it over the content.
    bar_ = std::make_shared<View>(Rect(0, 0, v->bounds().width(), 64));
    bar_->setBackgroundColor(Color::white(0.97));
    bar_->setHidden(barHidden_);
    setView(v);
    layoutContent();
}

Rect NavigationController::contentFrame() const {
    auto self = const_cast<NavigationController*>(this);
    // The content fills the whole view, so the bar is laid over the top of it, not beside it.
    return self->view()->bounds();
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    auto v = view();
    // Only the top screen's view is shown (with the bar over it). Views laid
    // over the screens (a first-run guide, an activity display) stay.
    for (auto& vc : stack_) {
        // Controllers stacked before a shared pointer to this existed, as in the constructor, get
        // their parent here.
        if (vc->parentViewController().get() != this) vc->setParentViewController(weak_from_this());
    }
    auto top = topViewController();
    // Loops over a copy, as removing views changes the list; a view with a controller is a screen
    // and goes unless it is the top's loaded view, while views without one stay.
    for (auto& sub : std::vector(v->subviews())) {
        const bool screen = sub->viewController() != nullptr;
        if (screen && (!top || !top->isViewLoaded() || sub != top->view())) sub->removeFromSuperview();
    }
    if (top) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        // The top view goes at index 0, below the bar and any views laid over the screens.
        if (tv->superview() != v) v->insertSubviewAt(tv, 0);
    }
    if (bar_ && bar_->superview() != v) v->addSubview(bar_);
}

// The animated flag is not used: the bar shows or hides at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs,
                                              bool animated) {
    auto from = topViewController();
    stack_ = std::move(vcs);
    for (auto& vc : stack_)
        vc->setParentViewController(weak_from_this());
    auto to = topViewController();
    // With the same top there are no appearance calls, only a new layout.
    if (from == to) return layoutContent();
    transition(from, to, true, animated);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    // A null controller or one already on the stack is ignored, so no controller is stacked twice.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    auto from = topViewController();
    vc->setParentViewController(weak_from_this());
    stack_.push_back(vc);
    transition(from, vc, true, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped: with one controller or none, nothing happens and null is returned.
    if (stack_.size() < 2) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    transition(from, stack_.back(), false, animated);
    return from;
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    // An unknown controller, or one already on top, pops nothing and gives an empty list.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    transition(from, vc, false, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::transition(std::shared_ptr<ViewController> from,
                                      std::shared_ptr<ViewController> to, bool push, bool animated) {
    // The outgoing controller loses its parent only if it has left the stack and still names this
    // one.
    if (from != to && from && from->parentViewController().get() == this &&
        std::find(stack_.begin(), stack_.end(), from) == stack_.end()) {
        from->setParentViewController({});
    }
    // Off screen: only the stack changes; the views follow when it appears.
    if (!isViewLoaded() || !isVisible() || from == to || !to) {
        layoutContent();
        return;
    }
    auto v = view();
    Rect content = contentFrame();
    auto tv = to->view();
    tv->setFrame(content);
    if (from) from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    // On a push, or when there is no old view, the new view goes just under the bar, over the old
    // one; on a pop it goes under the old view, which then slides off over it.
    if (push || !from || !from->isViewLoaded())
        v->insertSubviewBelow(tv, bar_);
    else
        v->insertSubviewBelow(tv, from->view());

    // Each transition takes a new id, and only the finish of the latest clears transitioning_, so
    // an older animation ending late does not mark a newer one done.
    uint64_t id = ++transitionId_;
    auto finish = [self = std::weak_ptr<NavigationController>(
                       std::static_pointer_cast<NavigationController>(shared_from_this())),
                   from, to, id] {
        auto nav = self.lock();
        if (!nav) return;
        if (from && from->isViewLoaded()) {
            auto fv = from->view();
            // The old view is taken out only if it is still in this view and is not the top's view
            // again, e.g. after being pushed back before this finish ran.
            if (fv->superview() == nav->view() && fv != nav->topViewController()->view())
                fv->removeFromSuperview();
        }
        if (from) from->endAppearanceTransition();
        to->endAppearanceTransition();
        if (nav->transitionId_ == id) nav->transitioning_ = false;
        nav->layoutContent();
    };
    if (!animated) return finish();

    transitioning_ = true;
    double w = content.width();
    auto fv = from ? from->view() : nullptr;
    // On a push the new view starts one width to the right and slides in while the old moves a
    // third of a width left; on a pop the old slides one width right. With width 320, a push
    // starts at x 320 and sends the old view to about -106.7.
    if (push) tv->setFrame(content.offsetBy(w, 0));
    View::animateWithDuration(
        transitionDuration, 0, AnimationOption::CurveEaseInOut,
        [=] {
            tv->setFrame(content);
            if (fv) fv->setFrame(content.offsetBy(push ? -w / 3 : w, 0));
        },
        [finish, fv, content](bool) {
            // The old view's frame is put back so it is in place when shown again.
            if (fv) fv->setFrame(content);
            finish();
        });
}

// The navigation controller's own appearance calls are passed on to its top controller, after the
// views are brought in line with the stack.
void NavigationController::viewWillAppear(bool animated) {
    layoutContent();
    if (auto top = topViewController()) top->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool) {
    if (auto top = topViewController()) top->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated) {
    if (auto top = topViewController()) top->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool) {
    if (auto top = topViewController()) top->endAppearanceTransition();
}

} // namespace ui
