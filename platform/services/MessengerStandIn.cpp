/*
 * Implements what the messenger classes share. Every call is logged under mutex_: note expects the
 * lock held, and record takes it. checkSend says whether the client refuses a send. deliver
 * appends a sent message to the outbox JSON-lines file, then opens the answer URL on the main
 * queue after answerDelay_, through the hook when one is set or as a URL received from
 * clientBundleId_. ownUrl keeps only URLs of this messenger's scheme once registered.
 */
#include "platform/services/MessengerStandIn.h"

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/services/StandInLog.h"
#include "platform/ui/Application.h"

namespace services {

MessengerStandIn::MessengerStandIn(std::string name, std::string outboxFile, std::string clientBundleId)
    : name_(std::move(name)), outboxFile_(std::move(outboxFile)), clientBundleId_(std::move(clientBundleId)) {
}

void MessengerStandIn::record(const std::string& call) {
    std::lock_guard lock(mutex_);
    note(call);
}

void MessengerStandIn::note(const std::string& call) {
    log_.push_back(call);
    StandInLog::record(name_, call);
}

bool MessengerStandIn::registerWithAppId(const std::string& appId) {
    std::lock_guard lock(mutex_);
    note("registerWithAppId");
    appId_ = appId;
    // Any non-empty id registers; an empty one clears the registration and returns false.
    return !appId.empty();
}

bool MessengerStandIn::isClientInstalled() {
    std::lock_guard lock(mutex_);
    note("isClientInstalled");
    return installed_;
}

bool MessengerStandIn::isClientApiSupported() {
    std::lock_guard lock(mutex_);
    note("isClientApiSupported");
    // Turning installation off also makes the API unsupported.
    return installed_ && supported_;
}

std::string MessengerStandIn::appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

std::filesystem::path MessengerStandIn::outboxFolderOf(const std::filesystem::path& home) {
    // "/a/home/" names the same home as "/a/home".
    auto folder = home.has_filename() ? home : home.parent_path();
    return folder.parent_path() / "messenger-outbox" / folder.filename();
}

std::filesystem::path MessengerStandIn::outboxPath() const {
    std::lock_guard lock(mutex_);
    auto folder = outbox_.empty() ? outboxFolderOf(core::Paths::home()) : outbox_;
    return folder / outboxFile_;
}

MessengerStandIn::Refusal MessengerStandIn::checkSend(const std::string& call) {
    std::lock_guard lock(mutex_);
    note(call);
    // Checked in this order, so an uninstalled client reports NotInstalled even when it is also
    // unregistered.
    if (!installed_) return Refusal::NotInstalled;
    if (!supported_) return Refusal::ApiNotSupported;
    if (appId_.empty()) return Refusal::NotRegistered;
    return Refusal::None;
}

void MessengerStandIn::deliver(const nlohmann::json& message, bool sent, const std::string& answerUrl,
                               const std::string& failedUrl) {
    // The outbox is a JSON-lines file, rewritten whole on each send: one
    // writer at a time, so that no send loses another's line. Only the
    // process holding the home writes in its outbox.
    auto path = outboxPath();
    // A message that was not sent needs no write and counts as written, so it gets answerUrl.
    bool written = !sent;
    if (sent) {
        std::lock_guard lock(outboxMutex_);
        // outboxMutex_ is separate from mutex_, so the file read and write do not block the other
        // calls.
        std::string text = core::Files::read(path).value_or("") + core::Json::write(message) + "\n";
        // A missing or unreadable file counts as empty, so the outbox then holds only this line.
        written = core::Files::createFolder(path.parent_path()) && core::Files::writeAtomic(path, text);
    }
    if (!written) record("outbox not written: " + path.string());
    std::string url = written ? answerUrl : failedUrl;
    double delay = 0;
    {
        std::lock_guard lock(mutex_);
        delay = answerDelay_;
    }
    // The task captures this, so the object must outlive the delay.
    core::Queue::main()->after(delay, [this, url] { answer(url); });
}

void MessengerStandIn::answer(const std::string& url) {
    UrlOpenHook hook;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied out so that it runs without mutex_ held and may call back into this
        // object.
        hook = hook_;
    }
    if (hook)
        hook(url);
    else
        ui::Application::shared().receiveURL(url, clientBundleId_);
}

std::optional<MessengerUrl> MessengerStandIn::ownUrl(const std::string& text) {
    // Every URL is logged, including refused ones: unparsable, arriving before registration, or
    // carrying another scheme.
    record("routeOpenURL");
    auto url = MessengerUrl::parse(text);
    if (!url || appId().empty() || url->scheme != urlScheme()) return std::nullopt;
    return url;
}

void MessengerStandIn::setInstalled(bool on) {
    std::lock_guard lock(mutex_);
    installed_ = on;
}
void MessengerStandIn::setApiSupported(bool on) {
    std::lock_guard lock(mutex_);
    supported_ = on;
}
void MessengerStandIn::setAnswerDelay(double seconds) {
    std::lock_guard lock(mutex_);
    answerDelay_ = seconds;
}
void MessengerStandIn::setOutboxFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    outbox_ = folder;
}
void MessengerStandIn::setUrlOpenHook(UrlOpenHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<std::string> MessengerStandIn::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void MessengerStandIn::resetStandIn() {
    std::lock_guard lock(mutex_);
    appId_.clear();
    installed_ = supported_ = true;
    answerDelay_ = 0.5;
    outbox_.clear();
    hook_ = nullptr;
    log_.clear();
}

} // namespace services
