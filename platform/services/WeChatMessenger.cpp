#include "platform/services/WeChatMessenger.h"

#include "platform/services/MessengerUrl.h"
#include "platform/services/StandInSetting.h"
#include "platform/ui/Image.h"

#include <cctype>
#include <cstdlib>

namespace services {
namespace {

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

WeChatMessenger::WeChatMessenger() : MessengerStandIn("WeChat", "wechat.jsonl", "com.tencent.xin") {}

std::string WeChatMessenger::urlScheme() const {
    // Ids are issued as "wx" + 16 hex digits, which is the whole scheme.
    std::string id = appId();
    std::string scheme = id.rfind("wx", 0) == 0 ? id : "wx" + id;
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool WeChatMessenger::sendMusicMessage(const WeChatMusicMessage& message) {
    if (checkSend("sendMusicMessage") != Refusal::None) return false;
    std::optional<int> chosen;
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(message);
        chosen = resultCode_;
    }
    int code = chosen ? *chosen : StandInSetting::integer("wechat.result").value_or(0);
    auto answerUrl = [this](int errCode) {
        return MessengerUrl{urlScheme(),
                            "response",
                            {{"kind", "sendMessage"},
                             {"errCode", std::to_string(errCode)},
                             {"errStr", errCode == 0 ? "" : "failed"}}}
            .text();
    };
    deliver(message.toJson(), answerUrl(code), answerUrl(kFailed));
    return true;
}

bool WeChatMessenger::routeOpenURL(const std::string& text, MessengerDelegate* delegate) {
    auto url = ownUrl(text);
    if (!url) return false;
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

void WeChatMessenger::setResultCode(int code) {
    std::lock_guard lock(mutex_);
    resultCode_ = code;
}

std::vector<WeChatMusicMessage> WeChatMessenger::sentMessages() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void WeChatMessenger::reset() {
    resetStandIn();
    std::lock_guard lock(mutex_);
    resultCode_.reset();
    sent_.clear();
}

} // namespace services
