#include "tests/support/AppBoot.h"

#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "app/CommentSlove.h"
#include "app/PendingReward.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/ShareSheetService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "tests/support/ScreenshotFolder.h"

#include <algorithm>

namespace {

core::UserDefaults& defaults() {
    return core::UserDefaults::standardUserDefaults();
}

std::shared_ptr<ui::ChoiceDialog> shownDialog() {
    for (const auto& v : ui::Application::shared().keyWindow()->subviews())
        if (auto d = std::dynamic_pointer_cast<ui::ChoiceDialog>(v); d && d->isShowing()) return d;
    return nullptr;
}

std::string imageName(const std::shared_ptr<ui::ImageView>& view) {
    return view && view->image() ? view->image()->name() : "";
}

class HomeTest : public testsupport::AppBoot {
  protected:
    // A screen pushed and popped again: the home screen appears anew.
    void visitAnotherScreen() {
        nav().pushViewController(std::make_shared<ui::ViewController>(), false);
        nav().popViewControllerAnimated(false);
    }
    void screenshot(const std::string& name) {
        auto file = testsupport::screenshotFolder(home_.path()) / name;
        EXPECT_TRUE(render::Renderer::screenshotToPng(file)) << file;
    }

    // The first run of a build on a screen `h` points high: the guide over
    // everything, balance and recent list reset, no rating dialog, the splash.
    void checkFirstRun(double h, int n, const ui::Rect& iconFrame) {
        const double w = 320;
        defaults().setFloat("adWallScroes", 50);
        defaults().setObject("useArray", nlohmann::json::array({{{"name", "a"}}}));
        launch();

        EXPECT_EQ(CommentSlove::scroes(), 0);
        EXPECT_EQ(defaults().objectForKey("useArray"), nlohmann::json::array());
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_EQ(imageName(home().bgImageView), "bg_" + std::to_string(int(2 * h)) + ".png");
        EXPECT_EQ(imageName(home().startIconImageBG), "startBG-" + std::to_string(int(2 * h)) + ".png");

        auto guide = home().guideView;
        ASSERT_EQ(guide->superview(), nav().view());
        EXPECT_EQ(nav().view()->subviews().back(), guide);
        EXPECT_EQ(guide->frame(), ui::Rect(0, 0, w, h));
        auto& pages = *home().guideScrollView;
        EXPECT_EQ(pages.contentSize(), ui::Size(5 * w + 5, 0));
        EXPECT_TRUE(pages.isPagingEnabled());
        ASSERT_EQ(pages.subviews().size(), 6u);
        for (int i = 0; i < 6; ++i) {
            auto page = std::dynamic_pointer_cast<ui::ImageView>(pages.subviews()[i]);
            EXPECT_EQ(page->frame(), ui::Rect(i * w, 0, w, h));
            EXPECT_EQ(imageName(page),
                      "启动页" + std::to_string(i < 5 ? i + 1 : 1) + "-" + std::to_string(n) + ".png");
        }
        screenshot("guide-" + std::to_string(int(h)) + ".png");

        // The splash: the icon rises over 1 s, then the splash goes.
        EXPECT_EQ(home().startShowView->superview(), home().view());
        EXPECT_EQ(home().startIconImageVIew->frame(), iconFrame);
        advance(0.5);
        EXPECT_LT(home().startIconImageVIew->presentationFrame().y(), h / 2 - 20 - iconFrame.height() / 2);
        EXPECT_GT(home().startIconImageVIew->presentationFrame().y(), iconFrame.y());
        advance(0.6);
        EXPECT_EQ(home().startShowView->superview(), nullptr);

        // Pulling past the fifth page lets the guide slide away; the fifth page itself does not.
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(driver_.swipe(home().guideScrollView, ui::Direction::Left));
            advance(0.5);
        }
        EXPECT_EQ(pages.contentOffset().x, 4 * w);
        EXPECT_EQ(guide->frame(), ui::Rect(0, 0, w, h));
        ui::Application::shared().setStatusBarHidden(true);
        ASSERT_TRUE(driver_.swipe(home().guideScrollView, ui::Direction::Left));
        EXPECT_EQ(guide->frame(), ui::Rect(-w, 0, w, h));
        EXPECT_EQ(guide->superview(), nav().view());
        advance(1.0);
        EXPECT_EQ(guide->superview(), nullptr);
        EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
        EXPECT_EQ(ui::Application::shared().lastStatusBarAnimation(), ui::StatusBarAnimation::Fade);
        screenshot("home-" + std::to_string(int(h)) + ".png");
    }
};

} // namespace

