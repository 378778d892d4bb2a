/*
 * Acts as the SDK's one shared facade, started on first use. It forwards calls by selector name to
 * optional modules found in the class registry or through TolvekSDKModules. start subscribes to
 * review-switch notifications, creates the server center and triggers the registered modules,
 * including the ad-server client's systemOperation. Every public operation first checks that it
 * runs on the shared instance, so a separately constructed TolvekSDK does nothing, and a missing
 * module turns a call into a no-op. The review flag starts on and changes only through
 * notifications; while it is on, the native wall and the Ovix button calls do nothing.
 */
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKModules.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKRequestType.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Group.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SharedInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include <mutex>

using nlohmann::json;

namespace {

// Guards wallViewFactory between setRecommendWallViewFactory and openNativeReconmendWall.
std::mutex factoryMutex;
std::function<std::shared_ptr<ui::View>()> wallViewFactory;

std::shared_ptr<core::Object> lookup(const char* name) {
    return core::ClassRegistry::shared().lookup(name);
}

// What a module answers, read as a switch.
bool truthy(const core::Value& v) {
    return TolvekSDKUtilInner::boolOf(v.data);
}

// The review switch a notification carries; off when it carries none.
bool reviewOn(const core::Notification& n) {
    // A non-object userInfo or a missing isReview key reads as review off.
    return n.userInfo.is_object() && TolvekSDKUtilInner::boolOf(n.userInfo.value("isReview", json()));
}

void markBannerPosition(const std::shared_ptr<core::Object>& helper) {
    // setHasbeenSetPos is sent only while the helper does not report the flag as set.
    if (!truthy(helper->perform("hasbeenSetPos")))
        helper->perform("setHasbeenSetPos", {core::Value(json(true))});
}

} // namespace

std::shared_ptr<TolvekSDK> TolvekSDK::defaultSDK() {
    // start runs inside this factory, before the first defaultSDK returns; make_shared lets
    // weak_from_this in start yield a usable pointer.
    return core::SharedInstance<TolvekSDK>::ofProcess().get([] {
        auto sdk = std::make_shared<TolvekSDK>();
        sdk->start();
        return sdk;
    });
}

void TolvekSDK::resetForTesting() {
    // Clears the process instance and the wall factory, so the next defaultSDK builds and starts a
    // new SDK.
    core::SharedInstance<TolvekSDK>::ofProcess().reset();
    setRecommendWallViewFactory(nullptr);
}

void TolvekSDK::setRecommendWallViewFactory(std::function<std::shared_ptr<ui::View>()> factory) {
    std::lock_guard lock(factoryMutex);
    wallViewFactory = std::move(factory);
}

void TolvekSDK::start() {
    b_sdkDebug = false;
    b_reviewStatus = true;
    // The observer holds only a weak pointer, so it does not keep the SDK alive and does nothing
    // once the SDK is gone.
    std::weak_ptr<TolvekSDK> weak = weak_from_this();
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKReviewSwitchNotification, core::Queue::main(), [weak](const core::Notification& n) {
            auto self = weak.lock();
            // A notification without userInfo leaves the flag unchanged; any other userInfo sets
            // it from isReview, so a non-object turns review off.
            if (!self || n.userInfo.is_null()) return;
            self->b_reviewStatus = reviewOn(n);
        });
    // Called to create the server center's shared instance.
    TolvekSDKServerCenter::defaultCenter();
    if (lookup("sdkMogoHelper"))
        core::Queue::main()->async([] {
            if (auto helper = TolvekSDKModules::mediationHelper()) helper->perform("preLoadAd");
        });
    // The ad-server client runs only if it is registered and answers systemOperation, which seeds
    // its draws and starts both fetches.
    if (auto net = lookup("NSNetOperation"); net && net->respondsToSelector("systemOperation"))
        net->perform("systemOperation");
    // Touches TolvekSDKModules::video on the main queue so that the video module is obtained
    // there.
    if (lookup("TolvekSDKVideoExtend")) core::Queue::main()->async([] { TolvekSDKModules::video(); });
    if (auto ovix = lookup("OvixOperator")) ovix->perform("getHelper");
}

bool TolvekSDK::isSingleton() {
    // Compares against defaultSDK, which itself creates and starts the shared instance if none
    // exists yet.
    return defaultSDK().get() == this;
}

bool TolvekSDK::getReviewStatus() {
    // False for any instance other than the shared one, whatever its own flag holds.
    return isSingleton() && b_reviewStatus;
}

json TolvekSDK::getOnlineParameterByKey(const std::string& name) {
    if (!isSingleton()) return nullptr;
    return TolvekSDKServerCenter::defaultCenter()->getOnlineParameterByKey(name);
}

