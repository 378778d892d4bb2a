/*
 * Shows the About page. The constructor binds the layout's web view outlet and back action.
 * viewDidLoad loads the address from the online parameter and, on systems before 7, shifts the
 * layout. viewDidUnload releases the outlet.
 */
#include "app/AboutViewController.h"

#include "app/SideScreenLayout.h"
#include "app/WebAddress.h"
#include "platform/core/HttpRequest.h"
#include "platform/services/AnalyticsService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

std::shared_ptr<AboutViewController> AboutViewController::create() {
    return std::make_shared<AboutViewController>();
}

AboutViewController::AboutViewController() : ui::ViewController("AboutViewController") {
    outlet("mainWebView", &mainWebView);
    action("goBackAction:", [this] { goBackAction(); });
}

void AboutViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    loadAboutPage();
    // The layout shift happens after the load request has started, so it only moves and stretches
    // the views; the request is unaffected.
    if (SideScreenLayout::beforeSystem7()) {
        SideScreenLayout::moveSubviewsUp(*view());
        SideScreenLayout::growTaller(*mainWebView);
    }
}

// Only a web address loads; a missing or other parameter leaves the page empty.
void AboutViewController::loadAboutPage() {
    auto url = services::AnalyticsService::shared().readOnlineParam("aboutUrl1.0");
    if (!url || !WebAddress::isWeb(*url)) return;
    mainWebView->loadRequest(core::HttpRequest::get(*url));
}

void AboutViewController::goBackAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AboutViewController::viewDidUnload() {
    // The web view is released along with the unloaded view.
    mainWebView = nullptr;
}
