#include "platform/services/FeedbackScreen.h"

#include "platform/core/Utf8.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/components/ToastView.h"

#include <algorithm>
#include <iterator>

namespace services {

namespace {

FeedbackScreen::PostDidFinishHook& installedHook() {
    static FeedbackScreen::PostDidFinishHook hook;
    return hook;
}

// White space in the Unicode sense, and the format characters that draw
// nothing (zero-width space and joiners, word joiner, byte order mark).
constexpr char32_t kDrawsNothing[] = {0x0085, 0x00A0, 0x1680, 0x180E, 0x2028, 0x2029,
                                      0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};

bool drawsNothing(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x2000 && c <= 0x200D)) return true;
    return std::find(std::begin(kDrawsNothing), std::end(kDrawsNothing), c) != std::end(kDrawsNothing);
}

// A text the reader would see as empty. Bytes that are no UTF-8 count as text.
bool isBlank(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t n = core::Utf8::characterAt(text, i, c);
        if (n == 0 || !drawsNothing(c)) return false;
        i += n;
    }
    return true;
}

} // namespace

void FeedbackScreen::setPostDidFinishHook(PostDidFinishHook hook) {
    installedHook() = std::move(hook);
}

FeedbackScreen::FeedbackScreen() : ui::ViewController("FeedbackScreen") {
    setTitle("意见反馈");
    outlet("textView", &textView);
    outlet("sendButton", &sendButton);
    outlet("backButton", &backButton);
    action("sendFeedback:", [this] { sendFeedback(); });
    action("goBackAction:", [this] { goBackAction(); });
}

std::shared_ptr<FeedbackScreen> FeedbackScreen::make() {
    return std::make_shared<FeedbackScreen>();
}

void FeedbackScreen::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (textView) textView->setText(pendingText_);
}

// The keyboard goes to the text as soon as the screen shows, so the user can
// write at once.
void FeedbackScreen::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (textView) textView->becomeFirstResponder();
}

void FeedbackScreen::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (textView) textView->resignFirstResponder();
}

void FeedbackScreen::viewDidUnload() {
    if (textView) pendingText_ = textView->text();
    textView = nullptr;
    sendButton = nullptr;
    backButton = nullptr;
}

std::string FeedbackScreen::text() const {
    return textView ? textView->text() : pendingText_;
}

void FeedbackScreen::setText(const std::string& text) {
    pendingText_ = text;
    if (textView) textView->setText(text);
}

void FeedbackScreen::sendFeedback() {
    if (posting_) return;
    std::string message = text();
    if (isBlank(message)) {
        ui::ToastView::showToast(kEmptyTextToast, ui::ToastGravity::Center);
        return;
    }
    posting_ = true;
    if (sendButton) sendButton->setEnabled(false);
    // The screen waits for its answer even when the user has left it: a
    // post that went through still earns what the hook gives for it.
    auto self = std::static_pointer_cast<FeedbackScreen>(shared_from_this());
    FeedbackService::shared().post(appKey_, message, [self](const std::optional<FeedbackError>& error) {
        self->posting_ = false;
        if (self->sendButton) self->sendButton->setEnabled(true);
        self->feedbackPostDidFinish(error);
    });
}

void FeedbackScreen::goBackAction() {
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
    else if (presentingViewController())
        dismissViewControllerAnimated(true);
}

void FeedbackScreen::feedbackPostDidFinish(const std::optional<FeedbackError>& error) {
    // A copy, so a hook that replaces itself runs to its end.
    if (auto hook = installedHook()) hook(*this, error);
    refreshTextField(error);
}

void FeedbackScreen::refreshTextField(const std::optional<FeedbackError>& error) {
    if (error) return;
    setText("");
    // Thanks, unless the app already answers the post with an alert of its own.
    if (ui::AlertView::visibleAlerts().empty())
        ui::ToastView::showToast(kSentToast, ui::ToastGravity::Center);
}

} // namespace services
