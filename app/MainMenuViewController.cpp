/*
 * Drives the home screen. viewDidLoad measures the screen, sets the promotion button from the
 * online "reviewSwitch" and lays out the background, the menu panel and the splash cover.
 * viewWillAppear shows the six-page guide on a new build's first run, or else the rating dialog,
 * and then plays the splash animation. The guide's scroll delegate slides it away once the user
 * pulls past its fifth page. The buttons push screens, some built by factories that other modules
 * register.
 */
#include "app/MainMenuViewController.h"

#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "app/CommentSlove.h"
#include "app/Localized.h"
#include "app/MainViewController.h"
#include "app/PendingReward.h"
#include "app/StringUtil.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/components/ChoiceDialog.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kSplashSeconds = 1.0;
constexpr double kGuideLeaveSeconds = 1.0;
// The guide's page count; the scroll content is five page widths plus 5 points wide, so the sixth
// page is seen only while overscrolling.
constexpr int kGuidePages = 6;

// Shared by every instance and set only through the static setters; an empty factory makes its
// button push nothing.
MainMenuViewController::ScreenFactory gLibraryFactory, gMoreFactory, gAddWXFactory;

// A text read as a float the way a text's floatValue reads: the leading
// decimal number after blanks, 0 when there is none.
float floatValue(const std::string& text) {
    // Example: "  3.2abc" skips two blanks and keeps "3.2", giving 3.2; "1.2.3" keeps "1.2.3",
    // which strtof reads as 1.2; "abc" keeps "", which gives 0; a number too large for a float
    // becomes infinite and also gives 0.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t end = i;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
        ++end;
    float v = std::strtof(text.substr(i, end - i).c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

// A numeric build value is used as it is, a text value goes through floatValue, and any other
// value gives 0.
float bundleVersion() {
    auto value = core::Bundle::mainBundle().infoValue("CFBundleVersion");
    if (value.is_number()) return value.get<float>();
    return value.is_string() ? floatValue(value.get<std::string>()) : 0;
}

// Where the splash icon comes to rest; the background's logo lies there too.
ui::Rect splashRestFrame(double screenHeight) {
    // Only a 480-point-high screen uses the first rectangle; every other height uses the second.
    return screenHeight == 480 ? ui::Rect{41, 28, 237, 190} : ui::Rect{38, 51, 245, 195};
}

// The user accepted the rating dialog: the award waits for the return from
// the store, and only when the store's page could be opened.
void goRate() {
    // An unset page URL is passed on as an empty string.
    PendingReward::rateAt(core::Settings::getString("appStore.pageUrl").value_or(""));
}

} // namespace

std::shared_ptr<MainMenuViewController> MainMenuViewController::create() {
    return std::make_shared<MainMenuViewController>();
}

MainMenuViewController::MainMenuViewController() : ui::ViewController("MainMenuViewController") {
    outlet("adWallButton", &adWallButton);
    outlet("applicationRecommend", &applicationRecommend);
    outlet("setButton", &setButton);
    outlet("bgImageView", &bgImageView);
    outlet("guideView", &guideView);
    outlet("guideScrollView", &guideScrollView);
    outlet("startShowView", &startShowView);
    outlet("startIconImageVIew", &startIconImageVIew);
    outlet("startIconImageBG", &startIconImageBG);
    outlet("buttonPanel", &buttonPanel);

    // Wraps a member function as a no-argument callable bound to this screen, so each action below
    // names only its method.
    auto on = [this](void (MainMenuViewController::*method)()) {
        return [this, method] { (this->*method)(); };
    };
    action("FunnyvoiceAction:", on(&MainMenuViewController::FunnyvoiceAction));
    action("FunnyVelnoritAction:", on(&MainMenuViewController::FunnyVelnoritAction));
    action("aboutAction:", on(&MainMenuViewController::aboutAction));
    action("addWXAction:", on(&MainMenuViewController::addWXAction));
    action("showADWall:", on(&MainMenuViewController::showADWall));
    action("adWallShow:", on(&MainMenuViewController::adWallShow));
}

MainMenuViewController::~MainMenuViewController() {
    // The token is nonzero only while the observer is still registered; once it fires, the
    // callback unregisters itself and zeroes the token, so it is never removed twice.
    if (fetchedAllObserver_) core::NotificationCenter::defaultCenter().removeObserver(fetchedAllObserver_);
}

void MainMenuViewController::setLibraryScreenFactory(ScreenFactory factory) {
    gLibraryFactory = std::move(factory);
}

void MainMenuViewController::setMoreScreenFactory(ScreenFactory factory) {
    gMoreFactory = std::move(factory);
}

void MainMenuViewController::setAddWXScreenFactory(ScreenFactory factory) {
    gAddWXFactory = std::move(factory);
}

std::shared_ptr<MainMenuViewController> MainMenuViewController::self() {
    // Needs the screen to be owned by a shared_ptr already, as create makes it; shared_from_this
    // throws bad_weak_ptr otherwise, for example in the constructor.
    return std::static_pointer_cast<MainMenuViewController>(shared_from_this());
}

// ---- Loading and appearing

void MainMenuViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    observeFetchedAll();
    // bound_ must be set before initAllView, which sizes every view from it.
    bound_ = ui::Screen::main().bounds();
    updateAdWallButton();
    initAllView();
}

