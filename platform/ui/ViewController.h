#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NibConnections.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class View;
class NavigationController;

// Manages one screen's view. The view is loaded on first use: from the
// layout file `nibName()` (connecting the declared outlets and actions) or
// built in code by an overridden loadView. A layout's root is drawn for one
// screen size; it is sized to the main screen before viewDidLoad, so its
// children follow their resizing rules and the load sees the final frames.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
  public:
    explicit ViewController(std::string nibName = "");
    ~ViewController() override;

    const std::string& nibName() const { return nibName_; }
    // The controller's class name without its namespace ("MainViewController"),
    // for logs and the host's activity lines.
    virtual std::string className() const;
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // The layout error of the last load ("" when it loaded cleanly).
    const std::string& nibError() const { return nibError_; }

    const std::string& title() const { return navigationItem_.title; }
    void setTitle(const std::string& t) { navigationItem_.title = t; }
    NavigationItem& navigationItem() { return navigationItem_; }

    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    void setParentViewController(const std::weak_ptr<ViewController>& p) { parent_ = p; }

    // Modal presentation: the presented screen's view covers the window.
    void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                               std::function<void()> completion = nullptr);
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    bool isBeingPresented() const { return beingPresented_; }

    // Life cycle, overridable.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewDidUnload() {}
    virtual void didReceiveMemoryWarning() {}

    // Appearance transitions, called by containers (they call the overridable
    // callbacks above and keep track of the visible state).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return visible_; }

    Responder* nextResponder() const override;

    NibConnections& nibConnections() { return connections_; }

  protected:
    // Declarations for the layout file, made in the constructor.
    template <class T> void outlet(const std::string& name, std::shared_ptr<T>* slot, bool required = true) {
        connections_.outlet(name, slot, required);
    }
    void action(const std::string& selector, std::function<void()> handler, bool required = true) {
        connections_.action(selector, std::move(handler), required);
    }
    void action(const std::string& selector, NibConnections::ActionHandler handler, bool required = true) {
        connections_.action(selector, std::move(handler), required);
    }

  private:
    friend class NavigationController;
    std::string nibName_;
    std::string nibError_;
    std::shared_ptr<View> view_;
    NavigationItem navigationItem_;
    NibConnections connections_;
    std::weak_ptr<ViewController> parent_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool visible_ = false;
    int appearing_ = 0; // +1 appearing, -1 disappearing, 0 none
    bool appearAnimated_ = false;
};

} // namespace ui
