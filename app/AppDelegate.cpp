/*
 * Acts as the app delegate. At launch it registers the SDK modules, starts the share, analytics
 * and messenger services, builds a window whose navigation controller (bar hidden) is rooted at
 * the main menu, and then starts feedback checks, the mediation interstitial and the SDK. After
 * launch it routes incoming URLs to WeChat or QQ and turns their send results into toasts, point
 * awards or interstitials. It shows new feedback replies in an alert and replays a pending reward
 * each time the app becomes active. It serves as the messenger, alert and interstitial delegate,
 * and its notification observers capture it weakly.
 */
#include "app/AppDelegate.h"

#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "app/CommentSlove.h"
#include "app/FeedbackPostHook.h"
#include "app/FileManagerInstance.h"
#include "app/Localized.h"
#include "app/MainMenuViewController.h"
#include "app/MainViewController.h"
#include "app/PendingReward.h"
#include "app/PendingSends.h"
#include "app/SdkModules.h"
#include "app/SendOutcome.h"
#include "app/ShareReward.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastView.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// This defaults key is seeded with 0 at launch when it is absent.
constexpr const char* kVideoUnlockKey = "com.corvantis.velnorit.VideoUnlock";
constexpr int kSendResultToastMs = 3000;
// WeChat sends made without an armed share award show the interstitial only while the points
// balance is below this.
constexpr float kNoAdBalance = 600;

std::string setting(const char* key) {
    // A missing setting becomes an empty string, so every service below receives "" rather than
    // failing.
    return core::Settings::getString(key).value_or("");
}

// Centred, unless an alert (the share award's) is up: then below it, so
// that neither hides the other.
void toast(const std::string& text) {
    const int gravity =
        ui::AlertView::visibleAlerts().empty() ? ui::ToastGravity::Center : ui::ToastGravity::Bottom;
    ui::ToastView::showToast(Localized::text(text), gravity, kSendResultToastMs);
}

