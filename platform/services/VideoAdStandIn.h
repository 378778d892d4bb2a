#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace services {

class StandInVideoView;

// What the two video-ad network stand-ins share: the fill rate, skip and
// video length (each set by a test, else by the settings "<prefix>.fill"
// (0..1), "<prefix>.skip" (true/false) and "<prefix>.seconds", else 1,
// false and 5), the ad request that is filled or not after a load delay on
// the clock, the video over the key window and the call log. Main thread.
class VideoAdStandIn {
  public:
    void setFillRate(std::optional<double> rate);
    void setSkips(std::optional<bool> skips);
    void setVideoSeconds(std::optional<double> seconds);
    // Seconds on the clock an ad request takes (default 1).
    void setLoadDelay(double seconds) { loadDelay_ = seconds; }
    // Seconds after an unfilled request before the next (default 30).
    void setRetryDelay(double seconds) { retryDelay_ = seconds; }

    double fillRate() const;
    bool skips() const;
    double videoSeconds() const;

    // The video on screen, if any.
    std::shared_ptr<StandInVideoView> shownVideo() const;
    std::vector<std::string> log() const { return log_; }

  protected:
    // `prefix` names the settings; `network` is shown on the video.
    VideoAdStandIn(std::string prefix, std::string network);
    virtual ~VideoAdStandIn() = default;

    // Logs a call here and in the shared stand-in log; `id` (the network's
    // application id) only in this network's own log.
    void record(const std::string& call, const std::string& id = "");
    // Asks for an ad after the load delay; `done(filled)` runs then, unless
    // `cancelRequests` came first. An unfilled request is asked again after
    // the retry delay when `retry` is set.
    void requestAd(std::function<void(bool filled)> done, bool retry);
    void cancelRequests() { ++generation_; }
    // Shows a video over the key window; `ended(skipped)` when it ends.
    // False when a video is already on screen or there is no window.
    bool playVideo(std::function<void(bool skipped)> ended);

  private:
    std::string prefix_, network_;
    std::optional<double> fill_, seconds_;
    std::optional<bool> skips_;
    double loadDelay_ = 1, retryDelay_ = 30;
    uint64_t generation_ = 0;
    std::minstd_rand draws_{1};
    std::weak_ptr<StandInVideoView> shown_;
    std::vector<std::string> log_;
};

} // namespace services
