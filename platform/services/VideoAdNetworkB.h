#pragma once

#include "platform/services/VideoAdStandIn.h"

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

namespace services {

// Told by network B; every call has a default.
class VideoAdNetworkBDelegate {
  public:
    virtual ~VideoAdNetworkBDelegate() = default;
    virtual void networkAdsFetchCompleted() {}
    virtual void networkAdsFetchFailed() {}
    virtual void networkAdsWillShow() {}
    virtual void networkAdDidShow() {}
    virtual void networkAdsWillHide() {}
    virtual void networkAdsDidHide() {}
    virtual void networkAdsWillLeaveApplication() {}
    virtual void networkAdsVideoStarted() {}
    virtual void networkVideoCompleted(const std::string& /*rewardItemKey*/, bool /*skipped*/) {}
};

// Stand-in for the second video-ad network: started with a game id and the
// presenting screen, it fetches an ad (filled or not by the fill rate) and
// reports the fetch; `showNetworkAd` shows the stand-in video over the key
// window and reports its completion (skipped or watched), then fetches the
// next ad. Without an id every fetch fails. The delegate is held weakly.
// Main thread.
class VideoAdNetworkB : public VideoAdStandIn {
  public:
    static std::shared_ptr<VideoAdNetworkB> sharedInstance();
    // Lets the next sharedInstance make a fresh network (tests).
    static void resetForTesting();

    // A second start with the same id changes nothing; another id restarts.
    void startVideoNetwork(const std::string& gameId, const std::shared_ptr<ui::ViewController>& root);
    void setDelegate(std::weak_ptr<VideoAdNetworkBDelegate> delegate) { delegate_ = std::move(delegate); }
    // False when no ad was fetched or a video is on screen.
    bool showNetworkAd();

    bool canShow() const { return ready_; }
    const std::string& gameId() const { return gameId_; }

    static constexpr const char* kRewardItemKey = "rewardedVideo";

    VideoAdNetworkB() : VideoAdStandIn("videoNetworkB", "VideoAdNetworkB") {}

  private:
    void fetch();
    std::shared_ptr<VideoAdNetworkBDelegate> delegate() const { return delegate_.lock(); }

    std::string gameId_;
    bool started_ = false, ready_ = false;
    std::weak_ptr<VideoAdNetworkBDelegate> delegate_;
};

} // namespace services
