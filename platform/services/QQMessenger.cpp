#include "platform/services/QQMessenger.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/services/MessengerUrl.h"
#include "platform/ui/Application.h"

namespace services {

nlohmann::json QQAudioMessage::toJson() const {
    nlohmann::json preview = nullptr;
    if (!previewImage.empty())
        preview = {{"bytes", previewImage.size()}, {"md5", core::Md5::hex(previewImage)}};
    return {{"kind", "audio"},
            {"url", url},
            {"title", title},
            {"description", description},
            {"previewImage", preview}};
}

QQMessenger& QQMessenger::shared() {
    static QQMessenger instance;
    return instance;
}

bool QQMessenger::registerWithAppId(const std::string& appId) {
    std::lock_guard lock(mutex_);
    log_.push_back("registerWithAppId");
    appId_ = appId;
    return !appId.empty();
}

bool QQMessenger::isClientInstalled() {
    std::lock_guard lock(mutex_);
    log_.push_back("isClientInstalled");
    return installed_;
}

bool QQMessenger::isClientApiSupported() {
    std::lock_guard lock(mutex_);
    log_.push_back("isClientApiSupported");
    return installed_ && supported_;
}

std::string QQMessenger::appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

std::string QQMessenger::urlScheme() const {
    return "tencent" + appId();
}

std::filesystem::path QQMessenger::outboxPath() const {
    std::lock_guard lock(mutex_);
    auto folder = outbox_.empty() ? core::Paths::home().parent_path() / "messenger-outbox" : outbox_;
    return folder / "qq.jsonl";
}

int QQMessenger::sendAudioMessage(const QQAudioMessage& message) {
    double delay = 0;
    std::string result;
    {
        std::lock_guard lock(mutex_);
        log_.push_back("sendAudioMessage");
        if (!installed_) return kNotInstalled;
        if (!supported_) return kApiNotSupported;
        if (appId_.empty()) return kNotRegistered;
        sent_.push_back(message);
        delay = answerDelay_;
        result = result_;
    }
    auto path = outboxPath();
    std::string text = core::Files::read(path).value_or("") + message.toJson().dump() + "\n";
    core::Files::createFolder(path.parent_path());
    core::Files::writeAtomic(path, text);
    std::string url =
        MessengerUrl{urlScheme(), "response", {{"kind", "sendMessage"}, {"result", result}}}.text();
    core::Queue::main()->after(delay, [this, url] { answer(url); });
    return kSent;
}

void QQMessenger::answer(const std::string& url) {
    UrlOpenHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    if (hook)
        hook(url);
    else
        ui::Application::shared().receiveURL(url, "com.tencent.mqq");
}

bool QQMessenger::routeOpenURL(const std::string& text, MessengerDelegate* delegate) {
    {
        std::lock_guard lock(mutex_);
        log_.push_back("routeOpenURL");
    }
    auto url = MessengerUrl::parse(text);
    if (!url || appId().empty() || url->scheme != urlScheme()) return false;
    if (delegate && url->host == "response") {
        MessengerResponse response;
        response.messenger = Messenger::QQ;
        response.kind = url->value("kind") == "sendMessage" ? MessengerResponse::Kind::SendMessage
                                                            : MessengerResponse::Kind::Other;
        response.result = url->value("result");
        delegate->onMessengerResponse(response);
    }
    return true;
}

void QQMessenger::setInstalled(bool on) {
    std::lock_guard lock(mutex_);
    installed_ = on;
}
void QQMessenger::setApiSupported(bool on) {
    std::lock_guard lock(mutex_);
    supported_ = on;
}
void QQMessenger::setResult(const std::string& result) {
    std::lock_guard lock(mutex_);
    result_ = result;
}
void QQMessenger::setAnswerDelay(double seconds) {
    std::lock_guard lock(mutex_);
    answerDelay_ = seconds;
}
void QQMessenger::setOutboxFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    outbox_ = folder;
}
void QQMessenger::setUrlOpenHook(UrlOpenHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}
std::vector<QQAudioMessage> QQMessenger::sentMessages() const {
    std::lock_guard lock(mutex_);
    return sent_;
}
std::vector<std::string> QQMessenger::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void QQMessenger::reset() {
    std::lock_guard lock(mutex_);
    appId_.clear();
    installed_ = supported_ = true;
    result_ = "0";
    answerDelay_ = 0.5;
    outbox_.clear();
    hook_ = nullptr;
    sent_.clear();
    log_.clear();
}

} // namespace services
