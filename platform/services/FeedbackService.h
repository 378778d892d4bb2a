#pragma once

#include "platform/services/FeedbackClientDelegate.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace services {

class FeedbackScreen;

// Posted on the main queue when a check for new replies has finished. User
// info {"newReplies": [{"datetime", "content"}, ...]} when there are new
// replies, none otherwise.
inline constexpr const char* FeedbackCheckFinishedNotification = "FeedbackCheckFinishedNotification";

// Stand-in for the feedback SDK: the developer's replies to earlier feedback
// and the posting of new feedback, both answered as configured, with a log of
// every request. Nothing leaves the process. Safe from any thread; its
// notifications and screens are main-thread work.
class FeedbackService {
  public:
    struct Post {
        std::string appKey;
        std::string text;
        bool failed = false; // answered with an error
    };

    static FeedbackService& shared();

    // Checks for replies the user has not seen yet and announces the result
    // with FeedbackCheckFinishedNotification. Replies are new only once.
    void checkNewReplies(const std::string& appKey);
    // Opens the service's feedback screen from `from`: pushed, animated, on
    // its navigation controller, or presented when it has none.
    std::shared_ptr<FeedbackScreen> openFeedbackScreen(const std::shared_ptr<ui::ViewController>& from,
                                                       const std::string& appKey);

    // The client's own logging of its traffic (only recorded), and the
    // attachment of a screen that uses this shared client with the app's
    // key: from then on that screen, while it lives, is told of every
    // finished post.
    void enableFeedbackLog(bool on);
    void attachFeedbackClient(const std::string& appKey, std::weak_ptr<FeedbackClientDelegate> delegate = {});
    bool isFeedbackLogEnabled() const;
    std::shared_ptr<FeedbackClientDelegate> delegate() const;

    // Sends one feedback text. Its answer comes later on the main queue:
    // `done` hears the error (as configured) or none, then the attached
    // delegate does.
    using PostDone = std::function<void(const std::optional<FeedbackError>&)>;
    void post(const std::string& appKey, const std::string& text, PostDone done);

    // Configuration: the replies that the next check finds (an array of
    // {"datetime", "content"}; until set, the first check of the process
    // finds those of the setting "feedback.newReplies"), and the failure of
    // later posts (without one set here, posts fail when the setting
    // "feedback.postFails" is true).
    void setNewReplies(nlohmann::json replies);
    void setPostError(std::optional<FeedbackError> error);

    // What was asked: "checkNewReplies", "openFeedbackScreen", "post",
    // "enableFeedbackLog", "attachFeedbackClient".
    std::vector<std::string> log() const;
    std::vector<Post> posts() const;
    std::string lastAppKey() const;

    // No replies waiting, posts succeed, nothing asked yet: as at start.
    void reset();

  private:
    FeedbackService() = default;
    void record(const std::string& call, const std::string& appKey);
    std::optional<FeedbackError> postResult() const;

    mutable std::mutex mutex_;
    nlohmann::json newReplies_ = nlohmann::json::array();
    bool configuredRepliesSeen_ = false;
    std::optional<FeedbackError> postError_;
    bool postErrorSet_ = false;
    std::weak_ptr<FeedbackClientDelegate> delegate_;
    std::vector<std::string> log_;
    std::vector<Post> posts_;
    std::string lastAppKey_;
    bool logEnabled_ = false;
};

} // namespace services
