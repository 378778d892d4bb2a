#include "platform/services/VideoAdNetworkB.h"

#include "platform/core/Queue.h"
#include "platform/core/SharedInstance.h"

namespace services {

std::shared_ptr<VideoAdNetworkB> VideoAdNetworkB::sharedInstance() {
    return core::SharedInstance<VideoAdNetworkB>::ofProcess().get(
        [] { return std::make_shared<VideoAdNetworkB>(); });
}

void VideoAdNetworkB::resetForTesting() {
    core::SharedInstance<VideoAdNetworkB>::ofProcess().reset();
}

void VideoAdNetworkB::startVideoNetwork(const std::string& gameId,
                                        const std::shared_ptr<ui::ViewController>&) {
    if (started_ && gameId == gameId_) {
        record("start: already started");
        return;
    }
    record(gameId.empty() ? "start without an id" : "start", gameId);
    cancelRequests();
    gameId_ = gameId;
    // Set even for an empty id. A second empty start therefore only logs "already started" and
    // reports no second failure.
    started_ = true;
    ready_ = false;
    if (gameId.empty()) {
        // Nothing can be fetched without an id.
        core::Queue::main()->async([this] {
            if (auto d = delegate()) d->networkAdsFetchFailed();
        });
        return;
    }
    fetch();
}

void VideoAdNetworkB::fetch() {
    requestAd(
        [this](bool filled) {
            ready_ = filled;
            // Retries are on, so each unfilled answer reports a failure. The delegate can hear
            // networkAdsFetchFailed once per retry delay until an ad fills.
            if (auto d = delegate()) filled ? d->networkAdsFetchCompleted() : d->networkAdsFetchFailed();
        },
        true);
}

bool VideoAdNetworkB::showNetworkAd() {
    record("show");
    // Refused when nothing was fetched or playVideo declines; ready_ is left as it was in either
    // case.
    if (!ready_ || !playVideo([this](bool skipped) {
            record(skipped ? "video skipped" : "video completed");
            if (auto d = delegate()) {
                d->networkVideoCompleted(kRewardItemKey, skipped);
                d->networkAdsWillHide();
                d->networkAdsDidHide();
            }
            // Each ended video, skipped or watched, starts the next fetch.
            fetch();
        })) {
        record("show refused");
        return false;
    }
    // The fetched ad is used up. The show calls are posted, so they arrive after this returns
    // true.
    ready_ = false;
    core::Queue::main()->async([this] {
        if (auto d = delegate()) {
            d->networkAdsWillShow();
            d->networkAdDidShow();
            d->networkAdsVideoStarted();
        }
    });
    return true;
}

} // namespace services
