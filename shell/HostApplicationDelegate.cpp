/*
 * Registers the messengers with app ids from settings at launch. It routes incoming addresses to
 * WeChat and then QQ, and prints each messenger's answer as one line.
 */
#include "shell/HostApplicationDelegate.h"

#include "platform/core/Settings.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"

bool HostApplicationDelegate::applicationDidFinishLaunchingWithOptions(const nlohmann::json& /*options*/) {
    // A messenger with no app id setting is not registered.
    if (auto id = core::Settings::getString("wechat.appId"))
        services::WeChatMessenger::shared().registerWithAppId(*id);
    if (auto id = core::Settings::getString("qq.appId"))
        services::QQMessenger::shared().registerWithAppId(*id);
    return true;
}

bool HostApplicationDelegate::applicationHandleOpenURL(const std::string& url) {
    // QQ is tried only if WeChat did not take the address.
    return services::WeChatMessenger::shared().routeOpenURL(url, this) ||
           services::QQMessenger::shared().routeOpenURL(url, this);
}

void HostApplicationDelegate::onMessengerResponse(const services::MessengerResponse& r) {
    // WeChat reports success as errCode 0. QQ reports it as the text "0" in result.
    if (r.messenger == services::Messenger::WeChat)
        sink_("WeChat answered: " + std::string(r.errCode == 0 ? "sent" : "not sent") + " (code " +
              std::to_string(r.errCode) + ")");
    else
        sink_("QQ answered: " + std::string(r.result == "0" ? "sent" : "not sent") + " (result " + r.result +
              ")");
}
