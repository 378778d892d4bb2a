#include "platform/services/WeChatMessenger.h"

#include "platform/core/Settings.h"
#include "platform/services/MessengerUrl.h"
#include "platform/services/StandInSetting.h"
#include "platform/ui/Image.h"

#include <cctype>
#include <cstdlib>

namespace services {
namespace {

// Any other kind text, empty included, maps to Other.
MessengerRequest::Kind requestKind(const std::string& text) {
    if (text == "getMessage") return MessengerRequest::Kind::GetMessage;
    if (text == "showMessage") return MessengerRequest::Kind::ShowMessage;
    return MessengerRequest::Kind::Other;
}

// An error code as the messenger writes it: an optional minus and digits
// within int. Anything else is no code the app knows: a failure.
int errCodeOf(const std::string& text) {
    // Skips one leading minus before the digit check. "-2" gives -2, while "", "-", "12a" or ten
    // digits or more give kFailed. So atoi only ever sees at most nine digits, which fit an int.
    size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() == digits || text.size() - digits > 9) return WeChatMessenger::kFailed;
    for (size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return WeChatMessenger::kFailed;
    return std::atoi(text.c_str());
}

// The answer the setting "wechat.result" chooses: 0 (sent) when it is not
// set; a value that is no whole number is named on stderr and answered as a
// failure, never as sent.
int configuredResult() {
    // Unset gives 0; set but not a whole number gives kFailed.
    if (!core::Settings::get("wechat.result")) return 0;
    return StandInSetting::integer("wechat.result").value_or(WeChatMessenger::kFailed);
}

} // namespace

nlohmann::json WeChatMusicMessage::toJson() const {
    // With no thumbnail the field is JSON null; otherwise only the image's name and size are
    // written.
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
    // Made on the first call; every later call returns that same instance.
    static WeChatMessenger instance;
    return instance;
}

WeChatMessenger::WeChatMessenger() : MessengerStandIn("WeChat", "wechat.jsonl", "com.tencent.xin") {}

std::string WeChatMessenger::urlScheme() const {
    // Ids are issued as "wx" + 16 hex digits, which is the whole scheme.
    std::string id = appId();
    // Also lowercased, so "WX1A" and "1A" both give "wx1a".
    std::string scheme = id.rfind("wx", 0) == 0 ? id : "wx" + id;
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool WeChatMessenger::sendMusicMessage(const WeChatMusicMessage& message) {
    // A refused send returns false before anything is kept or delivered.
    if (checkSend("sendMusicMessage") != Refusal::None) return false;
    std::optional<int> chosen;
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(message);
        // The code is read under the lock; configuredResult reads the setting after the lock is
        // released.
        chosen = resultCode_;
    }
    int code = chosen ? *chosen : configuredResult();
    // A code of -2 gives errCode "-2" with errStr "failed"; a code of 0 gives an empty errStr.
    auto answerUrl = [this](int errCode) {
        return MessengerUrl{urlScheme(),
                            "response",
                            {{"kind", "sendMessage"},
                             {"errCode", std::to_string(errCode)},
                             {"errStr", errCode == 0 ? "" : "failed"}}}
            .text();
    };
    // Passes both the answer for the chosen code and a failure answer, and flags the send as sent
    // only when the code is 0.
    deliver(message.toJson(), code == 0, answerUrl(code), answerUrl(kFailed));
    return true;
}

bool WeChatMessenger::routeOpenURL(const std::string& text, MessengerDelegate* delegate) {
    auto url = ownUrl(text);
    if (!url) return false;
    // The URL is ours but there is no delegate, so it is still claimed and nothing is heard.
    if (!delegate) return true;
    if (url->host == "response") {
        MessengerResponse response;
        response.messenger = Messenger::WeChat;
        response.kind = url->value("kind") == "sendMessage" ? MessengerResponse::Kind::SendMessage
                                                            : MessengerResponse::Kind::Other;
        // A missing or malformed errCode reads as kFailed.
        response.errCode = errCodeOf(url->value("errCode"));
        response.errStr = url->value("errStr");
        delegate->onMessengerResponse(response);
    } else if (url->host == "request") {
        MessengerRequest request;
        request.messenger = Messenger::WeChat;
        request.kind = requestKind(url->value("kind"));
        request.title = url->value("title");
        request.description = url->value("description");
        request.extInfo = url->value("extInfo");
        // A missing or non-numeric length reads as 0.
        request.thumbnailLength = std::strtoul(url->value("thumbnailLength").c_str(), nullptr, 10);
        delegate->onMessengerRequest(request);
    }
    // A URL on our scheme with any other host is claimed too, with nothing heard.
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

// The base's state is reset first, then the chosen code and the kept messages under the lock.
void WeChatMessenger::reset() {
    resetStandIn();
    std::lock_guard lock(mutex_);
    resultCode_.reset();
    sent_.clear();
}

} // namespace services