// Once the SDK has its start-up data, the cross-promotion button follows its review state (once).
void MainMenuViewController::observeFetchedAll() {
    std::weak_ptr<MainMenuViewController> weak = self();
    // addObserver returns the token only after the callback has been built, so the callback reads
    // the token from a shared cell that is filled in afterwards.
    auto token = std::make_shared<core::NotificationCenter::Token>(0);
    *token = core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKFetchedAllDataNotification, core::Queue::main(), [weak, token](const core::Notification&) {
            // Unregisters before anything else, so later notifications of the same name run
            // nothing.
            core::NotificationCenter::defaultCenter().removeObserver(*token);
            auto screen = weak.lock();
            if (!screen) return;
            screen->fetchedAllObserver_ = 0;
            if (screen->applicationRecommend)
                screen->applicationRecommend->setHidden(TolvekSDK::defaultSDK()->getReviewStatus());
        });
    fetchedAllObserver_ = *token;
}

// The promotion button shows only while the online "reviewSwitch" differs
// from this build's number (absent: equal).
void MainMenuViewController::updateAdWallButton() {
    // Example: with build 12, a reviewSwitch of "12.0" hides the button and "13" shows it; with no
    // parameter, online equals build and the button stays hidden. The floats are compared exactly.
    float build = bundleVersion();
    auto param = services::AnalyticsService::shared().readOnlineParam("reviewSwitch");
    float online = param ? floatValue(*param) : build;
    adWallButton->setHidden(online == build);
}

void MainMenuViewController::initAllView() {
    const double w = bound_.width(), h = bound_.height();
    // The image name is built from twice the height: a 568-point screen loads "bg_1136.png", a
    // 480-point one "bg_960.png".
    bgImageView->setImage(ui::Image::imageNamed(StringUtil::format("bg_%.0f.png", 2 * h)));
    bgImageView->setFrame({0, 0, w, h});
    // The menu sits on the background's light panel: from 10 points below
    // the resting splash icon to 0.92 h.
    buttonPanel->setCenter({w / 2, (splashRestFrame(h).maxY() + 10 + h * 0.92) / 2});
    startIconImageBG->setImage(ui::Image::imageNamed(StringUtil::format("startBG-%.0f.png", 2 * h)));
    startIconImageBG->setFrame({0, 0, w, h});
    startShowView->setFrame({0, 0, w, h});
    // The icon starts 20 points above the screen centre; playSplash then animates it to its
    // resting frame.
    startIconImageVIew->setCenter({w / 2, h / 2 - 20});
    // Added last, so the splash cover lies on top of the menu until hideStartShowView removes it.
    view()->addSubview(startShowView);
}

void MainMenuViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    TolvekSDK::defaultSDK()->hideVideoAdBtn();
    // A new build's first run starts with no points and an empty recent list.
    if (CommentSlove::isFirstUserThisVersion(
            {{"adWallScroes", 0.0}, {"useArray", nlohmann::json::array()}})) {
        showGuide();
    } else if (CommentSlove::sloveEveryGood()) {
        showGoodAessest();
    }
    playSplash();
}

void MainMenuViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Repeats on every appearance, while observeFetchedAll covers state that arrives after this
    // point.
    applicationRecommend->setHidden(TolvekSDK::defaultSDK()->getReviewStatus());
}

void MainMenuViewController::viewDidUnload() {
    // Drops the outlets; the other methods use them without a null check, so the view must be
    // loaded again first.
    adWallButton = applicationRecommend = setButton = nullptr;
    bgImageView = startIconImageVIew = startIconImageBG = nullptr;
    guideView = startShowView = buttonPanel = nullptr;
    guideScrollView = nullptr;
    alertView = nullptr;
}

// Six full-screen pages over everything, on the first run of a new build;
// the sixth repeats the first, seen while pulling past the fifth.
void MainMenuViewController::showGuide() {
    const double w = bound_.width(), h = bound_.height();
    // Selects the four-image or the five-image set of guide pages by screen height; it becomes the
    // second number in each page's image name.
    const int n = h == 480 ? 4 : 5;
    guideScrollView->setFrame({0, 0, w, h});
    guideScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    // Example for w = 320: the content is 1605 wide, so a resting offset can reach 1285, which
    // passes scrollViewDidScroll's 1284 threshold only when the user pulls past the fifth page.
    guideScrollView->setContentSize({5 * w + 5, 0});
    guideScrollView->setPagingEnabled(true);
    for (int i = 0; i < kGuidePages; ++i) {
        auto page = ui::View::make<ui::ImageView>({i * w, 0, w, h});
        // The first number in the name is the page number, 1 to 5; the sixth page reuses image 1.
        page->setImage(ui::Image::imageNamed(StringUtil::format("启动页%d-%d.png", i < 5 ? i + 1 : 1, n)));
        guideScrollView->addSubview(page);
    }
    guideView->setFrame({0, 0, w, h});
    guideView->addSubview(guideScrollView);
    // Cleared so that scrollViewDidScroll can start the exit again after a new guide is shown.
    guideLeaving_ = false;
    // Goes onto the navigation controller's view so that it covers the navigation bar as well;
    // without a navigation controller, the guide is not shown.
    if (auto nav = navigationController()) nav->view()->addSubview(guideView);
}

// The splash icon rises to its place over the splash background, which then goes.
void MainMenuViewController::playSplash() {
    std::weak_ptr<MainMenuViewController> weak = self();
    ui::View::beginAnimations("start");
    ui::View::setAnimationDuration(kSplashSeconds);
    ui::View::setAnimationDelegate(std::static_pointer_cast<ui::AnimationDelegate>(self()));
    // Holds the screen weakly: an animation that ends after the screen is gone removes nothing.
    ui::View::setAnimationDidStopSelector([weak](const std::string&, bool, void*) {
        if (auto screen = weak.lock()) screen->hideStartShowView();
    });
    // Set inside the animation block, so the frame change animates over kSplashSeconds.
    startIconImageVIew->setFrame(splashRestFrame(bound_.height()));
    ui::View::commitAnimations();
}

void MainMenuViewController::hideStartShowView() {
    // The outlet may already have been cleared by viewDidUnload.
    if (startShowView) startShowView->removeFromSuperview();
}

// ---- The guide

void MainMenuViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double w = bound_.width(), h = bound_.height();
    // Ignores other scroll views, events after the exit has begun, and offsets up to four pages
    // plus 4 points.
    if (&scrollView != guideScrollView.get() || guideLeaving_ || scrollView.contentOffset().x <= 4 * w + 4)
        return;
    // Set before the animation, so scroll events during the slide do not start it again.
    guideLeaving_ = true;
    ui::View::beginAnimations("bej");
    ui::View::setAnimationDuration(kGuideLeaveSeconds);
    guideView->setFrame({-w, 0, w, h});
    ui::View::commitAnimations();
    std::weak_ptr<MainMenuViewController> weak = self();
    // Removal follows a timer of the same length as the slide, not the animation's end.
    core::Queue::main()->after(kGuideLeaveSeconds, [weak] {
        if (auto screen = weak.lock()) screen->hideGuideView();
    });
}

void MainMenuViewController::hideGuideView() {
    ui::Application::shared().setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
    if (guideView) guideView->removeFromSuperview();
}

// ---- Rating

void MainMenuViewController::showGoodAessest() {
    // Any stored rating value, whatever it is, suppresses the dialog; only an absent (null) value
    // lets it show.
    if (!core::UserDefaults::standardUserDefaults().objectForKey(PendingReward::kRatingKey).is_null()) return;
    std::weak_ptr<MainMenuViewController> weak = self();
    // Kept in alertView so that the callback can hide this exact dialog; index 1 is the second
    // button, labelled by "GoodOK".
    alertView = ui::ChoiceDialog::showChoiceDialog(
        Localized::text("GoodTitle"), Localized::text("GoodContent"), false, Localized::text("GoodNO"),
        Localized::text("GoodOK"),
        [weak](int index) {
            auto screen = weak.lock();
            // If the screen or its dialog is already gone, the choice is dropped, including a
            // choice to rate.
            auto dialog = screen ? screen->alertView : nullptr;
            if (!dialog) return;
            // alertView is cleared and the rating starts only after the hide has finished.
            dialog->hideChoiceDialog(true, [weak, index] {
                if (auto s = weak.lock()) s->alertView = nullptr;
                if (index == 1) goRate();
            });
        },
        true);
}

// ---- Actions

void MainMenuViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    // Pushes nothing without a navigation controller or when the factory returned null.
    if (nav && screen) nav->pushViewController(screen, true);
}

void MainMenuViewController::FunnyvoiceAction() {
    push(MainViewController::create());
}

void MainMenuViewController::FunnyVelnoritAction() {
    // Each press calls the factory again and pushes a new screen.
    if (gLibraryFactory) push(gLibraryFactory());
}

void MainMenuViewController::aboutAction() {
    if (gMoreFactory) push(gMoreFactory());
}

void MainMenuViewController::addWXAction() {
    if (gAddWXFactory) push(gAddWXFactory());
}

void MainMenuViewController::showADWall() {
    TolvekSDK::defaultSDK()->openNativeReconmendWall();
}

// Opened over the first-run guide (from the new-replies alert), the feedback
// screen must lie in front of it: the guide goes with the home screen for
// the while and is there again, where the user left it, on the way back.
void MainMenuViewController::pushFeed() {
    // Acts only while the guide is still showing somewhere other than this view; a guide that was
    // already removed is left alone.
    if (guideView && guideView->superview() && guideView->superview() != view())
        view()->addSubview(guideView);
    // An unset app key is passed on as an empty string.
    services::FeedbackService::shared().openFeedbackScreen(
        self(), core::Settings::getString("analytics.appKey").value_or(""));
}

// ---- Ads

std::shared_ptr<ui::ViewController> MainMenuViewController::presentingViewControllerForAd() {
    return self();
}

void MainMenuViewController::bannerWillPresentFullScreen(ui::View&) {
    // The matching showStatue call comes in bannerDidDismissFullScreen.
    CommentSlove::hideStatue();
}

void MainMenuViewController::bannerDidDismissFullScreen(ui::View&) {
    CommentSlove::showStatue();
}
