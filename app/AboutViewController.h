#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class WebView;
}

// The About screen: the maker's page, whose address is the online parameter
// "aboutUrl1.0", in a web view. Made with its layout and pushed from the
// More screen. Main thread only.
class AboutViewController : public ui::ViewController {
  public:
    static std::shared_ptr<AboutViewController> create();
    AboutViewController();

    // Layout action: pops this screen, animated.
    void goBackAction();

    // Outlet.
    std::shared_ptr<ui::WebView> mainWebView;

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidUnload() override;

  private:
    void loadAboutPage();
};
