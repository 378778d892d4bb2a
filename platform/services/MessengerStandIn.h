#pragma once

#include "platform/services/MessengerUrl.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// What the messenger stand-ins share: registration, the installed and
// supported switches, the call log, the outbox file that sends are written
// to, and the delayed answer through the app's URL. Thread-safe; answers are
// opened on the main run loop.
class MessengerStandIn {
  public:
    using UrlOpenHook = std::function<void(const std::string& url)>;

    bool registerWithAppId(const std::string& appId);
    bool isClientInstalled();
    bool isClientApiSupported();

    // Configuration.
    void setInstalled(bool on);
    void setApiSupported(bool on);
    // Seconds on the clock before the messenger answers (the user sending).
    void setAnswerDelay(double seconds);
    void setOutboxFolder(const std::filesystem::path& folder);
    // How the answer URL reaches the app; by default the application receives it.
    void setUrlOpenHook(UrlOpenHook hook);

    // What was asked. The outbox is "messenger-outbox/HOME/" beside the home
    // (HOME: the home folder's name), unless a folder was set.
    std::filesystem::path outboxPath() const;
    static std::filesystem::path outboxFolderOf(const std::filesystem::path& home);
    std::vector<std::string> log() const;
    std::string appId() const;
    virtual std::string urlScheme() const = 0;

  protected:
    enum class Refusal { None, NotInstalled, ApiNotSupported, NotRegistered };

    // `name` is the messenger's name in the shared stand-in log; `outboxFile`
    // names its file in the outbox folder; answers reach the app as if
    // opened by the client `clientBundleId`.
    MessengerStandIn(std::string name, std::string outboxFile, std::string clientBundleId);
    virtual ~MessengerStandIn() = default;

    void record(const std::string& call);
    // Logs the send call and says why the client refuses it now, if it does.
    Refusal checkSend(const std::string& call);
    // After the answer delay, opens `answerUrl` in the app. A message the
    // answer tells as `sent` is first appended to the outbox, and answered
    // with `failedUrl` instead when the outbox could not be written, as it
    // then never left; a cancelled or failed one leaves the outbox as it was.
    void deliver(const nlohmann::json& message, bool sent, const std::string& answerUrl,
                 const std::string& failedUrl);
    // Logs the call; the URL when it is one of ours (our scheme, registered).
    std::optional<MessengerUrl> ownUrl(const std::string& text);
    // Back to the defaults (the messenger's own state is its to clear).
    void resetStandIn();

    // Guards this state and the messenger's own.
    mutable std::mutex mutex_;

  private:
    // Held while the outbox file is read, appended to and written back.
    std::mutex outboxMutex_;
    void answer(const std::string& url);
    // Logs a call; the caller holds mutex_.
    void note(const std::string& call);

    const std::string name_, outboxFile_, clientBundleId_;
    std::string appId_;
    bool installed_ = true, supported_ = true;
    double answerDelay_ = 0.5;
    std::filesystem::path outbox_;
    UrlOpenHook hook_;
    std::vector<std::string> log_;
};

} // namespace services
