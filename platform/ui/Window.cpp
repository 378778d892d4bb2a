/*
 * A window is the View at the root of a tree. It hosts its root view controller's view beneath any
 * other subviews, names itself as its own window and ends the responder chain. It registers with
 * the shared Application to become the key window.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::Window() = default;

Window::Window(const Rect& frame) : View(frame) {}

std::shared_ptr<Window> Window::make(const Rect& frame) {
    auto w = std::make_shared<Window>();
    w->setFrame(frame);
    return w;
}

std::shared_ptr<Window> Window::makeFullScreen() {
    return make(Screen::main().bounds());
}

std::shared_ptr<Window> Window::window() const {
    // Casting shared_from_this() back to Window requires this window to be owned by a shared_ptr
    // when window() is called.
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(shared_from_this()));
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
    // Setting the same controller again returns early, so no appearance callbacks repeat.
    if (vc == root_) return;
    // The old view is detached only if it was ever loaded, between a non-animated disappearing
    // transition's begin and end.
    if (root_ && root_->isViewLoaded()) {
        root_->beginAppearanceTransition(false, false);
        root_->view()->removeFromSuperview();
        root_->endAppearanceTransition();
    }
    root_ = vc;
    if (!vc) return;
    auto v = vc->view();
    v->setFrame(bounds());
    vc->beginAppearanceTransition(true, false);
    // Index 0 puts the root view beneath any views already in the window.
    insertSubviewAt(v, 0);
    vc->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    // Adding first makes sure the key window is also in the application's window list.
    Application::shared().addWindow(self);
    Application::shared().setKeyWindow(self);
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

Responder* Window::nextResponder() const {
    return nullptr;
}

} // namespace ui
