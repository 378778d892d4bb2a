#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class Timer;
}

namespace ui {
class Label;
}

namespace services {

// The video-ad stand-ins' "video": a full-screen view of our own art,
// plainly marked as a stand-in ad, with a countdown, a progress bar and a
// skip button. It plays for its length on the clock (also while a scroll
// view tracks), then takes itself off the screen and tells how it ended.
class StandInVideoView : public ui::View {
  public:
    using Ended = std::function<void(bool skipped)>;

    // Covers `host` (normally the key window) and starts playing. With
    // `skipAfter`, the user skips at that second.
    static std::shared_ptr<StandInVideoView> present(const std::shared_ptr<ui::View>& host,
                                                     const std::string& network, double seconds,
                                                     std::optional<double> skipAfter, Ended ended);
    std::string className() const override { return "StandInVideoView"; }

    // Ends the video now (the skip button).
    void skip() { finish(true); }
    bool hasEnded() const { return ended_ == nullptr; }
    double length() const { return seconds_; }

  private:
    void build(const std::string& network);
    void tick();
    void finish(bool skipped);

    double seconds_ = 0, start_ = 0;
    Ended ended_;
    std::shared_ptr<core::Timer> ticker_, end_;
    std::shared_ptr<ui::Label> countdown_;
    std::shared_ptr<ui::View> progress_;
    double trackWidth_ = 0;
};

} // namespace services