TEST_F(HomeTest, FirstRunShowsTheGuide) {
    checkFirstRun(568, 5, {38, 51, 245, 195});
}

TEST_F(HomeTest, FirstRunOnA480PointScreen) {
    ui::Screen::main().setBounds({0, 0, 320, 480});
    checkFirstRun(480, 4, {41, 28, 237, 190});
}

// A later run of the same build: no guide, and the rating dialog at most
// once a day until the rating award is given. "GoodOK" sends the user to the
// store; back after 21 s, the award is given.
TEST_F(HomeTest, LaterRunAsksForARatingAndAwardsItOnReturn) {
    defaults().setFloat("AppVersion", 3);
    defaults().setFloat("adWallScroes", 50);
    launch();
    EXPECT_EQ(home().guideView->superview(), nullptr);
    EXPECT_EQ(CommentSlove::scroes(), 50);
    auto dialog = shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(home().alertView, dialog);
    EXPECT_EQ(dialog->title(), "喜欢搞怪变声器吗？");
    EXPECT_EQ(dialog->subtitle(), "去给我们一个五星好评吧，好评立送积分！");
    EXPECT_EQ(dialog->button(0)->currentTitle(), "残忍拒绝");
    EXPECT_EQ(dialog->button(1)->currentTitle(), "去好评");
    advance(1.0); // the dialog and the splash settle
    screenshot("rating-dialog.png");

    // "GoodNO" only closes it.
    ASSERT_TRUE(driver_.tap(dialog->button(0)));
    advance(0.5);
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(home().alertView, nullptr);
    EXPECT_FALSE(PendingReward::isSet());

    // Not again within 86400 s.
    advance(86399 - 1.5);
    visitAnotherScreen();
    EXPECT_EQ(shownDialog(), nullptr);
    advance(1);
    visitAnotherScreen();
    dialog = shownDialog();
    ASSERT_TRUE(dialog);

    core::UrlOpener::shared().clearRequests();
    ASSERT_TRUE(driver_.tap(dialog->button(1)));
    advance(0.3);
    EXPECT_EQ(pendingRewardKey, "goodAssessTime");
    EXPECT_EQ(pendingRewardPoints, 100);
    EXPECT_EQ(pendingRewardScheme, "");
    auto opened = core::UrlOpener::shared().requests();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, "https://apps.velnorit.invalid/app/velnorit");

    ui::Application::shared().enterBackground();
    advance(21);
    ui::Application::shared().becomeActive();
    EXPECT_EQ(CommentSlove::scroes(), 150);
    EXPECT_FALSE(PendingReward::isSet());
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), "恭喜你获得了100积分!");
    auto share = services::ShareSheetService::shared().log();
    EXPECT_EQ(std::count(share.begin(), share.end(), "notifyShareAppActive"), 1);

    // Rated: never asked again.
    advance(2 * 86400);
    visitAnotherScreen();
    EXPECT_EQ(shownDialog(), nullptr);
}

// Coming back without a pending reward changes nothing.
TEST_F(HomeTest, ReturningWithoutAPendingRewardDoesNothing) {
    launch();
    ui::Application::shared().enterBackground();
    advance(60);
    ui::Application::shared().becomeActive();
    EXPECT_EQ(CommentSlove::scroes(), 0);
    auto share = services::ShareSheetService::shared().log();
    EXPECT_EQ(std::count(share.begin(), share.end(), "notifyShareAppActive"), 0);
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults().dateForKey("outSoftware"));
}

