#include "platform/services/FeedbackScreen.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace services {

namespace {

FeedbackScreen::PostDidFinishHook& installedHook() {
    static FeedbackScreen::PostDidFinishHook hook;
    return hook;
}

} // namespace

void FeedbackScreen::setPostDidFinishHook(PostDidFinishHook hook) {
    installedHook() = std::move(hook);
}

FeedbackScreen::FeedbackScreen() {
    setTitle("意见反馈");
}

std::shared_ptr<FeedbackScreen> FeedbackScreen::make() {
    return std::make_shared<FeedbackScreen>();
}

void FeedbackScreen::loadView() {
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::make(bounds);
    textField_ = ui::View::make<ui::Label>({10, 74, bounds.width() - 20, 160});
    textField_->setText(text_);
    root->addSubview(textField_);
    sendButton_ = ui::Button::withType(ui::ButtonType::RoundedRect, {10, 244, bounds.width() - 20, 44});
    sendButton_->setTitle(std::string("发送"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    sendButton_->addTarget(
        std::weak_ptr<const void>(weak.lock()), "sendFeedback",
        [weak] {
            if (auto self = std::static_pointer_cast<FeedbackScreen>(weak.lock())) self->sendFeedback();
        },
        ui::ControlEvent::TouchUpInside);
    root->addSubview(sendButton_);
    setView(root);
}

void FeedbackScreen::setText(const std::string& text) {
    text_ = text;
    if (textField_) textField_->setText(text_);
}

void FeedbackScreen::sendFeedback() {
    if (text_.empty() || posting_) return;
    posting_ = true;
    auto error = FeedbackService::shared().post(appKey_, text_);
    // The answer arrives later, on the main run loop; a closed screen hears nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    core::RunLoop::main().post([weak, error] {
        if (auto self = std::static_pointer_cast<FeedbackScreen>(weak.lock())) {
            self->posting_ = false;
            self->feedbackPostDidFinish(error);
        }
    });
}

void FeedbackScreen::feedbackPostDidFinish(const std::optional<FeedbackError>& error) {
    // A copy, so a hook that replaces itself runs to its end.
    if (auto hook = installedHook()) hook(*this, error);
    refreshTextField(error);
}

void FeedbackScreen::refreshTextField(const std::optional<FeedbackError>& error) {
    if (!error) setText("");
}

} // namespace services
