#include "platform/services/QQMessenger.h"

#include "platform/core/Md5.h"
#include "platform/services/StandInSetting.h"

namespace services {

namespace {

// Whether a result text tells the message as sent: the number 0, blanks
// around it allowed. Any other text is a cancel or a failure.
bool isSent(const std::string& result) {
    // Blanks are trimmed first, so an empty or all-blank text is no number and counts as not sent.
    const auto first = result.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    const auto last = result.find_last_not_of(" \t\r\n");
    std::string number = result.substr(first, last - first + 1);
    // One sign is dropped, so "-0" and "+00" count as sent, "-4" keeps a nonzero digit and fails,
    // and a bare "-" becomes empty and fails.
    if (number[0] == '+' || number[0] == '-') number.erase(0, 1);
    return !number.empty() && number.find_first_not_of('0') == std::string::npos;
}

} // namespace

nlohmann::json QQAudioMessage::toJson() const {
    // The image bytes are summed up as a count and an MD5 so the logged line stays small; the
    // field is null when there is no image.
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

QQMessenger::QQMessenger() : MessengerStandIn("QQ", "qq.jsonl", "com.tencent.mqq") {}

std::string QQMessenger::urlScheme() const {
    return "tencent" + appId();
}

int QQMessenger::sendAudioMessage(const QQAudioMessage& message) {
    switch (checkSend("sendAudioMessage")) {
    case Refusal::NotInstalled:
        return kNotInstalled;
    case Refusal::ApiNotSupported:
        return kApiNotSupported;
    case Refusal::NotRegistered:
        return kNotRegistered;
    case Refusal::None:
        break;
    }
    // The result is snapshotted under the lock; the setting lookup and deliver run after the lock
    // is released.
    std::optional<std::string> chosen;
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(message);
        chosen = result_;
    }
    // The order is setResult, then the "qq.result" setting, then "0". Example: setResult("-4")
    // makes the answer carry "-4", and isSent gives false.
    std::string result = chosen ? *chosen : StandInSetting::text("qq.result").value_or("0");
    auto answerUrl = [this](const std::string& text) {
        return MessengerUrl{urlScheme(), "response", {{"kind", "sendMessage"}, {"result", text}}}.text();
    };
    // deliver gets the configured answer, a "-1" failure answer, and whether the result counts as
    // sent.
    deliver(message.toJson(), isSent(result), answerUrl(result), answerUrl(kFailedResult));
    // Past the refusals the immediate answer is always kSent; a cancel or a failure shows only in
    // the answer URL.
    return kSent;
}

bool QQMessenger::routeOpenURL(const std::string& text, MessengerDelegate* delegate) {
    auto url = ownUrl(text);
    // A URL with another scheme returns false so the caller can route it elsewhere. An own URL is
    // consumed even with no delegate or with another host.
    if (!url) return false;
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

void QQMessenger::setResult(const std::string& result) {
    std::lock_guard lock(mutex_);
    result_ = result;
}

std::vector<QQAudioMessage> QQMessenger::sentMessages() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void QQMessenger::reset() {
    resetStandIn();
    std::lock_guard lock(mutex_);
    result_.reset();
    sent_.clear();
}

} // namespace services