void TolvekSDK::setSDKDebug(bool on) {
    if (isSingleton()) b_sdkDebug = on;
}
void TolvekSDK::setSDKDelegate(std::weak_ptr<TolvekSDKDelegate> delegate) {
    if (isSingleton()) sdkDelegate_ = std::move(delegate);
}
void TolvekSDK::setSDKWindow(std::weak_ptr<ui::Window> window) {
    if (isSingleton()) sdkWindow_ = std::move(window);
}
void TolvekSDK::setSDKViewController(std::weak_ptr<ui::ViewController> controller) {
    if (isSingleton()) sdkController_ = std::move(controller);
}

// Promotion.

void TolvekSDK::getRecommendWallData(TolvekSDKRecommendWallHandler handler) {
    if (!isSingleton()) return;
    json list = TolvekSDKServerCenter::defaultCenter()->getRecommendWallData();
    // With no wall data yet, an observer passes each later notification's rWall entry to the
    // handler; notifications without that entry are ignored.
    if (list.is_null())
        core::NotificationCenter::defaultCenter().addObserver(
            TolvekSDKRecommendWallNotification, core::Queue::main(), [handler](const core::Notification& n) {
                if (!n.userInfo.is_object() || !n.userInfo.contains("rWall")) return;
                if (handler) handler(n.userInfo["rWall"], nullptr);
            });
    // The handler is also called at once, with null when no data was available, so it may run more
    // than once.
    if (handler) handler(list, nullptr);
}

void TolvekSDK::openNativeReconmendWall() {
    // Needs review off and a key window with a root controller; the view itself comes from the
    // registered factory.
    if (!isSingleton() || b_reviewStatus) return;
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    std::function<std::shared_ptr<ui::View>()> factory;
    {
        std::lock_guard lock(factoryMutex);
        // The factory is copied under the lock and called after the lock is released, so a factory
        // that calls setRecommendWallViewFactory does not block on the non-recursive mutex.
        factory = wallViewFactory;
    }
    if (!factory) return;
    if (auto wall = factory()) root->view()->addSubview(wall);
}

void TolvekSDK::applyCustomAdCloseCompletionHandler(const std::optional<std::string>& confirm,
                                                    const std::optional<std::string>& close,
                                                    TolvekSDKCustomAdCompletion completion) {
    if (!isSingleton()) return;
    auto apply = [confirm, close, completion] {
        // Missing button texts fall back to localized defaults, looked up when apply runs.
        std::string c =
            confirm ? *confirm : TolvekSDKUtilInner::getSDKLocalizeString("SDK_SELFAD_JUMP_DEFAULT");
        std::string x = close ? *close : TolvekSDKUtilInner::getSDKLocalizeString("SDK_SELFAD_CLOSE_DEFAULT");
        TolvekSDKServerCenter::defaultCenter()->applyCustomAdCloseCompletionHandler(
            c, x, [completion](const json& ad) {
                if (completion) completion(ad, nullptr);
            });
    };
    // The server center's review status decides here, not b_reviewStatus.
    if (!TolvekSDKServerCenter::defaultCenter()->fetchReviewStatus()) {
        apply();
        return;
    }
    core::Log::info(
        "review = " + std::to_string(TolvekSDKServerCenter::defaultCenter()->fetchReviewStatus() ? 1 : 0) +
        ",审核中，自售广告不展示");
    // During review the ad waits: each later review-switch notification whose object userInfo
    // reads review off runs apply, so apply can run more than once.
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKReviewSwitchNotification, core::Queue::main(), [apply](const core::Notification& n) {
            if (n.userInfo.is_object() && !reviewOn(n)) apply();
        });
}

void TolvekSDK::getTolvekSeriesRecommends(TolvekSDKSeriesHandler handler) {
    if (!isSingleton()) return;
    auto tools = lookup("com_corvantis_veltrumTools");
    if (!tools) return;
    // The wrapper lets a null handler reach the tools module without being called.
    TolvekSDKSeriesHandler pass = [handler](const std::optional<std::string>& text) {
        if (handler) handler(text);
    };
    tools->perform("getTolvekSeriesRecommends", {core::Value::ofBlock(pass)});
}

void TolvekSDK::openMoreGameView() {
    if (!isSingleton()) return;
    if (auto tools = lookup("com_corvantis_veltrumTools")) tools->perform("showMoreGameView");
}

void TolvekSDK::openInnerBrowserWithUrlStringWithHeaders(const std::optional<std::string>& url,
                                                         const json& headers) {
    if (!isSingleton()) return;
    if (auto tools = lookup("com_corvantis_veltrumTools"))
        tools->perform("openInnerBrowserAndHeaders",
                       {url ? core::Value(json(*url)) : core::Value(), core::Value(headers)});
}

void TolvekSDK::openRecommendWebView() {
    if (!isSingleton()) return;
    auto request = TolvekSDKUtilInner::getSDKRequestByTypeWithObj(TolvekSDKRequestRecommendWeb, nullptr);
    std::optional<std::string> url;
    // When no request can be built the URL stays empty and the tools module receives an empty
    // Value in its place.
    if (request) url = request->url;
    openInnerBrowserWithUrlStringWithHeaders(url, {{"User-Agent", TolvekSDKUtilInner::getUserAgent()}});
}

