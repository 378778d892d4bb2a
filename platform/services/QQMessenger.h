#pragma once

#include "platform/services/MessengerDelegate.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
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
// WeChatMessenger: sends go to "qq.jsonl" in the outbox folder and the
// answer comes back through the app's URL ("tencent" + app id). Thread-safe.
class QQMessenger {
  public:
    using UrlOpenHook = std::function<void(const std::string& url)>;
    // Immediate answers of sendAudioMessage.
    static constexpr int kSent = 0;
    static constexpr int kNotInstalled = 1;
    static constexpr int kApiNotSupported = 2;
    static constexpr int kNotRegistered = 3;

    static QQMessenger& shared();

    bool registerWithAppId(const std::string& appId);
    bool isClientInstalled();
    bool isClientApiSupported();
    int sendAudioMessage(const QQAudioMessage& message);
    // True when the URL's scheme is "tencent" + the registered id; the
    // delegate then hears the response.
    bool routeOpenURL(const std::string& url, MessengerDelegate* delegate);

    void setInstalled(bool on);
    void setApiSupported(bool on);
    // The result text of the answers to the next sends ("0" sent, "-4" cancelled).
    void setResult(const std::string& result);
    void setAnswerDelay(double seconds);
    void setOutboxFolder(const std::filesystem::path& folder);
    void setUrlOpenHook(UrlOpenHook hook);

    std::filesystem::path outboxPath() const;
    std::vector<QQAudioMessage> sentMessages() const;
    std::vector<std::string> log() const;
    std::string appId() const;
    std::string urlScheme() const;

    void reset();

  private:
    QQMessenger() = default;
    void answer(const std::string& url);

    mutable std::mutex mutex_;
    std::string appId_;
    bool installed_ = true, supported_ = true;
    std::string result_ = "0";
    double answerDelay_ = 0.5;
    std::filesystem::path outbox_;
    UrlOpenHook hook_;
    std::vector<QQAudioMessage> sent_;
    std::vector<std::string> log_;
};

} // namespace services
