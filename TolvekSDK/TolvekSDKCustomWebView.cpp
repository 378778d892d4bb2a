/*
 * Builds an in-app browser card. initWithURLStringAndHeaders makes the view through a shared
 * pointer, and build then creates the frame picture, the close button, two swipe recognizers and a
 * web view that starts loading at once, all sized from orientation-specific pictures. Nothing is
 * laid out until willMoveToSuperview places the parts inside the frame and scales the frame.
 * Swipes and the close button reach the card through weak pointers, and removeFromSuperview drops
 * the targets and parts before leaving.
 */
#include "TolvekSDK/TolvekSDKCustomWebView.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using nlohmann::json;

namespace {

// The key window's orientation decides the pictures and the page's size.
bool keyWindowIsWide() {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return false;
    ui::Rect bounds = window->bounds();
    return bounds.width() > bounds.height();
}

} // namespace

void TolvekSDKCustomWebView::registerClass() {
    auto cls = std::make_shared<core::Object>();
    cls->define("initWithURLStringAndHeaders", [](const std::vector<core::Value>& args) {
        std::string url = !args.empty() && args[0].data.is_string() ? args[0].data.get<std::string>() : "";
        json headers = args.size() > 1 ? args[1].data : json();
        core::Value made;
        made.block = std::static_pointer_cast<ui::View>(initWithURLStringAndHeaders(url, headers));
        return made;
    });
    core::ClassRegistry::shared().registerClass("TolvekSDKCustomWebView", cls);
}

std::shared_ptr<TolvekSDKCustomWebView>
TolvekSDKCustomWebView::initWithURLStringAndHeaders(const std::string& url, const json& headers) {
    // build calls weak_from_this and shared_from_this, so the view must already be owned by a
    // shared pointer before it runs.
    auto view = std::make_shared<TolvekSDKCustomWebView>();
    view->build(url, headers);
    return view;
}

core::HttpRequest TolvekSDKCustomWebView::makeWebRequestWithHeaders(const std::string& url,
                                                                    const json& headers) {
    bool web = url.starts_with("http://") || url.starts_with("https://");
    core::HttpRequest request = core::HttpRequest::get(web ? url : "http://" + url);
    request.timeout = kTimeout;
    // Headers that are not an object add nothing, and inside an object each non-string value is
    // skipped.
    if (headers.is_object())
        for (const auto& [name, value] : headers.items())
            if (value.is_string()) request.headers.emplace_back(name, value.get<std::string>());
    return request;
}

std::shared_ptr<ui::Image> TolvekSDKCustomWebView::getImageFilePathByName(const std::string& name) {
    auto bundle = core::Bundle::mainBundle().subBundle("TolvekSDKResource.bundle");
    if (!bundle) return nullptr;
    std::string folder =
        std::string("TolvekSDKTools/CustomBrowser/") + (keyWindowIsWide() ? "Landscape" : "Protrait");
    auto path = bundle->pathForResource(folder + "/" + name, "png");
    return path ? ui::Image::imageWithContentsOfFile(*path) : nullptr;
}

void TolvekSDKCustomWebView::build(const std::string& url, const json& headers) {
    backGroudImage_ = std::make_shared<ui::ImageView>(getImageFilePathByName("more_frame"));

    auto closePicture = getImageFilePathByName("more_btn_close");
    // A missing close picture gives a zero-size button.
    ui::Size close = closePicture ? closePicture->size() : ui::Size{0, 0};
    closeButton_ = ui::Button::withType(ui::ButtonType::Custom, {0, 0, close.width, close.height});
    closeButton_->setBackgroundImage(closePicture, ui::ControlState::Normal);
    std::weak_ptr<ui::View> weak = weak_from_this();
    closeButton_->addTarget(
        weak, "closeSelf",
        [weak] {
            if (auto self = std::static_pointer_cast<TolvekSDKCustomWebView>(weak.lock())) self->closeSelf();
        },
        ui::ControlEvent::TouchUpInside);

    addSwipe(ui::SwipeDirection::Left);
    addSwipe(ui::SwipeDirection::Right);

    // The page's size is in the frame's own units and depends on orientation; it is placed and
    // scaled with the frame later.
    ui::Rect page = keyWindowIsWide() ? ui::Rect{0, 0, 690, 362} : ui::Rect{0, 0, 465, 617};
    contentWeb_ = ui::View::make<ui::WebView>(page);
    auto self = std::static_pointer_cast<TolvekSDKCustomWebView>(shared_from_this());
    contentWeb_->setDelegate(std::shared_ptr<ui::WebViewDelegate>(self));
    contentWeb_->loadRequest(makeWebRequestWithHeaders(url, headers));
}

