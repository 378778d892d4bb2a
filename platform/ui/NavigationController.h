#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class View;

// A stack of screens; its view shows the top screen's view. Animated pushes
// and pops finish after `transitionDuration` on the clock; the appearance
// callbacks run will* at the start and did* at the end.
class NavigationController : public ViewController {
  public:
    static constexpr double transitionDuration = 0.35;

    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>>
    popToViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    bool isTransitioning() const { return transitioning_; }

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The bar area over the top of the view (44 points) when shown.
    std::shared_ptr<View> navigationBar() const { return bar_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool push,
                    bool animated);
    void layoutContent();
    Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<View> bar_;
    bool barHidden_ = false;
    bool transitioning_ = false;
    uint64_t transitionId_ = 0;
};

} // namespace ui