void showLaunchInterstitial() {
    services::AdMediationService::shared().showMediationInterstitial(setting("mediation.appKey"), true);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A reply field as text ("%@" of a number is its text; anything else empty).
std::string textOf(const nlohmann::json& item, const char* key) {
    if (!item.is_object()) return "";
    auto it = item.find(key);
    if (it == item.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    // A number is dumped as JSON, so 12 becomes "12" and 1.5 becomes "1.5"; booleans, null, arrays
    // and objects give "".
    return it->is_number() ? it->dump() : "";
}

// The first `token` of `format` replaced by `value`.
std::string replaceFirst(std::string format, const std::string& token, const std::string& value) {
    // Only the first occurrence is replaced; a format without the token comes back unchanged.
    if (auto at = format.find(token); at != std::string::npos) format.replace(at, token.size(), value);
    return format;
}

// `format` with its "%@" filled by `texts` in order.
std::string fill(const std::string& format, const std::vector<std::string>& texts) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%@" beyond the supplied texts stays literal. For example, fill("%@-%@", {"a"}) gives
        // "a-%@": the first match writes "a" and skips '@', and the second match finds no text
        // left, so '%' and '@' are copied as they are.
        if (format.compare(i, 2, "%@") == 0 && next < texts.size()) {
            out += texts[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

void AppDelegate::registerClass() {
    auto cls = std::make_shared<core::Object>();
    cls->define("new", [](const std::vector<core::Value>&) {
        // Each "new" call returns a fresh AppDelegate, typed as a core::Object.
        return core::Value(std::static_pointer_cast<core::Object>(std::make_shared<AppDelegate>()));
    });
    core::ClassRegistry::shared().registerClass("AppDelegate", cls);
}

// ---- Launch

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const nlohmann::json& /*options*/) {
    // The home screen's first appearance already reaches the SDK, so its
    // optional modules announce themselves before anything else.
    SdkModules::registerAll();
    registerServices();
    buildWindow();
    // startServices uses shared_from_this, so the delegate must already be owned by a shared_ptr,
    // as "new" ensures. Otherwise the call throws std::bad_weak_ptr.
    startServices();
    return true;
}

void AppDelegate::registerServices() {
    const std::string weChatId = setting("wechat.appId");
    services::ShareSheetService::setShareAppKey(setting("share.appKey"));
    auto& analytics = services::AnalyticsService::shared();
    analytics.startAnalytics(setting("analytics.appKey"));
    analytics.refreshOnlineParams();
    services::ShareSheetService::setShareWeChatInfo(weChatId, "", setting("appStore.pageUrl"));
    services::WeChatMessenger::shared().registerWithAppId(weChatId);
    services::QQMessenger::shared().registerWithAppId(setting("qq.appId"));
}

void AppDelegate::buildWindow() {
    window = ui::Window::make(ui::Screen::main().bounds());
    viewController = MainViewController::create();
    mainMenu = MainMenuViewController::create();
    nav = ui::NavigationController::make(mainMenu);
    nav->setNavigationBarHidden(true);
    // Key first, so that the home screen's first appearance (its rating
    // dialog) finds the key window, as when a window becomes visible.
    window->makeKeyAndVisible();
    window->setRootViewController(nav);
}

void AppDelegate::startServices() {
    auto& analytics = services::AnalyticsService::shared();
    auto version = core::Bundle::mainBundle().infoValue("CFBundleShortVersionString");
    // A missing or non-string version is reported as an empty string.
    analytics.reportAppVersion(version.is_string() ? version.get<std::string>() : "");
    analytics.promptForUpdate();

    services::FeedbackService::shared().checkNewReplies(setting("analytics.appKey"));
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    feedbackObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        services::FeedbackCheckFinishedNotification, nullptr, [weak](const core::Notification& n) {
            // The weak capture keeps the observer from holding the delegate alive; after the
            // delegate is gone, replies are ignored.
            if (auto self = weak.lock()) self->feedbackCheckFinished(n);
        });
    // A sent feedback earns its award through the app's hook in the feedback screen.
    FeedbackPostHook::install();

    const std::string mediationKey = setting("mediation.appKey");
    auto& ads = services::AdMediationService::shared();
    ads.interstitialForAppKey(mediationKey);
    // The interstitial is requested for the key before its delegate is set;
    // interstitialDidFinishInit then shows it.
    ads.setInterstitialDelegate(mediationKey,
                                std::static_pointer_cast<services::InterstitialDelegate>(shared_from_this()));

    FileManagerInstance::shareInstance();
    auto& defaults = core::UserDefaults::standardUserDefaults();
    // Only an absent key is seeded, so an unlock value saved earlier is kept.
    if (defaults.objectForKey(kVideoUnlockKey).is_null()) defaults.setInteger(kVideoUnlockKey, 0);
    TolvekSDK::defaultSDK();
    observeFetchedAll();
}

// Once the SDK has its start-up data: its custom ad, unless in review (once).
void AppDelegate::observeFetchedAll() {
    // The token lives in a shared_ptr so the block can read the value assigned after addObserver
    // returns. The block removes its own observer, so it runs on the first notification only.
    auto token = std::make_shared<core::NotificationCenter::Token>(0);
    *token = core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKFetchedAllDataNotification, core::Queue::main(), [token](const core::Notification&) {
            core::NotificationCenter::defaultCenter().removeObserver(*token);
            auto sdk = TolvekSDK::defaultSDK();
            // While the SDK reports review status, no custom ad is applied.
            if (!sdk->getReviewStatus())
                sdk->applyCustomAdCloseCompletionHandler(std::nullopt, std::nullopt,
                                                         [](const nlohmann::json&, const nlohmann::json&) {});
        });
}

// ---- Leaving and returning

void AppDelegate::applicationDidEnterBackground() {
    CommentSlove::sloveExitProgramTime();
}

void AppDelegate::applicationDidBecomeActive() {
    // This runs on every activation until PendingReward is cleared, awarding pendingRewardPoints
    // under pendingRewardKey.
    if (!PendingReward::isSet()) return;
    const std::string key = pendingRewardKey;
    CommentSlove::sloveScroesWithIsReachTimeAndMark(key, pendingRewardPoints);
    services::ShareSheetService::notifyShareAppActive();
}

// ---- URL routing

bool AppDelegate::applicationHandleOpenURL(const std::string& url) {
    // substr clamps to the URL's length, so URLs shorter than two characters simply match nothing.
    // The comparison is case-sensitive: only an upper-case "QQ" prefix reaches QQ.
    const std::string head = url.substr(0, 2);
    if (head == "wx") return services::WeChatMessenger::shared().routeOpenURL(url, this);
    if (head == "QQ") return handleOpenURL(url);
    return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                                const std::string& /*source*/,
                                                                const nlohmann::json& /*annotation*/) {
    const std::string scheme = core::UrlOpener::schemeOf(url).value_or("");
    auto& weChat = services::WeChatMessenger::shared();
    auto& qq = services::QQMessenger::shared();
    // Each messenger answers on its own scheme: the WeChat id ("wx" + 16 hex
    // digits), "tencent" + the QQ id.
    if (!scheme.empty() && scheme == lower(weChat.urlScheme())) return weChat.routeOpenURL(url, this);
    if (!scheme.empty() && scheme == lower(qq.urlScheme())) return handleOpenURL(url);
    return true;
}

bool AppDelegate::handleOpenURL(const std::string& url) {
    // QQ's routing result is ignored, and the URL always counts as handled.
    services::QQMessenger::shared().routeOpenURL(url, this);
    return true;
}

// ---- Messenger requests and results

void AppDelegate::onMessengerRequest(const services::MessengerRequest& request) {
    // Requests from QQ are ignored; WeChat requests of any other kind are dropped as well.
    if (request.messenger != services::Messenger::WeChat) return;
    if (request.kind == services::MessengerRequest::Kind::GetMessage)
        onRequestAppMessage();
    else if (request.kind == services::MessengerRequest::Kind::ShowMessage)
        onShowMediaMessage(request);
}

void AppDelegate::onShowMediaMessage(const services::MessengerRequest& request) {
    viewContent(request);
}

void AppDelegate::viewContent(const services::MessengerRequest& request) {
    std::string format = Localized::text("标题：%@ \n内容：%@ \n附带信息：%@ \n缩略图:%lu bytes\n\n");
    // "%lu" is replaced first, so a thumbnail length of 2048 reads "2048 bytes". The three "%@"
    // are then filled with the title, description and extra info, in that order.
    std::string message = fill(replaceFirst(format, "%lu", std::to_string(request.thumbnailLength)),
                               {request.title, request.description, request.extInfo});
    ui::AlertView::make(Localized::text("消息来自微信"), message, {}, Localized::text("OK"))->show();
}

void AppDelegate::onMessengerResponse(const services::MessengerResponse& response) {
    // What waited for this send's answer (the recent list) goes first.
    PendingSends::answered(response);
    if (response.messenger == services::Messenger::QQ)
        qqResponse(response);
    else if (response.kind == services::MessengerResponse::Kind::SendMessage)
        weChatResponse(response);
}

void AppDelegate::weChatResponse(const services::MessengerResponse& response) {
    const auto outcome = SendOutcome::of(response);
    if (outcome == SendOutcome::Kind::Sent) {
        // A send with an armed share award earns 10 points under "shareTime-WX" and shows the
        // status, with no interstitial. Without the award, the interstitial appears only below the
        // 600-point balance.
        if (shareRewardArmed) {
            CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
            CommentSlove::showStatue();
        } else if (CommentSlove::scroes() < kNoAdBalance) {
            showLaunchInterstitial();
        }
        toast("发送成功");
    } else if (outcome == SendOutcome::Kind::Cancelled) {
        // A cancelled send shows the status when the award is armed, but awards no points.
        if (shareRewardArmed) CommentSlove::showStatue();
        toast("取消发送");
    } else {
        toast("发送失败");
    }
}

void AppDelegate::qqResponse(const services::MessengerResponse& response) {
    // A result that is no number is no success: the message may not have gone.
    const auto outcome = SendOutcome::of(response);
    if (outcome == SendOutcome::Kind::Sent) {
        // A QQ send always shows the interstitial, whatever the balance or the share award.
        showLaunchInterstitial();
        toast("发送成功!");
    } else if (outcome == SendOutcome::Kind::Cancelled) {
        toast("取消发送!");
    } else {
        toast("发送失败!");
    }
}

// ---- Feedback replies

void AppDelegate::feedbackCheckFinished(const core::Notification& notification) {
    // A notification without userInfo, or with userInfo that is not an object, shows nothing.
    if (notification.userInfo.is_null()) return;
    const auto& info = notification.userInfo;
    auto replies = info.is_object() ? info.value("newReplies", nlohmann::json()) : nlohmann::json();
    // No list, or an empty one: there is nothing new to tell.
    if (!replies.is_array() || replies.empty()) return;
    const std::string title =
        replaceFirst(Localized::text("有%d条新回复"), "%d", std::to_string(replies.size()));
    const std::string lineFormat = Localized::text("%d .......%@.......\r\n");
    std::string message;
    int i = 1;
    for (const auto& reply : replies) {
        // Lines are numbered from 1, each followed by the reply's content; a missing datetime or
        // content shows as empty text.
        message += fill(replaceFirst(lineFormat, "%d", std::to_string(i++)), {textOf(reply, "datetime")});
        message += textOf(reply, "content") + "\r\n\r\n";
    }
    auto alert = ui::AlertView::make(title, message,
                                     std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                     Localized::text("取消"), {Localized::text("查看")});
    alert->setMessageAlignment(ui::TextAlignment::Left);
    alert->show();
}

void AppDelegate::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
    // Index 1 is the view button; it opens the feedback screen only when the main menu exists.
    if (buttonIndex == 1 && mainMenu) mainMenu->pushFeed();
}

// ---- Full-screen ad

void AppDelegate::interstitialDidFinishInit() {
    // The interstitial is shown as soon as it finishes initialising.
    showLaunchInterstitial();
}

std::shared_ptr<ui::ViewController> AppDelegate::presentingViewControllerForInterstitial() {
    // Interstitials and other ads are both presented over the navigation controller.
    return nav;
}

std::shared_ptr<ui::ViewController> AppDelegate::presentingViewControllerForAd() {
    return nav;
}
