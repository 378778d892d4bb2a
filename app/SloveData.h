#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {
class MessengerStandIn;
}
namespace ui {
class AlertViewDelegate;
}

// Upload of a voice to the file server and its sending to WeChat or QQ, with
// the client checks. Targets are the menu texts "微信好友" (WeChat chat),
// "微信朋友圈" (WeChat Moments) and "QQ"; any other target uploads and sends
// nothing. The upload may start on a worker thread; its handlers, the sends
// and the alerts run on the main thread.
class SloveData {
  public:
    static constexpr const char* kUploadPath = "filecenter/wechatQuorelle/upload.jsp";

    // Encodes `path` to MP3 first when `needMp3`, posts it and, on a stored
    // file, sends its URL to `name` with `imageName`'s picture; `sent` runs
    // once the messenger answers that the message went out (not on a cancel
    // or a failure). Every outcome removes the activity indicator.
    static void uploadFileAndNameAndNeedMp3AndImageName(const std::string& path, const std::string& name,
                                                        bool needMp3, const std::string& imageName,
                                                        std::function<void()> sent = {});
    // Sends the music message to a chat (0) or Moments (1); nothing (false)
    // when WeChat is missing or too old.
    static bool sendWXAndFilePathAndImage(int scene, const std::string& url, const std::string& imageName);
    // Sends the audio message; nothing (false) when QQ is missing or too old.
    static bool sendToQQAndImageAndNeedAdd(const std::string& url, const std::string& imageName, bool add);

    // YES when the client is installed and supports the interface; else an alert and NO.
    static bool checkWX();
    static bool checkQQ();

    static void showAlertTitleAndMessegeAndDelegateAndCancelButtonTitleAndOtherButtonTitles(
        const std::string& title, const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate,
        const std::optional<std::string>& cancelButtonTitle,
        const std::optional<std::string>& otherButtonTitle);

    // The end of a send that failed before or during its upload: removes the
    // activity indicator and alerts the user; `description` goes to the log.
    static void sendFailed(const std::string& description);

    static bool needShowADView1s(bool flag);
    static bool needShowADView2s();

    // The upload address: the "fileServer.base" setting and the upload path.
    static std::optional<std::string> uploadUrl();
    // The "authentication-code" header for a device id.
    static std::string authenticationCode(const std::string& deviceId);

  private:
    // YES when `messenger`'s client is installed and supports the interface;
    // else an alert naming the problem's text key and NO.
    static bool checkClient(services::MessengerStandIn& messenger, const char* notInstalled,
                            const char* notSupported);
    // The sends; `onSent` waits for the messenger's answer of success.
    static bool sendWX(int scene, const std::string& url, const std::string& imageName,
                       std::function<void()> onSent);
    static bool sendQQ(const std::string& url, const std::string& imageName, bool add,
                       std::function<void()> onSent);
    static void handleReply(const std::string& responseText, const std::string& name,
                            const std::string& imageName, const std::function<void()>& sent);
};