void TolvekSDKCustomWebView::addSwipe(uint32_t direction) {
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->direction = direction;
    std::weak_ptr<ui::View> weak = weak_from_this();
    swipe->addTarget(weak, "swipeAction", [weak](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<TolvekSDKCustomWebView>(weak.lock()))
            self->swipeAction(recognizer);
    });
    addGestureRecognizer(swipe);
}

void TolvekSDKCustomWebView::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    View::willMoveToSuperview(newSuperview);
    // Removal with a null superview, and a card that was never built, lay out nothing.
    if (!newSuperview || !backGroudImage_) return;
    ui::Rect frameBounds = backGroudImage_->bounds();
    double fw = frameBounds.width(), fh = frameBounds.height();
    // The card takes the frame picture's size and is centred on the superview's centre.
    setBounds(frameBounds);
    setCenter(newSuperview->center());

    addSubview(backGroudImage_);
    backGroudImage_->setCenter({fw / 2, fh / 2});
    backGroudImage_->addSubview(closeButton_);
    ui::Size close = closeButton_->bounds().size;
    // The close button sits 5 units in from the frame's top-right corner; the page is then centred
    // 45 (wide) or 50 units below the frame's middle.
    closeButton_->setCenter({fw - close.width / 2 - 5, close.height / 2 + 5});
    backGroudImage_->setUserInteractionEnabled(true);

    backGroudImage_->addSubview(contentWeb_);
    contentWeb_->setCenter({fw / 2, fh / 2 + (keyWindowIsWide() ? 45 : 50)});

    // Screen scale 2 gives 0.5 and scale 3 gives 0.75, and on a pad each doubles; the positions
    // above are in the frame's own units and scale with it.
    double scale = ui::Screen::main().scale() * 0.5 / 2;
    if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) scale *= 2;
    backGroudImage_->setTransform(ui::AffineTransform::scale(scale, scale));
}

void TolvekSDKCustomWebView::swipeAction(ui::GestureRecognizer& recognizer) {
    // A recognizer that is not a swipe, or a card with no web view, is ignored.
    auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recognizer);
    if (!swipe || !contentWeb_) return;
    if (swipe->direction == ui::SwipeDirection::Left) {
        if (contentWeb_->canGoForward()) contentWeb_->goForward();
    } else if (swipe->direction == ui::SwipeDirection::Right) {
        if (contentWeb_->canGoBack())
            contentWeb_->goBack();
        else
            closeSelf();
    }
}

void TolvekSDKCustomWebView::closeSelf() {
    removeFromSuperview();
}

void TolvekSDKCustomWebView::removeFromSuperview() {
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The list is copied before the loop because removing recognizers changes the view's own list.
    auto recognizers = gestureRecognizers();
    for (const auto& recognizer : recognizers) {
        recognizer->removeTarget(weak, "swipeAction");
        removeGestureRecognizer(recognizer);
    }
    // Each part leaves its own superview first, null parts are skipped, and the view itself leaves
    // last.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(contentWeb_), std::static_pointer_cast<ui::View>(closeButton_),
          std::static_pointer_cast<ui::View>(backGroudImage_)})
        if (part) part->removeFromSuperview();
    View::removeFromSuperview();
}
