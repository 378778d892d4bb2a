/*
 * Answers feedback calls within the process from one shared instance. Each call is logged under
 * mutex_, and checkNewReplies and post settle their answer under that lock, then deliver it on the
 * main queue: either a FeedbackCheckFinishedNotification, or the done callback followed by the
 * attached delegate. Replies come from setNewReplies or, on the first check after start or reset,
 * the feedback.newReplies setting. Post errors come from setPostError or the feedback.postFails
 * setting.
 */
#include "platform/services/FeedbackService.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/StandInLog.h"
#include "platform/services/StandInSetting.h"
#include "platform/ui/NavigationController.h"

namespace services {

FeedbackService& FeedbackService::shared() {
    static FeedbackService service;
    return service;
}

void FeedbackService::reset() {
    std::lock_guard lock(mutex_);
    newReplies_ = nlohmann::json::array();
    configuredRepliesSeen_ = false;
    postError_.reset();
    postErrorSet_ = false;
    delegate_.reset();
    logEnabled_ = false;
    log_.clear();
    posts_.clear();
    lastAppKey_.clear();
}

// The caller holds mutex_; the app key of the latest recorded call is what lastAppKey returns.
void FeedbackService::record(const std::string& call, const std::string& appKey) {
    log_.push_back(call);
    lastAppKey_ = appKey;
    StandInLog::record("Feedback", call);
}

void FeedbackService::checkNewReplies(const std::string& appKey) {
    auto configured = StandInSetting::array("feedback.newReplies");
    nlohmann::json userInfo;
    {
        std::lock_guard lock(mutex_);
        record("checkNewReplies", appKey);
        // The configured replies are new to the first check of the process only.
        if (newReplies_.empty() && configured && !configuredRepliesSeen_) newReplies_ = *configured;
        configuredRepliesSeen_ = true;
        if (!newReplies_.empty()) userInfo = {{"newReplies", newReplies_}};
        newReplies_ = nlohmann::json::array();
    }
    // userInfo is captured by value and posted after the lock is released; it stays null when
    // there were no replies.
    core::Queue::main()->async([userInfo] {
        core::NotificationCenter::defaultCenter().post(FeedbackCheckFinishedNotification, userInfo);
    });
}

std::shared_ptr<FeedbackScreen>
FeedbackService::openFeedbackScreen(const std::shared_ptr<ui::ViewController>& from,
                                    const std::string& appKey) {
    {
        std::lock_guard lock(mutex_);
        record("openFeedbackScreen", appKey);
    }
    auto screen = FeedbackScreen::make();
    screen->setAppKey(appKey);
    if (!from) return screen;
    if (auto nav = from->navigationController())
        nav->pushViewController(screen, true);
    else
        from->presentViewController(screen, true);
    return screen;
}

void FeedbackService::enableFeedbackLog(bool on) {
    std::lock_guard lock(mutex_);
    log_.push_back("enableFeedbackLog");
    StandInLog::record("Feedback", "enableFeedbackLog");
    logEnabled_ = on;
}

void FeedbackService::attachFeedbackClient(const std::string& appKey,
                                           std::weak_ptr<FeedbackClientDelegate> delegate) {
    std::lock_guard lock(mutex_);
    record("attachFeedbackClient", appKey);
    // Only a weak reference is kept; a delegate that has been released is not told of later posts.
    delegate_ = std::move(delegate);
}

std::shared_ptr<FeedbackClientDelegate> FeedbackService::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

bool FeedbackService::isFeedbackLogEnabled() const {
    std::lock_guard lock(mutex_);
    return logEnabled_;
}

std::optional<FeedbackError> FeedbackService::postResult() const {
    // The caller holds mutex_. An error given to setPostError wins over the setting even when it
    // is nullopt, which makes posts succeed whatever feedback.postFails says.
    if (postErrorSet_) return postError_;
    if (StandInSetting::boolean("feedback.postFails").value_or(false))
        return FeedbackError{-1, "feedback posts are set to fail (feedback.postFails)"};
    return std::nullopt;
}

void FeedbackService::post(const std::string& appKey, const std::string& text, PostDone done) {
    std::optional<FeedbackError> error;
    {
        std::lock_guard lock(mutex_);
        record("post", appKey);
        error = postResult();
        // The third field records whether this post was answered with an error.
        posts_.push_back({appKey, text, error.has_value()});
    }
    // done runs first, then the delegate; the delegate is looked up when the task runs, not when
    // the post was made.
    core::Queue::main()->async([error, done = std::move(done)] {
        if (done) done(error);
        if (auto delegate = shared().delegate()) delegate->postFinishedWithError(error);
    });
}

void FeedbackService::setNewReplies(nlohmann::json replies) {
    std::lock_guard lock(mutex_);
    // A value that is not an array becomes an empty array, so the next check finds no replies.
    newReplies_ = replies.is_array() ? std::move(replies) : nlohmann::json::array();
}

void FeedbackService::setPostError(std::optional<FeedbackError> error) {
    std::lock_guard lock(mutex_);
    postError_ = std::move(error);
    postErrorSet_ = true;
}

std::vector<std::string> FeedbackService::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<FeedbackService::Post> FeedbackService::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

std::string FeedbackService::lastAppKey() const {
    std::lock_guard lock(mutex_);
    return lastAppKey_;
}

} // namespace services
