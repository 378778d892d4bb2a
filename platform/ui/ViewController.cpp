/*
 * Runs one screen's view life cycle and its modal presentation. view() loads lazily through
 * loadView, which builds either a plain screen-sized view or a layout file loaded by NibLoader
 * with this controller's connections; it then links the view back to the controller and calls
 * viewDidLoad. Appearance changes happen in two phases: begin records the direction and calls the
 * will-callback, and end calls the did-callback and updates the visible flag. Presenting and
 * dismissing run paired transitions on both controllers, and a finish step ends them and calls the
 * completion.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ui {

namespace {
constexpr double presentDuration = 0.35;
}

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() = default;

// Demangles the dynamic type name and falls back to the mangled text if that fails, then keeps
// only what follows the last "::". For example, "ui::NavigationController" becomes
// "NavigationController"; the buffer is released with std::free.
std::string ViewController::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        // Covers an overridden loadView that set no view, so view() never returns null.
        // viewDidLoad runs only on the call that performs the load.
        if (!view_) view_ = std::make_shared<View>(Screen::main().bounds());
        view_->setViewController(weak_from_this());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    view_ = std::move(view);
    if (view_) view_->setViewController(weak_from_this());
}

void ViewController::loadView() {
    if (nibName_.empty()) {
        setView(std::make_shared<View>(Screen::main().bounds()));
        return;
    }
    connections_.setOwner(weak_from_this());
    auto result = NibLoader::load(nibName_, connections_);
    // The error is overwritten on every load and is empty after a clean one; a failed load still
    // installs a screen-sized fallback view.
    nibError_ = result.error;
    if (!result.error.empty()) core::Log::error("layout " + nibName_ + ": " + result.error);
    if (result.root) result.root->setFrame(Screen::main().bounds());
    setView(result.root ? result.root : std::make_shared<View>(Screen::main().bounds()));
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A second begin before an end replaces the recorded direction. An end with no pending begin
    // finds zero and does nothing.
    appearing_ = appearing ? 1 : -1;
    appearAnimated_ = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
}

void ViewController::endAppearanceTransition() {
    if (appearing_ == 0) return;
    bool appearing = appearing_ > 0;
    appearing_ = 0;
    visible_ = appearing;
    if (appearing)
        viewDidAppear(appearAnimated_);
    else
        viewDidDisappear(appearAnimated_);
}

// Returns the view's superview, or null while the view is unloaded or detached.
Responder* ViewController::nextResponder() const {
    if (view_) {
        if (auto s = view_->superview()) return s.get();
    }
    return nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    // Does nothing, and never calls the completion, when vc is null, a screen is already
    // presented, or neither the own window nor a key window exists.
    if (!vc || presented_) return;
    auto host = isViewLoaded() ? view_->window() : nullptr;
    if (!host) host = Application::shared().keyWindow();
    if (!host) return;
    presented_ = vc;
    vc->presenting_ = weak_from_this();
    vc->beingPresented_ = true;
    auto v = vc->view();
    Rect b = host->bounds();
    v->setFrame(b);
    beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    host->addSubview(v);
    // The presenter is held weakly, so it may be gone by then. vc is held strongly until finish
    // runs.
    auto finish = [self = weak_from_this(), vc, completion = std::move(completion)] {
        vc->beingPresented_ = false;
        if (auto s = self.lock()) s->endAppearanceTransition();
        vc->endAppearanceTransition();
        if (completion) completion();
    };
    if (!animated) return finish();
    // Slides up from the bottom.
    v->setFrame(b.offsetBy(0, b.height()));
    View::animateWithDuration(
        presentDuration, [v, b] { v->setFrame(b); }, [finish](bool) { finish(); });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Called on the presented screen, it asks its presenter.
    if (!presented_) {
        // With nothing presented and no presenter, the call is dropped and the completion is not
        // called.
        if (auto p = presenting_.lock())
            return p->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    auto vc = presented_;
    auto v = vc->view();
    vc->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
    auto finish = [self = weak_from_this(), vc, v, completion = std::move(completion)] {
        v->removeFromSuperview();
        vc->presenting_.reset();
        if (auto s = self.lock()) {
            // Resets presented_ only if it still holds this vc, which keeps a later presentation
            // intact.
            if (s->presented_ == vc) s->presented_.reset();
            s->endAppearanceTransition();
        }
        vc->endAppearanceTransition();
        if (completion) completion();
    };
    if (!animated) return finish();
    // Slides the view down by its own current height before removing it.
    Rect f = v->frame();
    View::animateWithDuration(
        presentDuration, [v, f] { v->setFrame(f.offsetBy(0, f.height())); }, [finish](bool) { finish(); });
}

} // namespace ui
