/*
 * Screen exits go through the navigation controller: either a plain pop to the root, or a flip
 * animation added to the navigation view's layer followed by a push.
 */
#include "app/ScreenFlip.h"

#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Transition.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

void ScreenFlip::backToRoot(ui::ViewController& screen) {
    if (auto nav = screen.navigationController()) nav->popToRootViewControllerAnimated(true);
}

void ScreenFlip::flipTo(ui::ViewController& screen, const char* side, const Factory& next) {
    auto nav = screen.navigationController();
    // Without a navigation controller nothing happens, and `next` is not called.
    if (!nav) return;
    ui::Transition flip;
    flip.duration = 0.8;
    flip.timingFunction = "easeInEaseOut";
    flip.type = "oglFlip";
    flip.subtype = side;
    // Added before the push, so the push happens under the flip.
    nav->view()->layer().addAnimation(flip);
    if (next)
        if (auto pushed = next()) nav->pushViewController(pushed, true);
}
