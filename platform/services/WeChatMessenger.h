#pragma once

#include "platform/services/MessengerDelegate.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace services {

// A music message (its media object carries the music URL and data URL).
struct WeChatMusicMessage {
    std::string title;
    std::string description;
    std::shared_ptr<ui::Image> thumbnail;
    std::string musicUrl;
    std::string musicDataUrl;
    bool textOnly = false;
    int scene = 0; // 0 chat, 1 Moments

    nlohmann::json toJson() const;
};

// Stand-in for the WeChat app-to-app interface. A send is written as one JSON
// line to "wechat.jsonl" in the outbox folder; then, as the phone does, the
// messenger answers by opening the app's URL ("wx" + app id) with the result,
// which the app hands back to `routeOpenURL`. Installed, supported and the
// result of each send are configurable; nothing leaves the process.
// Thread-safe; answers are opened on the main run loop.
class WeChatMessenger {
  public:
    using UrlOpenHook = std::function<void(const std::string& url)>;

    static WeChatMessenger& shared();

    bool registerWithAppId(const std::string& appId);
    bool isClientInstalled();
    bool isClientApiSupported();
    // False (nothing sent) when the client is missing, too old or the app unregistered.
    bool sendMusicMessage(const WeChatMusicMessage& message);
    // Handles a URL the messenger opened in the app: true when it is ours
    // (scheme "wx" + the registered id); the delegate then hears the request or response.
    bool routeOpenURL(const std::string& url, MessengerDelegate* delegate);

    // Configuration.
    void setInstalled(bool on);
    void setApiSupported(bool on);
    // Error code of the answers to the next sends (0 sent, -2 cancelled, ...).
    void setResultCode(int code);
    // Seconds on the clock before the messenger answers (the user sending).
    void setAnswerDelay(double seconds);
    void setOutboxFolder(const std::filesystem::path& folder);
    // How the answer URL reaches the app; by default the application receives it.
    void setUrlOpenHook(UrlOpenHook hook);

    // What was asked.
    std::filesystem::path outboxPath() const;
    std::vector<WeChatMusicMessage> sentMessages() const;
    std::vector<std::string> log() const;
    std::string appId() const;
    std::string urlScheme() const; // "wx" + app id (the id already starts with "wx")

    // Back to the defaults (tests).
    void reset();

  private:
    WeChatMessenger() = default;
    void record(const std::string& call);
    void answer(const std::string& url);

    mutable std::mutex mutex_;
    std::string appId_;
    bool installed_ = true, supported_ = true;
    int resultCode_ = 0;
    double answerDelay_ = 0.5;
    std::filesystem::path outbox_;
    UrlOpenHook hook_;
    std::vector<WeChatMusicMessage> sent_;
    std::vector<std::string> log_;
};

} // namespace services