// "reviewSwitch" against the build number "3" decides the promotion button;
// the SDK's review state decides the cross-promotion button.
TEST_F(HomeTest, PromotionButtonsFollowTheOnlineSwitchAndTheReviewState) {
    launch();
    EXPECT_TRUE(home().adWallButton->isHidden());
    EXPECT_TRUE(home().applicationRecommend->isHidden()); // the SDK starts in review

    const std::pair<const char*, bool> table[] = {{"3", true},  {"3.0", true},  {" 3.00abc", true},
                                                  {"4", false}, {"2.9", false}, {"abc", false},
                                                  {"", false}};
    auto& analytics = services::AnalyticsService::shared();
    for (auto [value, hidden] : table) {
        analytics.setOnlineParams({{"reviewSwitch", value}});
        analytics.refreshOnlineParams();
        auto screen = MainMenuViewController::create();
        screen->view();
        EXPECT_EQ(screen->adWallButton->isHidden(), hidden) << "\"" << value << "\"";
    }
}

TEST_F(HomeTest, CrossPromotionButtonShowsOnceOutOfReview) {
    sdkOutOfReview();
    launch();
    EXPECT_TRUE(home().applicationRecommend->isHidden());
    ASSERT_TRUE(waitForSdkStartup());
    EXPECT_FALSE(home().applicationRecommend->isHidden());

    // Back in review: hidden at the next appearance.
    core::NotificationCenter::defaultCenter().post(TolvekSDKReviewSwitchNotification, {{"isReview", true}});
    core::RunLoop::main().runOnce();
    visitAnotherScreen();
    EXPECT_TRUE(home().applicationRecommend->isHidden());
}

// Each button opens its screen; the wall button opens the SDK's wall over
// the app, "pushFeed" the feedback screen.
TEST_F(HomeTest, EachActionOpensItsScreen) {
    services::AnalyticsService::shared().setOnlineParams({{"reviewSwitch", "4"}});
    sdkOutOfReview();
    // A later run, rated already: neither the guide nor the rating dialog covers the buttons.
    defaults().setFloat("AppVersion", 3);
    defaults().setDate("goodAssessTime", kStartTime - 100);
    launch();
    ASSERT_TRUE(waitForSdkStartup());
    advance(1.0); // the splash covers the screen until then
    screenshot("home-all-buttons.png");

    const std::pair<const char*, const char*> table[] = {{"FunnyvoiceAction:", "MainViewController"},
                                                         {"FunnyVelnoritAction:", "FunnySoundViewController"},
                                                         {"aboutAction:", "MoreViewController"},
                                                         {"addWXAction:", "AddWXViewController"},
                                                         {"adWallShow:", "MainMenuViewController"}};
    for (auto [action, screen] : table) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(driver_.tap(driver_.viewWithAction(action)));
        advance(0.5);
        EXPECT_EQ(topScreen()->className(), screen);
        nav().popToRootViewControllerAnimated(false);
    }
    EXPECT_EQ(nav().viewControllers().size(), 1u);

    auto walls = [&] {
        int n = 0;
        for (const auto& v : nav().view()->subviews())
            n += std::dynamic_pointer_cast<TolvekSDKNativeRecommendWallView>(v) != nullptr;
        return n;
    };
    ASSERT_EQ(walls(), 0);
    ASSERT_TRUE(driver_.tap(driver_.viewWithAction("showADWall:")));
    EXPECT_EQ(walls(), 1);
    EXPECT_EQ(nav().viewControllers().size(), 1u);

    home().pushFeed();
    advance(0.5);
    EXPECT_EQ(topScreen()->className(), "FeedbackScreen");
    EXPECT_EQ(services::FeedbackService::shared().lastAppKey(), "000000000000000000000000");
}

// With a store address that cannot be opened, accepting the rating dialog
// leaves no reward waiting for the return.
TEST_F(HomeTest, RatingWithoutAStorePageSetsNoReward) {
    setenv(core::Settings::environmentName("appStore.pageUrl").c_str(), "itms-apps://app/velnorit", 1);
    defaults().setFloat("AppVersion", 3);
    launch();
    auto dialog = shownDialog();
    ASSERT_TRUE(dialog);
    advance(1.0);
    core::UrlOpener::shared().clearRequests();
    ASSERT_TRUE(driver_.tap(dialog->button(1)));
    advance(0.3);
    EXPECT_TRUE(core::UrlOpener::shared().requests().empty());
    EXPECT_FALSE(PendingReward::isSet());
    unsetenv(core::Settings::environmentName("appStore.pageUrl").c_str());
}
