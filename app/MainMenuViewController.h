#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/services/AdMediationService.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class ChoiceDialog;
class ImageView;
} // namespace ui

// The home screen, root of the navigation stack: the background, a splash
// animation each time it is shown, six guide pages on the first run of a new
// build, the rating dialog on later launches, two promotion buttons shown
// by the online "reviewSwitch" and the SDK's review state, and the buttons
// that open the other screens. Main thread only.
class MainMenuViewController : public ui::ViewController,
                               public ui::ScrollViewDelegate,
                               public ui::AnimationDelegate,
                               public services::AdBannerDelegate {
  public:
    using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>()>;

    static std::shared_ptr<MainMenuViewController> create();
    MainMenuViewController();
    ~MainMenuViewController() override;

    // Screens built by other modules; an unset factory pushes nothing.
    static void setLibraryScreenFactory(ScreenFactory factory);
    static void setMoreScreenFactory(ScreenFactory factory);
    static void setAddWXScreenFactory(ScreenFactory factory);

    void initAllView();
    void hideStartShowView();
    void hideGuideView();
    void showGoodAessest();
    // Opens the feedback service's screen from this one.
    void pushFeed();

    // Button actions.
    void FunnyvoiceAction();
    void FunnyVelnoritAction();
    void aboutAction();
    void addWXAction();
    void showADWall();
    void adWallShow() {}

    ui::Rect bound() const { return bound_; }
    // The rating dialog while it exists.
    std::shared_ptr<ui::ChoiceDialog> alertView;

    // Outlets.
    std::shared_ptr<ui::Button> adWallButton, applicationRecommend, setButton;
    std::shared_ptr<ui::ImageView> bgImageView, startIconImageVIew, startIconImageBG;
    std::shared_ptr<ui::View> guideView, startShowView;
    std::shared_ptr<ui::ScrollView> guideScrollView;
    // The six menu buttons' group, placed on the background's light panel.
    std::shared_ptr<ui::View> buttonPanel;

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;
    // ui::ScrollViewDelegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // ui::AnimationDelegate (the animations name their own did-stop step)
    void animationDidStop(const std::string&, bool, void*) override {}
    // services::AdBannerDelegate
    std::shared_ptr<ui::ViewController> presentingViewControllerForAd() override;
    void bannerWillPresentFullScreen(ui::View& banner) override;
    void bannerDidDismissFullScreen(ui::View& banner) override;

  private:
    std::shared_ptr<MainMenuViewController> self();
    void observeFetchedAll();
    void updateAdWallButton();
    void showGuide();
    void playSplash();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    ui::Rect bound_;
    core::NotificationCenter::Token fetchedAllObserver_ = 0;
    bool guideLeaving_ = false;
};
