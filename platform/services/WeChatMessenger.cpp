#include "platform/services/WeChatMessenger.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/services/MessengerUrl.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"

namespace services {
namespace {

// Appends one line to a JSON-lines file, rewriting it whole.
void appendLine(const std::filesystem::path& path, const std::string& line) {
    std::string text = core::Files::read(path).value_or("");
    text += line + "\n";
    core::Files::createFolder(path.parent_path());
    core::Files::writeAtomic(path, text);
}

MessengerRequest::Kind requestKind(const std::string& text) {
    if (text == "getMessage") return MessengerRequest::Kind::GetMessage;
    if (text == "showMessage") return MessengerRequest::Kind::ShowMessage;
    return MessengerRequest::Kind::Other;
}

} // namespace

nlohmann::json WeChatMusicMessage::toJson() const {
    nlohmann::json thumb = nullptr;
    if (thumbnail)
        thumb = {{"name", thumbnail->name()},
                 {"width", thumbnail->size().width},
                 {"height", thumbnail->size().height}};
    return {{"kind", "music"},
            {"scene", scene},
            {"title", title},
            {"description", description},
            {"thumbnail", thumb},
            {"musicUrl", musicUrl},
            {"musicDataUrl", musicDataUrl},
            {"textOnly", textOnly}};
}

WeChatMessenger& WeChatMessenger::shared() {
    static WeChatMessenger instance;
    return instance;
}

void WeChatMessenger::record(const std::string& call) {
    log_.push_back(call);
}

bool WeChatMessenger::registerWithAppId(const std::string& appId) {
    std::lock_guard lock(mutex_);
    record("registerWithAppId");
    appId_ = appId;
    return !appId.empty();
}

bool WeChatMessenger::isClientInstalled() {
    std::lock_guard lock(mutex_);
    record("isClientInstalled");
    return installed_;
}

bool WeChatMessenger::isClientApiSupported() {
    std::lock_guard lock(mutex_);
    record("isClientApiSupported");
    return installed_ && supported_;
}

std::string WeChatMessenger::appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

std::string WeChatMessenger::urlScheme() const {
    std::lock_guard lock(mutex_);
    // Ids are issued as "wx" + 16 hex digits, which is the whole scheme.
    std::string scheme = appId_.rfind("wx", 0) == 0 ? appId_ : "wx" + appId_;
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

std::filesystem::path WeChatMessenger::outboxPath() const {
    std::lock_guard lock(mutex_);
    auto folder = outbox_.empty() ? core::Paths::home().parent_path() / "messenger-outbox" : outbox_;
    return folder / "wechat.jsonl";
}

bool WeChatMessenger::sendMusicMessage(const WeChatMusicMessage& message) {
    std::string url;
    double delay = 0;
    {
        std::lock_guard lock(mutex_);
        record("sendMusicMessage");
        if (!installed_ || !supported_ || appId_.empty()) return false;
        sent_.push_back(message);
        delay = answerDelay_;
    }
    appendLine(outboxPath(), message.toJson().dump());
    MessengerUrl answerUrl{urlScheme(), "response", {}};
    {
        std::lock_guard lock(mutex_);
        answerUrl.query = {{"kind", "sendMessage"},
                           {"errCode", std::to_string(resultCode_)},
                           {"errStr", resultCode_ == 0 ? "" : "failed"}};
    }
    url = answerUrl.text();
    core::Queue::main()->after(delay, [this, url] { answer(url); });
    return true;
}

void WeChatMessenger::answer(const std::string& url) {
    UrlOpenHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    if (hook)
        hook(url);
    else
        ui::Application::shared().receiveURL(url, "com.tencent.xin");
}

bool WeChatMessenger::routeOpenURL(const std::string& text, MessengerDelegate* delegate) {
    auto url = MessengerUrl::parse(text);
    {
        std::lock_guard lock(mutex_);
        record("routeOpenURL");
    }
    if (!url || appId().empty() || url->scheme != urlScheme()) return false;
    if (!delegate) return true;
    if (url->host == "response") {
        MessengerResponse response;
        response.messenger = Messenger::WeChat;
        response.kind = url->value("kind") == "sendMessage" ? MessengerResponse::Kind::SendMessage
                                                            : MessengerResponse::Kind::Other;
        response.errCode = std::atoi(url->value("errCode").c_str());
        response.errStr = url->value("errStr");
        delegate->onMessengerResponse(response);
    } else if (url->host == "request") {
        MessengerRequest request;
        request.messenger = Messenger::WeChat;
        request.kind = requestKind(url->value("kind"));
        request.title = url->value("title");
        request.description = url->value("description");
        request.extInfo = url->value("extInfo");
        request.thumbnailLength = std::strtoul(url->value("thumbnailLength").c_str(), nullptr, 10);
        delegate->onMessengerRequest(request);
    }
    return true;
}

void WeChatMessenger::setInstalled(bool on) {
    std::lock_guard lock(mutex_);
    installed_ = on;
}
void WeChatMessenger::setApiSupported(bool on) {
    std::lock_guard lock(mutex_);
    supported_ = on;
}
void WeChatMessenger::setResultCode(int code) {
    std::lock_guard lock(mutex_);
    resultCode_ = code;
}
void WeChatMessenger::setAnswerDelay(double seconds) {
    std::lock_guard lock(mutex_);
    answerDelay_ = seconds;
}
void WeChatMessenger::setOutboxFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    outbox_ = folder;
}
void WeChatMessenger::setUrlOpenHook(UrlOpenHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<WeChatMusicMessage> WeChatMessenger::sentMessages() const {
    std::lock_guard lock(mutex_);
    return sent_;
}
std::vector<std::string> WeChatMessenger::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void WeChatMessenger::reset() {
    std::lock_guard lock(mutex_);
    appId_.clear();
    installed_ = supported_ = true;
    resultCode_ = 0;
    answerDelay_ = 0.5;
    outbox_.clear();
    hook_ = nullptr;
    sent_.clear();
    log_.clear();
}

} // namespace services
