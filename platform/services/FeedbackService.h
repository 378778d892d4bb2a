#pragma once

#include <nlohmann/json.hpp>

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

// Why a feedback post failed.
struct FeedbackError {
    int code = 0;
    std::string message;
};

// Stand-in for the feedback SDK: the developer's replies to earlier feedback
// and the posting of new feedback, both answered as configured, with a log of
// every request. Nothing leaves the process. Safe from any thread; its
// notifications and screens are main-thread work.
class FeedbackService {
  public:
    struct Post {
        std::string appKey;
        std::string text;
    };

    static FeedbackService& shared();

    // Checks for replies the user has not seen yet and announces the result
    // with FeedbackCheckFinishedNotification. Replies are new only once.
    void checkNewReplies(const std::string& appKey);
    // Opens the service's feedback screen from `from`: pushed, animated, on
    // its navigation controller, or presented when it has none.
    std::shared_ptr<FeedbackScreen> openFeedbackScreen(const std::shared_ptr<ui::ViewController>& from,
                                                       const std::string& appKey);

    // The client's own logging of its traffic, and the attachment of a
    // screen that uses this shared client with the app's key (the client
    // asks nothing of the screen). Both are only recorded.
    void enableFeedbackLog(bool on);
    void attachFeedbackClient(const std::string& appKey);
    bool isFeedbackLogEnabled() const;

    // Sends one feedback text; the error when the post fails (as configured).
    std::optional<FeedbackError> post(const std::string& appKey, const std::string& text);

    // Configuration: the replies that the next check finds (an array of
    // {"datetime", "content"}; until set, the first check of the process
    // finds those of the setting "feedback.newReplies"), and the failure of
    // later posts (none: they succeed).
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

    mutable std::mutex mutex_;
    nlohmann::json newReplies_ = nlohmann::json::array();
    bool configuredRepliesSeen_ = false;
    std::optional<FeedbackError> postError_;
    std::vector<std::string> log_;
    std::vector<Post> posts_;
    std::string lastAppKey_;
    bool logEnabled_ = false;
};

} // namespace services
