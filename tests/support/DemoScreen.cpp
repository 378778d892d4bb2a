/*
 * Builds the demo screen's view tree in code. A full-screen root holds a background colour and
 * image, a centred picture, a shadowed hint label, a slider, and two buttons. Each piece of art is
 * looked up by name and has a fallback or is left out when missing, so the screen builds without
 * its resources. A welcome toast is posted once the view appears.
 */
#include "tests/support/DemoScreen.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GifImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/components/ToastView.h"

namespace {

// Every label made here centres its text within the given frame.
std::shared_ptr<ui::Label> label(const std::string& text, const ui::Rect& frame, const ui::Font& font,
                                 ui::Color color) {
    auto l = ui::View::make<ui::Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    l->setTextAlignment(ui::TextAlignment::Center);
    return l;
}

} // namespace

void DemoScreen::loadView() {
    ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::View::make(screen);
    root->setBackgroundColor(ui::Color::rgb255(250, 236, 210));
    // The background image is added first, so every later subview lies in front of it.
    if (auto bg = ui::Image::imageNamed("bg_1136")) root->addSubview(std::make_shared<ui::ImageView>(bg));

    // The background art carries the app's title; the stage sits on its panel.
    auto face = ui::View::make<ui::ImageView>({(screen.width() - 180) / 2, 245, 180, 170});
    face->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Shows the first frame of the named animation; a missing animation or one with no frames
    // falls back to a still image.
    if (auto gif = ui::Image::gifFrames("默认"); gif && gif->frameCount() > 0)
        face->setImage(gif->frameAt(0));
    else
        face->setImage(ui::Image::imageNamed("index_expression_1"));
    root->addSubview(face);

    auto hint = label("按住录音，松开变声", {20, 418, screen.width() - 40, 22}, ui::Font::system(16),
                      ui::Color::white());
    hint->setShadowColor(ui::Color::black().withAlpha(0.3));
    hint->setShadowOffset({0, 1});
    root->addSubview(hint);

    auto slider = ui::View::make<ui::Slider>({40, 442, screen.width() - 80, 30});
    slider->setValue(0.6);
    root->addSubview(slider);

    auto record = ui::Button::withType(ui::ButtonType::Custom, {30, 478, 130, 56});
    record->setOutletName("startRecordButton");
    // With no art found, the record button gets a title instead, so it still draws something a
    // finger can aim at.
    if (auto art = ui::Image::imageNamed("home_btn_record"))
        record->setBackgroundImage(art);
    else
        record->setTitle("开始变声");
    root->addSubview(record);

    auto listen = ui::Button::withType(ui::ButtonType::RoundedRect, {190, 488, 100, 36});
    listen->setTitle("试听");
    listen->setOutletName("listenButton");
    // The tag lets tests find this button without walking for its title.
    listen->setTag(kListenTag);
    // Nothing is recorded on this screen, so listening answers as the recorder does without a recording.
    listen->addTarget(
        weak_from_this(),
        "listenAction:", [] { ui::ToastView::showToast("请先录音...", ui::ToastGravity::Center, 2000); },
        ui::ControlEvent::TouchUpInside);
    root->addSubview(listen);
    // The root becomes the controller's view only after all subviews are in place.
    setView(root);
}

void DemoScreen::viewDidAppear(bool /*animated*/) {
    // Once the window is key and on screen.
    core::RunLoop::main().post(
        [] { ui::ToastView::showToast("欢迎使用变声器", ui::ToastGravity::Center, 2000); });
}
