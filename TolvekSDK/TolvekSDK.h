#pragma once
#include "platform/ui/Geometry.h"
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ui {
class View;
class ViewController;
class Window;
} // namespace ui

// Told by the rewarded-video module: state 0 when a video starts, 1 when it
// ended (success: the reward was earned).
using TolvekSDKVideoCompletion = std::function<void(int state, bool success)>;
// The custom-ad record when the application draws the ad itself, else null;
// the error is always null.
using TolvekSDKCustomAdCompletion =
    std::function<void(const nlohmann::json& ad, const nlohmann::json& error)>;
using TolvekSDKRecommendWallHandler =
    std::function<void(const nlohmann::json& items, const nlohmann::json& error)>;
// The series list as JSON text, or nothing when it could not be fetched.
using TolvekSDKSeriesHandler = std::function<void(const std::optional<std::string>& json)>;

class TolvekSDKDelegate {
  public:
    virtual ~TolvekSDKDelegate() = default;
};

// The SDK's facade, one per process. The first `defaultSDK` starts the SDK;
// operations act only on that instance.
class TolvekSDK : public std::enable_shared_from_this<TolvekSDK> {
  public:
    static std::shared_ptr<TolvekSDK> defaultSDK();
    // Lets the next defaultSDK make and start a fresh SDK, with no wall
    // module registered (tests).
    static void resetForTesting();
    // Makes the recommend-wall view (provided by the wall's module).
    static void setRecommendWallViewFactory(std::function<std::shared_ptr<ui::View>()> factory);

    std::string getTolvekSDKVersion() const { return "1.2.0.00"; }
    bool getReviewStatus();
    nlohmann::json getOnlineParameterByKey(const std::string& name);
    void setSDKDebug(bool on);
    void setSDKDelegate(std::weak_ptr<TolvekSDKDelegate> delegate);
    void setSDKWindow(std::weak_ptr<ui::Window> window);
    void setSDKViewController(std::weak_ptr<ui::ViewController> controller);

    void getRecommendWallData(TolvekSDKRecommendWallHandler handler);
    void openNativeReconmendWall();
    void applyCustomAdCloseCompletionHandler(const std::optional<std::string>& confirm,
                                             const std::optional<std::string>& close,
                                             TolvekSDKCustomAdCompletion completion);
    void getTolvekSeriesRecommends(TolvekSDKSeriesHandler handler);
    void openMoreGameView();
    void openInnerBrowserWithUrlStringWithHeaders(const std::optional<std::string>& url,
                                                  const nlohmann::json& headers);
    void openRecommendWebView();

    void setSystemVideoBtnTitle(const std::string& title);
    void showvideoAdBtnWithAttachViewAndCompletionHandler(const std::shared_ptr<ui::View>& view,
                                                          TolvekSDKVideoCompletion completion);
    void showvideoAdBtnWithCompletionHandler(TolvekSDKVideoCompletion completion);
    void showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
        int style, int ui, int model, float width, float height, float x, float y,
        TolvekSDKVideoCompletion completion);
    bool openVideoAdwithCompletionHandler(TolvekSDKVideoCompletion completion);
    void exchangeVideoBtnPositionWithPoint(float x, float y);
    void hideVideoAdBtn();
    bool videoValid();

    void swapBannerPositionMargin(unsigned long position, const nlohmann::json& margin);
    void removeBanner();
    void showInstitialAd();
    void showInstitialAdWithSceneKey(const std::string& key);
    void showOvixButtonWithPositionAndY(double x, double y);
    void removeOvixButton();

    void getRecommendListWithDelegate(const std::shared_ptr<void>&) {}
    void handleRegisterNotificationDeviceToken(const std::string&) {}
    void handleReceviveRemoteNotification(const nlohmann::json&) {}
    void handleReceviveRemoteNotificationFetchCompletionHandler(const nlohmann::json&,
                                                                std::function<void(int)>) {}
    bool openURLSourceApplicationAnnotation(const std::string&, const std::string&, const nlohmann::json&) {
        return true;
    }

    // Plain accessors.
    std::shared_ptr<TolvekSDKDelegate> sdkDelegate() const { return sdkDelegate_.lock(); }
    std::shared_ptr<ui::Window> sdkWindow() const { return sdkWindow_.lock(); }
    std::shared_ptr<ui::ViewController> sdkController() const { return sdkController_.lock(); }
    const nlohmann::json& sdkOnlineParameters() const { return sdkOnlineParameters_; }
    void setSdkOnlineParameters(nlohmann::json p) { sdkOnlineParameters_ = std::move(p); }
    bool sdkDebug() const { return b_sdkDebug; }

    TolvekSDK() = default;

  private:
    bool isSingleton();
    void start();

    bool b_sdkDebug = false;
    bool b_reviewStatus = true;
    std::weak_ptr<TolvekSDKDelegate> sdkDelegate_;
    std::weak_ptr<ui::Window> sdkWindow_;
    std::weak_ptr<ui::ViewController> sdkController_;
    nlohmann::json sdkOnlineParameters_;
};
