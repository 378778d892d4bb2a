#pragma once

#include "platform/services/FeedbackService.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace services {

// The feedback service's own screen: the text the user writes and a send
// button. A post finishes on the main run loop, after which the screen calls
// the app's hook (when one is installed) and then refreshes its text field:
// emptied after a successful post, kept after a failed one.
class FeedbackScreen : public ui::ViewController {
  public:
    // The app's hook, called when a post has finished (process-wide, for
    // every feedback screen).
    using PostDidFinishHook = std::function<void(FeedbackScreen&, const std::optional<FeedbackError>&)>;
    static void setPostDidFinishHook(PostDidFinishHook hook);

    FeedbackScreen();
    static std::shared_ptr<FeedbackScreen> make();

    void setAppKey(std::string key) { appKey_ = std::move(key); }
    const std::string& appKey() const { return appKey_; }

    // The text field's content.
    const std::string& text() const { return text_; }
    void setText(const std::string& text);

    // The send button's action: posts the text (nothing when it is empty or
    // a post is still running).
    void sendFeedback();
    bool isPosting() const { return posting_; }

    // A post has finished, with its error or none.
    void feedbackPostDidFinish(const std::optional<FeedbackError>& error);
    // The screen's own reaction to a finished post.
    void refreshTextField(const std::optional<FeedbackError>& error);

    std::shared_ptr<ui::Label> textField() const { return textField_; }
    std::shared_ptr<ui::Button> sendButton() const { return sendButton_; }

    void loadView() override;

  private:
    std::string appKey_;
    std::string text_;
    bool posting_ = false;
    std::shared_ptr<ui::Label> textField_;
    std::shared_ptr<ui::Button> sendButton_;
};

} // namespace services
