#include "platform/services/VideoAdNetworkA.h"

#include "platform/core/Clock.h"
#include "platform/core/Queue.h"
#include "platform/core/SharedInstance.h"

namespace services {

std::shared_ptr<VideoAdNetworkA> VideoAdNetworkA::sharedInstance() {
    return core::SharedInstance<VideoAdNetworkA>::ofProcess().get(
        [] { return std::make_shared<VideoAdNetworkA>(); });
}

void VideoAdNetworkA::resetForTesting() {
    core::SharedInstance<VideoAdNetworkA>::ofProcess().reset();
}

void VideoAdNetworkA::say(const std::string& message) {
    if (!logging_) return;
    if (auto logger = logger_.lock()) logger->networkLog(message);
}

void VideoAdNetworkA::startVideoNetwork(const std::string& appId) {
    // A start with the same id while started changes nothing. An empty id never sets started_, so
    // every repeated empty start runs again.
    if (started_ && appId == appId_) {
        record("start: already started");
        return;
    }
    record(appId.empty() ? "start without an id" : "start", appId);
    // Voids requests still pending for the old id, so their answers cannot mark the new id's ad
    // playable.
    cancelRequests();
    appId_ = appId;
    started_ = !appId.empty();
    setPlayable(false);
    if (!started_) {
        say("no application id: no ads");
        return;
    }
    load();
}

void VideoAdNetworkA::load() {
    requestAd(
        [this](bool filled) {
            say(filled ? "ad cached" : "no ad available");
            if (filled) setPlayable(true);
        },
        true);
}

void VideoAdNetworkA::setPlayable(bool playable) {
    // Repeated values are dropped; setPlayable(false) while already not playable tells the
    // delegate nothing.
    if (playable == playable_) return;
    playable_ = playable;
    if (auto d = delegate_.lock()) d->networkAdPlayableChanged(playable);
}

bool VideoAdNetworkA::playNetworkAd(const std::shared_ptr<ui::ViewController>&, std::string* error) {
    record("playAd");
    std::string why;
    if (!playable_) why = "No ad is ready to play.";
    double start = core::Clock::current().now();
    // playTime counts clock seconds from here to the video's end. After the close is reported, the
    // next ad starts loading.
    if (why.empty() && !playVideo([this, start](bool skipped) {
            double played = core::Clock::current().now() - start;
            record(skipped ? "video skipped" : "video completed");
            if (auto d = delegate_.lock())
                d->networkAdWillClose(
                    {{"completedView", !skipped}, {"playTime", played}, {"didDownload", false}}, false);
            load();
        }))
        why = "An ad is already playing.";
    if (!why.empty()) {
        record("playAd refused");
        if (error) *error = why;
        return false;
    }
    // The shown ad is used up. willShow is posted, so the delegate hears it only after this call
    // has returned true.
    setPlayable(false);
    core::Queue::main()->async([this] {
        if (auto d = delegate_.lock()) d->networkAdWillShow();
    });
    return true;
}

} // namespace services
