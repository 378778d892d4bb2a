/*
 * Builds the "more games" dialog card whenever the view is given a superview: a frame picture with
 * OK and close buttons, a title, a two-font message and a caption on the OK button. The parts are
 * laid out in the pictures' natural units and then drawn at half size. The OK button opens the
 * configured account link when it is a web URL, and both buttons then ask the tools class to
 * remove the card. takeApart runs before each build and on removal, so repeated moves do not stack
 * cards.
 */
#include "TolvekSDK/TolvekSDKMoreGameView.h"
#include "TolvekSDK/com_corvantis_veltrumTools.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include <cstring>

namespace {

const char* const kFolder = "TolvekSDKTools/MoreGames";
const char* const kFont = "Helvetica";

ui::Size naturalSize(const std::shared_ptr<ui::Image>& image) {
    // A missing picture sizes its view or button to zero.
    return image ? image->size() : ui::Size{0, 0};
}

std::shared_ptr<ui::Label> makeLabel(ui::Size size, ui::Color color, double fontSize, const char* text) {
    auto label = std::make_shared<ui::Label>();
    label->setBounds({0, 0, size.width, size.height});
    label->setTextColor(color);
    label->setFont(ui::Font::named(kFont, fontSize));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

std::shared_ptr<ui::Image> TolvekSDKMoreGameView::getImageFilePathByName(const std::string& name) {
    auto bundle = core::Bundle::mainBundle().subBundle("TolvekSDKResource.bundle");
    if (!bundle) return nullptr;
    auto path = bundle->pathForResource(std::string(kFolder) + "/" + name, "png");
    return path ? ui::Image::imageWithContentsOfFile(*path) : nullptr;
}

std::string TolvekSDKMoreGameView::accountUrl() {
    return core::Settings::getString("moreGames.accountUrl").value_or("");
}

void TolvekSDKMoreGameView::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    View::willMoveToSuperview(newSuperview);
    if (newSuperview) build(newSuperview);
}

void TolvekSDKMoreGameView::build(const std::shared_ptr<ui::View>& superview) {
    // A view moved again gets a fresh card instead of a second one on top.
    takeApart();
    setCenter(superview->center());

    auto frame = std::make_shared<ui::ImageView>(getImageFilePathByName("box_frame"));
    frame->setCenter(center());
    addSubview(frame);
    bkgFrame_ = frame;
    double fw = frame->bounds().width(), fh = frame->bounds().height();

    btnOK_ = makeButton("box_btn_ok", "okbtnclick", &TolvekSDKMoreGameView::okbtnclick);
    frame->addSubview(btnOK_);
    // The OK button sits at four fifths of the frame's height: a frame 400 high puts it at 320.
    btnOK_->setCenter({fw / 2, fh / 5 * 4});

    btnClose_ = makeButton("box_btn_close", "closeBtnClick", &TolvekSDKMoreGameView::closeBtnClick);
    frame->addSubview(btnClose_);
    ui::Size close = btnClose_->bounds().size;
    // The close button sits 5 units in from the frame's top-right corner.
    btnClose_->setCenter({fw - close.width / 2 - 5, close.height / 2 + 5});

    addTexts(fw, fh);

    // Scaling last keeps the layout above in the pictures' own units, drawn at half size.
    frame->setTransform(ui::AffineTransform::scale(0.5, 0.5));
    // Image views take no touches by default; the buttons inside need them.
    frame->setUserInteractionEnabled(true);
}

std::shared_ptr<ui::Button> TolvekSDKMoreGameView::makeButton(const std::string& image,
                                                              const std::string& action,
                                                              void (TolvekSDKMoreGameView::*handler)()) {
    auto picture = getImageFilePathByName(image);
    ui::Size size = naturalSize(picture);
    auto button = ui::Button::withType(ui::ButtonType::Custom, {0, 0, size.width, size.height});
    button->setImage(picture, ui::ControlState::Normal);
    button->setAdjustsImageWhenHighlighted(false);
    // The target holds a weak pointer and calls the given member function, so a button never keeps
    // the card alive; each button fires on touch-down.
    std::weak_ptr<ui::View> weak = weak_from_this();
    button->addTarget(
        weak, action,
        [weak, handler] {
            if (auto self = std::static_pointer_cast<TolvekSDKMoreGameView>(weak.lock()))
                ((*self).*handler)();
        },
        ui::ControlEvent::TouchDown);
    return button;
}

void TolvekSDKMoreGameView::addTexts(double fw, double fh) {
    auto title = makeLabel({300, 48}, ui::Color::rgb255(252, 125, 52), 48, kTitle);
    bkgFrame_->addSubview(title);
    title->setCenter({fw / 2, 64});

    auto message = std::make_shared<ui::Label>();
    message->setBounds({0, 0, 380, 108});
    std::string prefix = kMessagePrefix, brand = kBrand;
    // The colour run spans the whole text, and the two font runs split it where the prefix ends: a
    // 10-byte prefix and a 5-byte brand give runs 0–15, 0–10 and 10–15, measured in std::string
    // sizes.
    ui::TextAttributeRun whole{0, prefix.size() + brand.size(), ui::Color::rgb255(104, 140, 165),
                               std::nullopt};
    ui::TextAttributeRun prefixFont{0, prefix.size(), std::nullopt, ui::Font::named(kFont, 36)};
    ui::TextAttributeRun brandFont{prefix.size(), brand.size(), std::nullopt, ui::Font::named(kFont, 40)};
    message->setAttributedText(prefix + brand, {whole, prefixFont, brandFont});
    message->setTextAlignment(ui::TextAlignment::Left);
    message->setNumberOfLines(0);
    bkgFrame_->addSubview(message);
    message->setCenter({fw / 2, fh / 2});

    auto caption = makeLabel({152, 38}, ui::Color::rgb255(249, 237, 237), 38, kCaption);
    btnOK_->addSubview(caption);
    ui::Rect ok = btnOK_->bounds();
    // The caption is centred in the OK button's own bounds.
    caption->setCenter({ok.midX(), ok.midY()});
}

void TolvekSDKMoreGameView::okbtnclick() {
    // The card closes whether or not the link could be opened.
    std::string url = accountUrl();
    if (com_corvantis_veltrumTools::isWebURL(url)) ui::Application::shared().openURL(url);
    com_corvantis_veltrumTools::removeMoreGameView();
}

void TolvekSDKMoreGameView::closeBtnClick() {
    com_corvantis_veltrumTools::removeMoreGameView();
}

void TolvekSDKMoreGameView::takeApart() {
    // Labels inside the buttons come off first; each list of subviews is copied before its loop
    // because removal changes it.
    for (const auto& button : {btnOK_, btnClose_}) {
        if (!button) continue;
        auto parts = button->subviews();
        for (const auto& part : parts)
            part->removeFromSuperview();
    }
    if (btnClose_) btnClose_->removeFromSuperview();
    if (bkgFrame_) {
        auto parts = bkgFrame_->subviews();
        for (const auto& part : parts)
            part->removeFromSuperview();
        // Removing the frame's subviews also detaches the OK button, title and message; the close
        // button was already taken off.
        bkgFrame_->removeFromSuperview();
    }
}

void TolvekSDKMoreGameView::removeFromSuperview() {
    takeApart();
    View::removeFromSuperview();
}
