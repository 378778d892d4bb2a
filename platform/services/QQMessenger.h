#pragma once

#include "platform/services/MessengerDelegate.h"
#include "platform/services/MessengerStandIn.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace services {

// An audio message: a link with a title, a description and a preview image.
struct QQAudioMessage {
    std::string url;
    std::string title;
    std::string description;
    std::string previewImage; // the image file's bytes; empty for none

    nlohmann::json toJson() const;
};

// Stand-in for the QQ app-to-app interface, the same shape as
// WeChatMessenger: sends answered as sent go to "qq.jsonl" in the outbox
// folder and the answer comes back through the app's URL ("tencent" + app id).
class QQMessenger : public MessengerStandIn {
  public:
    // Immediate answers of sendAudioMessage.
    static constexpr int kSent = 0;
    static constexpr int kNotInstalled = 1;
    static constexpr int kApiNotSupported = 2;
    static constexpr int kNotRegistered = 3;

    static QQMessenger& shared();
    // The answer's result for a message that did not leave.
    static constexpr const char* kFailedResult = "-1";

    int sendAudioMessage(const QQAudioMessage& message);
    // True when the URL's scheme is "tencent" + the registered id; the
    // delegate then hears the response.
    bool routeOpenURL(const std::string& url, MessengerDelegate* delegate);

    // The result text of the answers to the next sends: "0" sent, "-4"
    // cancelled, another number (say "-1") failed. Until one is set, the
    // setting "qq.result", else "0".
    void setResult(const std::string& result);

    std::vector<QQAudioMessage> sentMessages() const;
    std::string urlScheme() const override;

    void reset();

  private:
    QQMessenger();

    std::optional<std::string> result_;
    std::vector<QQAudioMessage> sent_;
};

} // namespace services