// Rewarded video.

void TolvekSDK::setSystemVideoBtnTitle(const std::string& title) {
    if (!isSingleton()) return;
    if (auto m = TolvekSDKModules::video()) m->perform("setTitleString", {core::Value(json(title))});
}

void TolvekSDK::showvideoAdBtnWithAttachViewAndCompletionHandler(const std::shared_ptr<ui::View>& view,
                                                                 TolvekSDKVideoCompletion completion) {
    if (!isSingleton()) return;
    if (auto m = TolvekSDKModules::video()) {
        core::Value v;
        // The view travels in the Value's block slot, not as JSON data.
        v.block = view;
        m->perform("showVideoAdBtnWithViewWithCompletionHandler", {v, core::Value::ofBlock(completion)});
    }
}

void TolvekSDK::showvideoAdBtnWithCompletionHandler(TolvekSDKVideoCompletion completion) {
    if (!isSingleton()) return;
    if (auto m = TolvekSDKModules::video())
        m->perform("showVideoAdBtnWithCompletionHandler", {core::Value::ofBlock(completion)});
}

void TolvekSDK::showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
    int style, int ui, int model, float width, float height, float x, float y,
    TolvekSDKVideoCompletion completion) {
    if (!isSingleton()) return;
    // Any button already shown is hidden first, even when the bridge turns out to be missing.
    hideVideoAdBtn();
    // A null completion is replaced by a no-op, so the bridge always receives a callable handler.
    TolvekSDKVideoCompletion handler = completion ? completion : TolvekSDKVideoCompletion([](int, bool) {});
    json args = {{"style", style},  {"ui", ui},     {"model", model}, {"wstep", width},
                 {"hstep", height}, {"xoffset", x}, {"yoffset", y}};
    core::Value dict(args);
    dict.block = handler; // the "handler" entry
    auto bridge = lookup("TolvekSDKVideoExtendBridge");
    if (bridge && bridge->respondsToSelector("bridgeToshowVideoAdBtn"))
        bridge->perform("bridgeToshowVideoAdBtn", {dict});
}

bool TolvekSDK::openVideoAdwithCompletionHandler(TolvekSDKVideoCompletion completion) {
    if (!isSingleton()) return false;
    auto m = TolvekSDKModules::video();
    // False when the video module is missing or its answer does not read as true.
    return m && truthy(m->perform("openVideoAdWithCompletionHandler", {core::Value::ofBlock(completion)}));
}

void TolvekSDK::exchangeVideoBtnPositionWithPoint(float x, float y) {
    // Only the pair (-1, -1) means no move; -1 on a single axis is passed on.
    if (!isSingleton() || (x == -1 && y == -1)) return;
    if (auto m = TolvekSDKModules::video())
        m->perform("changeAdTouchPosition", {core::Value(json{{"x", x}, {"y", y}})});
}

void TolvekSDK::hideVideoAdBtn() {
    if (!isSingleton()) return;
    if (auto m = TolvekSDKModules::video()) m->perform("hideVideoAdBtn");
}

bool TolvekSDK::videoValid() {
    if (!isSingleton()) return false;
    auto m = TolvekSDKModules::video();
    return m && truthy(m->perform("videoValid"));
}

// Optional modules.

void TolvekSDK::swapBannerPositionMargin(unsigned long position, const json& margin) {
    if (!isSingleton()) return;
    if (auto helper = TolvekSDKModules::mediationHelper()) {
        helper->perform("swapBannerPosMargin", {core::Value(json(position)), core::Value(margin)});
        // After a banner change the helper is marked as having a set position.
        markBannerPosition(helper);
    }
}

void TolvekSDK::removeBanner() {
    if (!isSingleton()) return;
    if (auto helper = TolvekSDKModules::mediationHelper()) {
        helper->perform("removeBanner");
        markBannerPosition(helper);
    }
}

void TolvekSDK::showInstitialAd() {
    if (!isSingleton()) return;
    if (auto helper = TolvekSDKModules::mediationHelper()) helper->perform("showInstitialAd");
}

void TolvekSDK::showInstitialAdWithSceneKey(const std::string& key) {
    if (!isSingleton()) return;
    if (auto helper = TolvekSDKModules::mediationHelper())
        helper->perform("showInstitialAdWithSceneKey", {core::Value(json(key))});
}

void TolvekSDK::showOvixButtonWithPositionAndY(double x, double y) {
    // Skipped while review is on, as in removeOvixButton.
    if (!isSingleton() || b_reviewStatus) return;
    if (auto helper = TolvekSDKModules::ovixHelper())
        helper->perform("showOvixBtnXAndY", {core::Value(json(x)), core::Value(json(y))});
}

void TolvekSDK::removeOvixButton() {
    if (!isSingleton() || b_reviewStatus) return;
    if (auto helper = TolvekSDKModules::ovixHelper()) helper->perform("removeOvixBtn");
}
