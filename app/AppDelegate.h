#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/MessengerDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

#include <memory>
#include <string>

namespace ui {
class NavigationController;
class ViewController;
class Window;
} // namespace ui

class MainMenuViewController;
class MainViewController;

// The application's delegate: registers the app with its outside services
// at launch, builds the window with the home screen as the root of a
// navigation stack, installs the voice packs and starts the in-house SDK;
// later routes the messengers' URLs, turns their send results into toasts,
// a share award or a full-screen ad, shows new feedback replies and reports
// leaving and returning to the points rules. Main thread only.
class AppDelegate : public core::Object,
                    public ui::ApplicationDelegate,
                    public services::MessengerDelegate,
                    public services::InterstitialDelegate,
                    public ui::AlertViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
  public:
    // Registers the class "AppDelegate" (its "new" makes a delegate).
    static void registerClass();

    // Set once at launch, kept for the life of the process.
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MainViewController> viewController; // made, never shown
    std::shared_ptr<MainMenuViewController> mainMenu;
    std::shared_ptr<ui::NavigationController> nav;

    // ui::ApplicationDelegate
    bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& options) override;
    void applicationDidEnterBackground() override;
    void applicationDidBecomeActive() override;
    bool applicationHandleOpenURL(const std::string& url) override;
    bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& source,
                                                       const nlohmann::json& annotation) override;
    // A QQ URL: handed to the QQ interface; always YES.
    bool handleOpenURL(const std::string& url);

    // services::MessengerDelegate
    void onMessengerRequest(const services::MessengerRequest& request) override;
    void onMessengerResponse(const services::MessengerResponse& response) override;
    void onRequestAppMessage() {}
    void onShowMediaMessage(const services::MessengerRequest& request);
    void viewContent(const services::MessengerRequest& request);

    // New feedback replies: an alert numbering them, "查看" opens the feedback screen.
    void feedbackCheckFinished(const core::Notification& notification);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // services::InterstitialDelegate
    void interstitialDidFinishInit() override;
    std::shared_ptr<ui::ViewController> presentingViewControllerForInterstitial() override;
    std::shared_ptr<ui::ViewController> presentingViewControllerForAd();

  private:
    void registerServices();
    void buildWindow();
    void startServices();
    void observeFetchedAll();
    void weChatResponse(const services::MessengerResponse& response);
    void qqResponse(const services::MessengerResponse& response);

    core::NotificationCenter::Token feedbackObserver_ = 0;
};
