#include "shell/RootScreen.h"

#include "app/MainViewController.h"
#include "platform/ui/NavigationController.h"

// The recorder screen inside a navigation controller whose bar is hidden
// (the screen draws its own top bar).
std::shared_ptr<ui::ViewController> makeRootViewController() {
    auto nav = ui::NavigationController::make(MainViewController::create());
    nav->setNavigationBarHidden(true);
    return nav;
}
