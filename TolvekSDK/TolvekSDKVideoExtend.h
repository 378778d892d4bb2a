#pragma once
#include "TolvekSDK/TolvekSDK.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"
#include "platform/services/VideoAdNetworkA.h"
#include "platform/services/VideoAdNetworkB.h"
#include "platform/ui/Geometry.h"
#include <memory>
#include <optional>
#include <string>

namespace core {
class Timer;
}
namespace ui {
class GestureRecognizer;
class Image;
class ImageView;
class Label;
class View;
} // namespace ui
class TolvekSDkCustomLabel;

// The rewarded-video module, one per process: it starts the two video-ad
// networks with ids from the ad server, the configuration file or the
// platform ad configuration; plays a video from the network that the share
// and a draw pick (the other one when it is not ready); reports each video to
// the one completion block; and runs the floating video button with its
// 60-second cooldown after a video started from it. Found by the facade and
// the ad-server client through the class registry ("TolvekSDKVideoExtend",
// class method "defaultExtend"). Main thread.
class TolvekSDKVideoExtend : public core::Object,
                             public services::VideoAdNetworkADelegate,
                             public services::VideoAdNetworkALogger,
                             public services::VideoAdNetworkBDelegate,
                             public std::enable_shared_from_this<TolvekSDKVideoExtend> {
  public:
    static constexpr int kButtonTag = 999;
    static constexpr int kCooldownSeconds = 60;

    static std::shared_ptr<TolvekSDKVideoExtend> defaultExtend();
    // Lets the next defaultExtend make a fresh module (tests).
    static void resetForTesting();
    // Registers the module and its bridge in the class registry.
    static void registerClass();

    // Networks and ids.
    void preload();
    void setNetworkAAppId(std::optional<std::string> id) { networkAAppId_ = std::move(id); }
    void setNetworkBGameId(std::optional<std::string> id) { networkBGameId_ = std::move(id); }
    const std::optional<std::string>& networkAAppId() const { return networkAAppId_; }
    const std::optional<std::string>& networkBGameId() const { return networkBGameId_; }
    unsigned long networkAPercentage() const { return networkAPercentage_; }
    unsigned long networkBPercentage() const { return networkBPercentage_; }

    // Plays without touching the button or the cooldown; true when a network was asked.
    bool openVideoAdWithCompletionHandler(TolvekSDKVideoCompletion completion);
    bool videoValid() const { return networkAReady_ || networkBReady_; }
    bool playVideoWithPlatform(int platform);
    void startPlay() {}
    void setNormalPosition() {}
    void setUnusedPosition() {}

    // The floating button.
    void setTitleString(std::optional<std::string> title) { titleString_ = std::move(title); }
    const std::optional<std::string>& titleString() const { return titleString_; }
    void showVideoAdBtnWithViewWithCompletionHandler(const std::shared_ptr<ui::View>& view,
                                                     TolvekSDKVideoCompletion completion);
    void showVideoAdBtnWithCompletionHandler(TolvekSDKVideoCompletion completion);
    void showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
        int style, int ui, int model, float width, float height, float x, float y,
        TolvekSDKVideoCompletion completion);
    // `point` is a fraction of the attach view's size.
    void changeAdTouchPosition(ui::Point point);
    void hideVideoAdBtn();
    void touchInsideDeal(ui::GestureRecognizer& recognizer);
    void dealAdBtnAction();
    void dealSwipeWithGesture(ui::GestureRecognizer& recognizer);
    static std::shared_ptr<ui::Image> getImageFilePathByName(const std::string& name);
    // "00:0%ld" below 10, else "00:%ld".
    static std::string countdownText(long seconds);

    // State, for the button and for tests.
    long seconds() const { return seconds_; }
    bool isDirect() const { return isDirect_; }
    bool networkAReady() const { return networkAReady_; }
    bool networkBReady() const { return networkBReady_; }
    std::shared_ptr<ui::ImageView> adTouch() const { return adTouch_; }
    std::shared_ptr<TolvekSDkCustomLabel> timerLabel() const { return timerLabel_; }
    std::shared_ptr<ui::View> attachView() const { return attachView_.lock(); }
    ui::Point rememberPoint() const { return rememberPoint_; }
    double transformRatio() const { return transformRatio_; }
    std::shared_ptr<core::Timer> gobalTimer() const { return gobalTimer_; }

    // Network callbacks.
    void networkLog(const std::string& message) override;
    void networkAdPlayableChanged(bool playable) override { networkAReady_ = playable; }
    void networkAdWillShow() override { videoStarted(); }
    void networkAdWillClose(const nlohmann::json& viewInfo, bool willPresentProductSheet) override;
    void networkProductSheetWillClose(const nlohmann::json&) override {}
    void networkAdsFetchCompleted() override { networkBReady_ = true; }
    void networkAdsFetchFailed() override { networkBReady_ = false; }
    void networkAdDidShow() override { videoStarted(); }
    void networkVideoCompleted(const std::string& rewardItemKey, bool skipped) override;

    TolvekSDKVideoExtend();

  private:
    void observePlatformConfig();
    void applyPlatformConfig(const nlohmann::json& adconfig);
    int choosePlatform() const;
    void playNetworkAVideo();
    bool playNetworkBVideo();
    void videoStarted();
    void hasbeenPlay();
    void timeCount();
    void playFinished(bool success);
    std::string idleCaption() const;
    void snap();

    unsigned long networkBPercentage_ = 0;
    unsigned long networkAPercentage_ = 0;
    bool getServerConfig_ = false;
    std::optional<std::string> networkAAppId_;
    std::weak_ptr<services::VideoAdNetworkA> networkAInstance_;
    std::optional<std::string> networkBGameId_;
    std::weak_ptr<services::VideoAdNetworkB> networkBInstance_;
    std::weak_ptr<ui::View> attachView_;
    std::shared_ptr<ui::ImageView> adTouch_;
    ui::Point rememberPoint_;
    bool isDirect_ = false;
    TolvekSDKVideoCompletion uniqueBlock_;
    double transformRatio_ = 0;
    long seconds_ = 0;
    std::shared_ptr<TolvekSDkCustomLabel> timerLabel_;
    std::optional<std::string> titleString_;
    ui::Point adTouchBeganPoint_;
    std::shared_ptr<ui::Label> StyleBCLabel_;
    std::shared_ptr<ui::ImageView> StyleAtvLogo_;
    std::shared_ptr<ui::ImageView> tvView_;
    bool networkAReady_ = false;
    bool networkBReady_ = false;
    std::shared_ptr<core::Timer> gobalTimer_;
    int currentSytle_ = 0, currentUI_ = 0, currentModel_ = 0;
    struct Pack {
        float wScale = 0, hScale = 0, xOffset = 0, yOffset = 0;
    } currentPack_;
    std::optional<core::NotificationCenter::Token> configObserver_;
};
