/*
 * Uploads a recorded voice to the configured file server and sends the stored file's web URL to
 * WeChat or QQ as a music or audio message. The upload entry checks the settings first. It can
 * encode the voice to MP3 through SloveRecord, then posts a multipart file with a device-id header
 * and an MD5 authentication code. The reply handler parses the JSON, picks the messenger by menu
 * text and hands any completion to PendingSends. Failures before or during the upload end in
 * sendFailed, which logs the reason and shows a generic alert. A reply without a stored URL shows
 * a warning toast instead. Client checks run before each send and show an alert when a messenger
 * is missing or too old.
 */
#include "app/SloveData.h"

#include "app/Localized.h"
#include "app/PendingSends.h"
#include "app/SloveRecord.h"
#include "app/StringUtil.h"
#include "app/VoiceIcon.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/DeviceIdProvider.h"
#include "platform/services/HttpUploadClient.h"
#include "platform/services/JsonReader.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ToastView.h"

namespace {

// Only lower-case http or https prefixes count; rfind at position 0 tests the start without
// scanning the rest of the text.
bool isWebUrl(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// The stored file's URL of a reply, when the reply says the file was stored.
std::optional<std::string> storedUrl(const nlohmann::json& reply) {
    // Any missing key, wrong type, or message other than SUCCESS gives nullopt, so a malformed or
    // non-object reply counts as not stored.
    if (!reply.is_object()) return std::nullopt;
    auto message = reply.find("message");
    if (message == reply.end() || !message->is_string() || *message != "SUCCESS") return std::nullopt;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return std::nullopt;
    auto path = data->find("pathAbs");
    // The path must itself be a web URL; a relative path is rejected, not joined to the server
    // base.
    if (path == data->end() || !path->is_string() || !isWebUrl(path->get<std::string>())) return std::nullopt;
    return path->get<std::string>();
}

// Failure handlers touch the UI, so a failure found off the main thread is posted to the main
// queue, with the description captured by value.
void failOnMain(const std::string& description, void (*handler)(const std::string&)) {
    core::Queue::main()->async([description, handler] { handler(description); });
}

} // namespace

std::optional<std::string> SloveData::uploadUrl() {
    auto base = core::Settings::getString("fileServer.base");
    // A missing base, or one that is not http or https, means there is no upload address.
    if (!base || !isWebUrl(*base)) return std::nullopt;
    // Trailing slashes are trimmed so the join adds exactly one; a base ending in two slashes
    // loses both before the single separator goes in.
    while (!base->empty() && base->back() == '/')
        base->pop_back();
    return *base + "/" + kUploadPath;
}

std::string SloveData::authenticationCode(const std::string& deviceId) {
    // The suffix is appended to the device id before hashing; an unset suffix hashes the id alone,
    // though the upload entry refuses to run without one.
    return StringUtil::md5Digest(deviceId + core::Settings::getString("fileServer.authSuffix").value_or(""));
}

void SloveData::uploadFileAndNameAndNeedMp3AndImageName(const std::string& path, const std::string& name,
                                                        bool needMp3, const std::string& imageName,
                                                        std::function<void()> sent) {
    // Both early failures go through the main queue, because sendFailed removes the activity
    // indicator and shows an alert.
    auto fail = [](const std::string& description) {
        failOnMain(description, [](const std::string& d) { sendFailed(d); });
    };
    auto url = uploadUrl();
    // The suffix is checked here rather than in authenticationCode, so an unconfigured server
    // never gets a request.
    if (!url || !core::Settings::getString("fileServer.authSuffix")) {
        fail("The file server is not configured.");
        return;
    }
    std::string file = path;
    if (needMp3) {
        auto mp3 = SloveRecord::toMp3(path);
        // toMp3 has already logged the reason; the user sees only the generic upload alert.
        if (!mp3) {
            fail("The voice could not be encoded.");
            return;
        }
        file = *mp3;
    }
    // The same device id goes into both the header and the hashed code.
    std::string deviceId = services::DeviceIdProvider::deviceIdString();
    services::HttpUploadClient::Upload upload;
    upload.url = *url;
    upload.headers = {{"device-id", deviceId},
                      {"authentication-code", authenticationCode(deviceId)},
                      {"Content-Type", "multipart/form-data"}};
    upload.field = "file";
    upload.file = file;
    // The reply text and the failure description come back through these callbacks; name and
    // imageName are copied and sent is moved into the first, so they outlive this call.
    services::HttpUploadClient::postMultipartFile(
        std::move(upload),
        [name, imageName, sent = std::move(sent)](const std::string& text) {
            handleReply(text, name, imageName, sent);
        },
        [](const std::string& description) { sendFailed(description); });
}

void SloveData::handleReply(const std::string& responseText, const std::string& name,
                            const std::string& imageName, const std::function<void()>& sent) {
    // The indicator is removed before parsing, so every reply clears it, whether a file was stored
    // or not.
    ui::ActivityHud::removeActivity();
    auto url = storedUrl(services::JsonReader::parseJson(responseText));
    // A reply that stored nothing shows the no-network toast instead of the upload alert, and no
    // message is sent.
    if (!url) {
        ui::ToastView::setImageForType(ui::ToastType::Warning, ui::Image::imageNamed("face024.png"));
        ui::ToastView::showTypedToast(Localized::text("NoNetwork"), ui::ToastType::Warning);
        return;
    }
    // Only these three exact menu texts send anything; any other name ends here after a successful
    // upload, and sent never runs.
    if (name == "微信好友")
        sendWX(0, *url, imageName, sent);
    else if (name == "微信朋友圈")
        sendWX(1, *url, imageName, sent);
    else if (name == "QQ")
        sendQQ(*url, imageName, true, sent);
}

// The user gets one plain text; the reason, which names no server, goes to the log.
void SloveData::sendFailed(const std::string& description) {
    ui::ActivityHud::removeActivity();
    core::Log::warn("upload failed: " + core::Log::safeText(description));
    showAlertTitleAndMessegeAndDelegateAndCancelButtonTitleAndOtherButtonTitles(
        Localized::text("AlertTitle"), Localized::text("UploadFailed"), {}, Localized::text("AlertOKButton"),
        std::nullopt);
}

bool SloveData::sendWXAndFilePathAndImage(int scene, const std::string& url, const std::string& imageName) {
    return sendWX(scene, url, imageName, nullptr);
}

bool SloveData::sendToQQAndImageAndNeedAdd(const std::string& url, const std::string& imageName, bool add) {
    return sendQQ(url, imageName, add, nullptr);
}

// Each message handed over waits for its answer, in order, even one that
// nothing waits on: the messenger answers every send.
bool SloveData::sendWX(int scene, const std::string& url, const std::string& imageName,
                       std::function<void()> onSent) {
    // checkWX shows its own alert, so the caller sees only false.
    if (!checkWX()) return false;
    services::WeChatMusicMessage message;
    message.title = "语音消息";
    message.description = "*/@#!%#~@$!!%$@#%!$";
    message.thumbnail = VoiceIcon::image(imageName);
    message.musicUrl = url;
    message.musicDataUrl = url;
    message.textOnly = false;
    message.scene = scene;
    // The handover is registered only after the messenger accepts the message; a refused send
    // registers nothing, and onSent never runs.
    if (!services::WeChatMessenger::shared().sendMusicMessage(message)) return false;
    PendingSends::handed(services::Messenger::WeChat, std::move(onSent));
    return true;
}

bool SloveData::sendQQ(const std::string& url, const std::string& imageName, bool add,
                       std::function<void()> onSent) {
    if (!checkQQ()) return false;
    services::QQAudioMessage message;
    message.url = url;
    message.title = Localized::text("ShareTitle");
    message.description = Localized::text("Sharedescription");
    // The preview is optional: without an icon file, or when the read gives nothing, the message
    // goes out with an empty preview.
    if (auto file = VoiceIcon::file(imageName, add))
        message.previewImage = core::Files::read(*file).value_or("");
    // QQ answers with a status code; anything other than kSent counts as failure.
    if (services::QQMessenger::shared().sendAudioMessage(message) != services::QQMessenger::kSent)
        return false;
    PendingSends::handed(services::Messenger::QQ, std::move(onSent));
    return true;
}

bool SloveData::checkWX() {
    return checkClient(services::WeChatMessenger::shared(), "NoWX", "NoSupportWX");
}

bool SloveData::checkQQ() {
    return checkClient(services::QQMessenger::shared(), "NoQQ", "NoSupportQQ");
}

bool SloveData::checkClient(services::MessengerStandIn& messenger, const char* notInstalled,
                            const char* notSupported) {
    // Installation is checked before interface support, so a missing client reports notInstalled
    // and never notSupported.
    const char* problem = !messenger.isClientInstalled()      ? notInstalled
                          : !messenger.isClientApiSupported() ? notSupported
                                                              : nullptr;
    if (!problem) return true;
    // The alert has no delegate and only an OK button.
    showAlertTitleAndMessegeAndDelegateAndCancelButtonTitleAndOtherButtonTitles(
        Localized::text("AlertTitle"), Localized::text(problem), {}, Localized::text("AlertOKButton"),
        std::nullopt);
    return false;
}

void SloveData::showAlertTitleAndMessegeAndDelegateAndCancelButtonTitleAndOtherButtonTitles(
    const std::string& title, const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& otherButtonTitle) {
    std::vector<std::string> others;
    // Without an other-button title the alert has only the cancel button.
    if (otherButtonTitle) others.push_back(*otherButtonTitle);
    ui::AlertView::make(title, message, std::move(delegate), cancelButtonTitle, others)->show();
}

bool SloveData::needShowADView1s(bool flag) {
    // A stored score above 600 suppresses the ad whatever the flag; at or below 600 the ad is
    // wanted only when flag is false. Example: score 600 and flag false gives true.
    if (core::UserDefaults::standardUserDefaults().floatForKey("adWallScroes") > 600) return false;
    return !flag;
}

bool SloveData::needShowADView2s() {
    // The same 600 threshold without the flag: a score of 600 or less asks for the ad.
    return core::UserDefaults::standardUserDefaults().floatForKey("adWallScroes") <= 600;
}
