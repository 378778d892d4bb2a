/*
 * Caches and shows the full-screen custom ad picture. obtain names a cache file from the URL's
 * digest and extension and returns the decoded file when it exists. Otherwise it downloads the
 * picture over HTTP or HTTPS and writes it to the cache only if it decodes. present lays the
 * picture over the key window inside a full-screen clear container, with a transparent tap area
 * that calls showAD and a close button that calls closeAD on the image view.
 */
#include "TolvekSDK/TolvekSDKCustomAdImage.h"
#include "TolvekSDK/TolvekSDKCustomAdImageView.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include <cctype>

namespace {

std::string lastPathExtension(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    // Trailing slashes are stripped, so "/dir.d/" yields "d" from its last segment.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string last =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    auto dot = last.find_last_of('.');
    if (dot == std::string::npos) return {};
    return last.substr(dot + 1);
}

bool usableExtension(const std::string& ext) {
    if (ext.empty() || ext.size() > 5) return false;
    for (unsigned char c : ext)
        if (!std::isalnum(c)) return false;
    return true;
}

} // namespace

std::string TolvekSDKCustomAdImage::cacheFileName(const std::string& imageUrl) {
    std::string name = TolvekSDKUtilInner::md5(imageUrl);
    std::string ext = lastPathExtension(imageUrl);
    // An extension that is empty, longer than five, or holds anything but letters and digits is
    // dropped, leaving the bare digest.
    return usableExtension(ext) ? name + "." + ext : name;
}

std::shared_ptr<ui::Image> TolvekSDKCustomAdImage::obtain(const std::string& imageUrl) {
    return obtain(imageUrl, ui::Screen::main().bounds().size, ui::Screen::main().scale());
}

std::shared_ptr<ui::Image> TolvekSDKCustomAdImage::obtain(const std::string& imageUrl, ui::Size screen,
                                                          double density) {
    auto folder = core::Paths::library() / "TolvekSDK_AD_IMG";
    if (!core::Files::exists(folder)) {
        core::Files::createFolder(folder);
        return nullptr;
    }
    if (!core::Files::isFolder(folder)) {
        core::Files::remove(folder);
        return nullptr;
    }
    auto file = folder / cacheFileName(imageUrl);
    if (core::Files::exists(file)) {
        auto bytes = core::Files::read(file);
        auto picture = bytes ? ui::Image::imageWithData(*bytes, 1, screen, density) : nullptr;
        if (picture) picture->setName(file.string());
        return picture;
    }

    auto scheme = core::UrlOpener::schemeOf(imageUrl);
    // Only http and https links are fetched; any other scheme, or none, gives null without a
    // request.
    if (!scheme || (*scheme != "http" && *scheme != "https")) return nullptr;
    auto request = core::HttpRequest::get(imageUrl);
    // The reply is capped at 8 << 20 = 8388608 bytes.
    request.maxReplyBytes = kMaxPictureBytes;
    request.timeout = TolvekSDKUtilInner::kRequestTimeout;
    request.connectTimeout = TolvekSDKUtilInner::kConnectTimeout;
    auto response = core::Http::send(request);
    // A transport failure, any status outside 200–299 or an empty body gives null; the log shows
    // the status, or the transport message when no reply came.
    if (!response.ok() || response.status < 200 || response.status > 299 || response.body.empty()) {
        core::Log::debug(
            "TolvekSDK: custom-ad picture not obtained: " +
            (response.ok() ? "HTTP status " + std::to_string(response.status) : response.message));
        return nullptr;
    }
    auto picture = ui::Image::imageWithData(response.body, 1, screen, density);
    // Only bytes that are a picture are kept, so a bad reply is not served from the cache later.
    if (picture)
        core::Files::writeAtomic(file, response.body);
    else
        core::Log::debug("TolvekSDK: custom-ad picture refused: not a picture within the size cap");
    return picture;
}

void TolvekSDKCustomAdImage::present(const std::shared_ptr<ui::Image>& picture, const std::string& jumpUrl,
                                     const std::optional<std::string>& projectKey) {
    auto& app = ui::Application::shared();
    auto window = app.keyWindow();
    // The status bar is hidden before the key-window check, so it is hidden even when nothing is
    // presented.
    app.setStatusBarHidden(true);
    if (!window) return;
    int orientation = static_cast<int>(app.statusBarOrientation());
    // The container covers the screen as sized for the current status-bar orientation.
    ui::Size screen = TolvekSDKUtilInner::getScreenSizeForOriented(orientation);
    double scale = ui::Screen::main().scale();

    auto container = ui::Button::withType(ui::ButtonType::Custom, {0, 0, screen.width, screen.height});
    container->setBackgroundColor(ui::Color::clear());
    window->addSubview(container);

    auto imageView = std::make_shared<TolvekSDKCustomAdImageView>(picture);
    ui::Size natural = imageView->frame().size;
    // The picture is shown at its view's natural size divided by the screen scale: 1200 by 1800 at
    // scale 3 becomes 400 by 600, centred on the screen.
    double w = natural.width / scale, h = natural.height / scale;
    imageView->setBounds({0, 0, w, h});
    imageView->setCenter({screen.width / 2, screen.height / 2});
    container->addSubview(imageView);
    imageView->setUserInteractionEnabled(true);
    imageView->setAdURL(jumpUrl);
    imageView->setApplicationScheme(projectKey);
    // The targets keep only weak pointers to the image view, so a tap after it is gone does
    // nothing.
    std::weak_ptr<TolvekSDKCustomAdImageView> weakView = imageView;

    auto tapArea = ui::Button::withType(ui::ButtonType::Custom, {0, 0, w, h});
    tapArea->setBackgroundColor(ui::Color::clear());
    imageView->addSubview(tapArea);
    tapArea->addTarget(
        {}, "showAD",
        [weakView] {
            if (auto v = weakView.lock()) v->showAD();
        },
        ui::ControlEvent::TouchDown);

    std::shared_ptr<ui::Image> closePicture;
    if (auto bundle = core::Bundle::mainBundle().subBundle("TolvekSDKResource.bundle"))
        if (auto path = bundle->pathForResource("btn_close", "png"))
            closePicture = ui::Image::imageWithContentsOfFile(*path);
    double cw = closePicture ? closePicture->size().width : 0;
    // The close button is a square as wide as its picture, at the picture's top-right corner; with
    // no picture it has zero size.
    auto closeButton = ui::Button::withType(ui::ButtonType::Custom, {w - cw, 0, cw, cw});
    if (closePicture) closeButton->setBackgroundImage(closePicture, ui::ControlState::Normal);
    tapArea->addSubview(closeButton);
    closeButton->addTarget(
        {}, "closeAD",
        [weakView] {
            if (auto v = weakView.lock()) v->closeAD();
        },
        ui::ControlEvent::TouchDown);
}
