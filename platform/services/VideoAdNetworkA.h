#pragma once

#include "platform/services/VideoAdStandIn.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

namespace services {

// Receives network A's log lines while logging is on.
class VideoAdNetworkALogger {
  public:
    virtual ~VideoAdNetworkALogger() = default;
    virtual void networkLog(const std::string& message) = 0;
};

// Told by network A; every call has a default.
class VideoAdNetworkADelegate {
  public:
    virtual ~VideoAdNetworkADelegate() = default;
    virtual void networkAdPlayableChanged(bool /*playable*/) {}
    virtual void networkAdWillShow() {}
    // viewInfo: "completedView" (watched to the end), "playTime" (seconds).
    virtual void networkAdWillClose(const nlohmann::json& /*viewInfo*/, bool /*willPresentProductSheet*/) {}
    virtual void networkProductSheetWillClose(const nlohmann::json& /*viewInfo*/) {}
};

// Stand-in for the first video-ad network: started with an application id,
// it loads an ad (filled or not by the fill rate) and reports whether one is
// playable; `playNetworkAd` shows the stand-in video over the key window,
// then the ad closes and the next one loads. Without an id nothing loads.
// The delegate and logger are held weakly. Main thread.
class VideoAdNetworkA : public VideoAdStandIn {
  public:
    static std::shared_ptr<VideoAdNetworkA> sharedInstance();
    // Lets the next sharedInstance make a fresh network (tests).
    static void resetForTesting();

    // A second start with the same id changes nothing; another id restarts.
    void startVideoNetwork(const std::string& appId);
    void setLoggingEnabled(bool on) { logging_ = on; }
    void setLogger(std::weak_ptr<VideoAdNetworkALogger> logger) { logger_ = std::move(logger); }
    void setDelegate(std::weak_ptr<VideoAdNetworkADelegate> delegate) { delegate_ = std::move(delegate); }
    // False, with `error` set, when no ad is playable or a video is on screen.
    bool playNetworkAd(const std::shared_ptr<ui::ViewController>& controller, std::string* error);

    bool isAdPlayable() const { return playable_; }
    const std::string& appId() const { return appId_; }
    bool isLoggingEnabled() const { return logging_; }

    VideoAdNetworkA() : VideoAdStandIn("videoNetworkA", "VideoAdNetworkA") {}

  private:
    void load();
    void setPlayable(bool playable);
    void say(const std::string& message);

    std::string appId_;
    bool started_ = false, playable_ = false, logging_ = false;
    std::weak_ptr<VideoAdNetworkALogger> logger_;
    std::weak_ptr<VideoAdNetworkADelegate> delegate_;
};

} // namespace services
