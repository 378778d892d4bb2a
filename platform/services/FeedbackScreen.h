#pragma once

#include "platform/services/FeedbackService.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class TextView;
} // namespace ui

namespace services {

// The feedback service's own screen, made from its layout "FeedbackScreen":
// a title bar with a back button and "发送", and a text view the user writes
// in, which takes the keyboard when the screen shows. "发送" posts the text
// through the shared client; an empty text is not posted but named in a
// toast. A post finishes on the main run loop, after which the screen calls
// the app's hook (when one is installed) and then refreshes its text field:
// emptied after a successful post (with thanks, unless the hook showed an
// alert), kept after a failed one.
class FeedbackScreen : public ui::ViewController {
  public:
    // The app's hook, called when a post has finished (process-wide, for
    // every feedback screen).
    using PostDidFinishHook = std::function<void(FeedbackScreen&, const std::optional<FeedbackError>&)>;
    static void setPostDidFinishHook(PostDidFinishHook hook);

    // The toasts of an empty text and of a successful post.
    static constexpr const char* kEmptyTextToast = "请先写下您的意见或建议";
    static constexpr const char* kSentToast = "发送成功，谢谢您的反馈";

    FeedbackScreen();
    static std::shared_ptr<FeedbackScreen> make();

    void setAppKey(std::string key) { appKey_ = std::move(key); }
    const std::string& appKey() const { return appKey_; }

    // The text field's content.
    std::string text() const;
    void setText(const std::string& text);

    // The send button's action: posts the text; an empty one (or one of
    // blanks only) is named in a toast instead. Nothing while a post runs.
    void sendFeedback();
    bool isPosting() const { return posting_; }
    // The back button's action: leaves the screen, animated.
    void goBackAction();

    // A post has finished, with its error or none.
    void feedbackPostDidFinish(const std::optional<FeedbackError>& error);
    // The screen's own reaction to a finished post.
    void refreshTextField(const std::optional<FeedbackError>& error);

    // Outlets.
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Button> backButton;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

  private:
    std::string appKey_;
    std::string pendingText_; // set before the view loads
    bool posting_ = false;
};

} // namespace services
