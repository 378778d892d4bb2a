/*
 * Builds and shows a two-button modal dialog. showChoiceDialog stores the title, subtitle and
 * handler and sizes the dialog to the key window, or to the main screen when there is none. It
 * then builds the box, attaches the dialog and can animate it in. The box stacks the title, the
 * subtitle and a hairline, then two half-width buttons with a vertical divider, and its height
 * follows the measured texts. A tap reaches pressed() through a weak pointer; hideChoiceDialog
 * sets hiding_, so later taps and hide calls are ignored, and then removes the dialog.
 */
#include "platform/ui/components/ChoiceDialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Box width, inner padding and minimum button row height, in points.
constexpr double kWidth = 270, kPad = 16, kButtonHeight = 44;
const Font kTitleFont = Font::boldSystem(17);
const Font kSubtitleFont = Font::system(14);
const Color kTint = Color::rgba(0.0, 0.478, 1.0);

// Makes a centred, word-wrapping label at x = kPad and height equal to the text's measured height
// within `width`, zero for empty text.
std::shared_ptr<Label> makeLabel(const std::string& text, const Font& font, Color color, double width,
                                 double y) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setTextAlignment(TextAlignment::Center);
    TextStyle style;
    style.font = font;
    style.numberOfLines = 0;
    style.lineBreak = LineBreakMode::WordWrap;
    // The text is drawn centred in the full width; a last line that would
    // hold one character alone is balanced where text is set.
    double h = text.empty() ? 0 : measureText(text, style, width).height;
    label->setFrame({kPad, y, width, h});
    return label;
}

} // namespace

std::shared_ptr<ChoiceDialog>
ChoiceDialog::showChoiceDialog(const std::string& title, const std::string& subtitle, bool blurredBackground,
                               const std::string& button0, const std::string& button1, Handler handler,
                               bool animated) {
    auto dialog = std::make_shared<ChoiceDialog>();
    dialog->title_ = title;
    dialog->subtitle_ = subtitle;
    dialog->handler_ = std::move(handler);
    auto window = Application::shared().keyWindow();
    // With no key window the dialog is sized to the screen but not attached to any view.
    dialog->setFrame(window ? window->bounds() : Screen::main().bounds());
    dialog->build(blurredBackground, button0, button1);
    if (window) window->addSubview(dialog);
    if (animated) {
        dialog->setAlpha(0);
        // Starts transparent and enlarged by 15% so the animation settles to full opacity at
        // normal size.
        dialog->box_->setTransform(AffineTransform::scale(1.15, 1.15));
        View::animateWithDuration(kAnimationSeconds, [&] {
            dialog->setAlpha(1);
            dialog->box_->setTransform(AffineTransform::identity());
        });
    }
    return dialog;
}

void ChoiceDialog::build(bool blurredBackground, const std::string& button0, const std::string& button1) {
    setBackgroundColor(Color::black().withAlpha(blurredBackground ? 0.6 : 0.4));
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::white(0.97));
    box_->layer().cornerRadius = 12;
    box_->setClipsToBounds(true);
    // Text spans the box less padding on each side: 270 − 32 = 238.
    double textWidth = kWidth - 2 * kPad;
    auto titleLabel = makeLabel(title_, kTitleFont, Color::black(), textWidth, kPad + 4);
    // The 6-point gap under the title is dropped for an empty title, so it takes no space at all.
    double y = titleLabel->frame().maxY() + (title_.empty() ? 0 : 6);
    auto subtitleLabel = makeLabel(subtitle_, kSubtitleFont, Color::darkGray(), textWidth, y);
    // Example: a title 21 high and a subtitle 34 high give a title at 20–41, a subtitle at 47–81
    // and the hairline at y 101.
    y = subtitleLabel->frame().maxY() + kPad + 4;
    box_->addSubview(titleLabel);
    box_->addSubview(subtitleLabel);

    auto line = std::make_shared<View>(Rect{0, y, kWidth, 0.5});
    line->setBackgroundColor(Color::white(0.75));
    box_->addSubview(line);
    auto divider = std::make_shared<View>();
    divider->setBackgroundColor(Color::white(0.75));
    // Button actions hold only a weak pointer, so they never keep the dialog alive.
    std::weak_ptr<ChoiceDialog> weak = std::static_pointer_cast<ChoiceDialog>(shared_from_this());
    const std::string* titles[2] = {&button0, &button1};
    for (int i = 0; i < 2; ++i) {
        // Button i is half the box wide and starts at x = i × 135, just under the hairline.
        auto b = Button::withType(ButtonType::Custom, {i * kWidth / 2, y + 0.5, kWidth / 2, kButtonHeight});
        b->setTitle(*titles[i]);
        b->setTitleColor(kTint);
        b->setTitleColor(kTint.withAlpha(0.3), ControlState::Highlighted);
        // The right-hand button, index 1, gets the bold title font.
        b->titleLabel()->setFont(i == 1 ? Font::boldSystem(17) : Font::system(17));
        // A long title takes a second line rather than being cut.
        b->titleLabel()->setNumberOfLines(2);
        b->setContentEdgeInsets({0, 8, 0, 8});
        b->addTarget(
            {}, "choice",
            [weak, i] {
                if (auto d = weak.lock()) d->pressed(i);
            },
            ControlEvent::TouchUpInside);
        buttons_[size_t(i)] = b;
        box_->addSubview(b);
    }
    // The row grows when a title takes two lines.
    double row = kButtonHeight;
    for (const auto& b : buttons_)
        row = std::max(row, b->titleLabel()->sizeThatFits({kWidth / 2 - 16, 0}).height + 12);
    for (const auto& b : buttons_)
        b->setFrame({b->frame().x(), y + 0.5, kWidth / 2, row});
    divider->setFrame({kWidth / 2, y, 0.5, row});
    box_->addSubview(divider);
    // The box ends at the bottom of the button row and is centred in the dialog.
    double height = y + row;
    box_->setFrame({bounds().midX() - kWidth / 2, bounds().midY() - height / 2, kWidth, height});
    addSubview(box_);
}

std::shared_ptr<Button> ChoiceDialog::button(int index) const {
    // Any index other than 0 or 1 returns null.
    return index == 0 || index == 1 ? buttons_[size_t(index)] : nullptr;
}

void ChoiceDialog::pressed(int index) {
    // Taps are ignored once hiding has begun or the dialog is off screen.
    if (hiding_ || !superview()) return;
    // Keep the dialog alive through the handler, which usually hides it.
    auto self = shared_from_this();
    if (handler_) handler_(index);
}

void ChoiceDialog::hideChoiceDialog(bool animated, std::function<void()> completion) {
    if (hiding_) return;
    hiding_ = true;
    // Turns off input at once so no button responds during the fade.
    setUserInteractionEnabled(false);
    auto self = std::static_pointer_cast<ChoiceDialog>(shared_from_this());
    // finish holds a strong pointer, so the dialog lives until removal and completion even if the
    // caller drops it mid-fade.
    auto finish = [self, completion = std::move(completion)](bool) {
        self->removeFromSuperview();
        if (completion) completion();
    };
    // Without animation, removal and completion both happen before this call returns.
    if (!animated) return finish(true);
    View::animateWithDuration(
        kAnimationSeconds, [&] { setAlpha(0); }, finish);
}

} // namespace ui
