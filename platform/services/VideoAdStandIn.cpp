#include "platform/services/VideoAdStandIn.h"

#include "platform/core/Queue.h"
#include "platform/services/StandInLog.h"
#include "platform/services/StandInSetting.h"
#include "platform/services/StandInVideoView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace services {

VideoAdStandIn::VideoAdStandIn(std::string prefix, std::string network)
    : prefix_(std::move(prefix)), network_(std::move(network)) {}

void VideoAdStandIn::record(const std::string& call, const std::string& id) {
    // record("start", "abc") logs "start abc" here but only "start" in the shared log.
    log_.push_back(id.empty() ? call : call + " " + id);
    StandInLog::record(network_, call);
}

void VideoAdStandIn::setFillRate(std::optional<double> rate) {
    fill_ = rate;
}
void VideoAdStandIn::setSkips(std::optional<bool> skips) {
    skips_ = skips;
}
void VideoAdStandIn::setVideoSeconds(std::optional<double> seconds) {
    seconds_ = seconds;
}

double VideoAdStandIn::fillRate() const {
    // Clamped into 0..1, so a value of 1.5 acts as 1 and -0.2 as 0.
    return std::clamp(fill_ ? *fill_ : StandInSetting::number(prefix_ + ".fill").value_or(1.0), 0.0, 1.0);
}
bool VideoAdStandIn::skips() const {
    return skips_ ? *skips_ : StandInSetting::boolean(prefix_ + ".skip").value_or(false);
}
double VideoAdStandIn::videoSeconds() const {
    return std::max(0.0, seconds_ ? *seconds_ : StandInSetting::number(prefix_ + ".seconds").value_or(5.0));
}

std::shared_ptr<StandInVideoView> VideoAdStandIn::shownVideo() const {
    auto v = shown_.lock();
    // A video that took itself off the screen no longer counts, even while something still holds
    // it.
    return v && v->superview() ? v : nullptr;
}

void VideoAdStandIn::requestAd(std::function<void(bool filled)> done, bool retry) {
    uint64_t generation = generation_;
    core::Queue::main()->after(loadDelay_, [this, generation, done, retry] {
        // Stale after cancelRequests: nothing is logged or answered.
        if (generation != generation_) return;
        double rate = fillRate();
        // A rate of 1 or more fills without a draw. Otherwise, with rate 0.3 a draw of 0.25 fills
        // and 0.4 does not. The generator is seeded with 1, so the draws repeat from run to run.
        bool filled = rate >= 1 || (rate > 0 && std::uniform_real_distribution<double>(0, 1)(draws_) < rate);
        record(filled ? "ad loaded" : "no fill");
        done(filled);
        if (!filled && retry)
            core::Queue::main()->after(retryDelay_, [this, generation, done] {
                // The retry checks the generation too, so a cancel during the retry delay ends the
                // chain.
                if (generation == generation_) requestAd(done, true);
            });
    });
}

bool VideoAdStandIn::playVideo(std::function<void(bool skipped)> ended) {
    auto window = ui::Application::shared().keyWindow();
    if (!window || shownVideo()) return false;
    std::optional<double> skipAfter;
    // The skip comes at one second, or at the end of a shorter video: 5 s gives 1, and 0.5 s gives
    // 0.5.
    if (skips()) skipAfter = std::min(1.0, videoSeconds());
    shown_ = StandInVideoView::present(window, network_, videoSeconds(), skipAfter, std::move(ended));
    return true;
}

} // namespace services
