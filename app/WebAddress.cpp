/*
 * Opens an address only when its scheme is http or https, passing it to the application's URL
 * opener.
 */
#include "app/WebAddress.h"

#include "platform/core/Log.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Application.h"

bool WebAddress::isWeb(const std::string& url) {
    auto scheme = core::UrlOpener::schemeOf(url);
    return scheme && (*scheme == "http" || *scheme == "https");
}

bool WebAddress::open(const std::string& url) {
    if (!isWeb(url)) {
        // Empty text is refused quietly; only other non-web text logs a warning.
        if (!url.empty()) core::Log::warn("not opened: the address is not a web address");
        return false;
    }
    return ui::Application::shared().openURL(url);
}
