#pragma once

#include "platform/services/MessengerDelegate.h"
#include "platform/services/MessengerStandIn.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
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

// Stand-in for the WeChat app-to-app interface. A send answered as sent is
// written as one JSON line to "wechat.jsonl" in the outbox folder (a cancelled
// or failed one is not); then, as the phone does, the
// messenger answers by opening the app's URL ("wx" + app id) with the result,
// which the app hands back to `routeOpenURL`. Installed, supported and the
// result of each send are configurable; nothing leaves the process.
class WeChatMessenger : public MessengerStandIn {
  public:
    static WeChatMessenger& shared();
    // The answer's code for a message that did not leave.
    static constexpr int kFailed = -1;

    // False (nothing sent) when the client is missing, too old or the app unregistered.
    bool sendMusicMessage(const WeChatMusicMessage& message);
    // Handles a URL the messenger opened in the app: true when it is ours
    // (scheme "wx" + the registered id); the delegate then hears the request or response.
    bool routeOpenURL(const std::string& url, MessengerDelegate* delegate);

    // Error code of the answers to the next sends (0 sent, -2 cancelled, -1
    // failed, ...). Until one is set, the setting "wechat.result", else 0; a
    // setting that is no whole number answers as failed.
    void setResultCode(int code);

    std::vector<WeChatMusicMessage> sentMessages() const;
    std::string urlScheme() const override; // "wx" + app id (the id already starts with "wx")

    // Back to the defaults (tests).
    void reset();

  private:
    WeChatMessenger();

    std::optional<int> resultCode_;
    std::vector<WeChatMusicMessage> sent_;
};

} // namespace services
