#pragma once

#include "platform/services/ShareSheetDelegate.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace services {

class ShareSheetView;

// Platform identifiers of the share sheet.
inline constexpr const char* ShareToWechatTimeline = "wxtimeline";
inline constexpr const char* ShareToSina = "sina";
inline constexpr const char* ShareToQzone = "qzone";

// Stand-in for the social-share SDK: the app's key and WeChat details are
// kept, its share sheet lets the user pick a platform, and every call is
// logged for tests and the host. Nothing leaves the process: a share on a
// platform is recorded and answered as configured (by default a success).
// Thread-safe; the sheet and the delegate calls are main-thread work.
class ShareSheetService {
  public:
    // What the app asked the sheet to share.
    struct Share {
        std::string appKey; // kept, never logged
        std::string text;
        std::string imageName;
        std::vector<std::string> platforms;
    };
    // How a share on a platform is answered.
    struct Answer {
        int kind = 0;
        int statusCode = 200;
    };
    // Kind and status of the answer to a setting that cannot be read: no
    // kind or status the app counts as a success.
    static constexpr int kUnreadableAnswer = -1;

    static ShareSheetService& shared();

    static void setShareAppKey(const std::string& appKey);
    static void setShareWeChatInfo(const std::string& appId, const std::string& appSecret,
                                   const std::string& url);
    // The app is active again: a share that left the app has ended.
    static void notifyShareAppActive();

    // Shows the sheet over the window of `from` (the key window) with one
    // button per platform, in order. The delegate hears the choice, the
    // share's answer and the sheet's closing.
    static std::shared_ptr<ShareSheetView>
    presentShareSheet(const std::shared_ptr<ui::ViewController>& from, const std::string& appKey,
                      const std::string& text, const std::string& imageName,
                      const std::vector<std::string>& platforms, std::weak_ptr<ShareSheetDelegate> delegate);
    // The service's own look for its sheet.
    static void useDefaultShareTheme();

    // The user's part: picks a platform on the sheet on screen (false when
    // there is no sheet or no such button), or cancels it.
    bool choosePlatform(const std::string& platform);
    bool cancelSheet();
    std::shared_ptr<ShareSheetView> visibleSheet() const;

    // Configuration: the answer to a share on any platform, or on one, and
    // the kind of view reported when the sheet closes (0 by default). Until
    // an answer is set, the settings "share.statusCode" (200) and
    // "share.responseKind" (0) give it.
    void setAnswer(Answer answer);
    void setAnswerForPlatform(const std::string& platform, Answer answer);
    void setClosedViewKind(int kind);

    // What was asked, one entry per call ("setShareAppKey", ...); keys and
    // secrets are not part of it.
    std::vector<std::string> log() const;
    std::string appKey() const;
    std::string weChatAppId() const;
    std::string weChatUrl() const;
    // The last share presented, and the shares made on a platform ({platform, text}).
    std::optional<Share> lastShare() const;
    std::vector<std::pair<std::string, std::string>> sharesMade() const;
    void reset();

  private:
    ShareSheetService() = default;
    void record(const std::string& call);
    void closeSheet(const std::string& platform);
    std::optional<Answer> answerFor(const std::string& platform) const;
    static Answer answerFromSettings();

    mutable std::mutex mutex_;
    std::string appKey_, weChatAppId_, weChatUrl_;
    std::vector<std::string> log_;
    std::optional<Share> lastShare_;
    std::vector<std::pair<std::string, std::string>> shares_;
    std::optional<Answer> answer_;
    std::map<std::string, Answer> platformAnswers_;
    int closedViewKind_ = 0;
    // Main thread only.
    std::shared_ptr<ShareSheetView> sheet_;
    std::weak_ptr<ShareSheetDelegate> delegate_;
    bool defaultTheme_ = false;
};

} // namespace services
