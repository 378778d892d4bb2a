#pragma once

#include "platform/ui/View.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class Button;
class Label;

// A modal question over the key window: a title, a subtitle and two
// buttons side by side (index 0 at the left). A tap on a button calls the
// handler with its index; the caller hides the dialog.
class ChoiceDialog : public View {
  public:
    using Handler = std::function<void(int index)>;
    static constexpr double kAnimationSeconds = 0.25;

    // `blurredBackground` darkens the window more heavily behind the box.
    static std::shared_ptr<ChoiceDialog> showChoiceDialog(const std::string& title,
                                                          const std::string& subtitle, bool blurredBackground,
                                                          const std::string& button0,
                                                          const std::string& button1, Handler handler,
                                                          bool animated = true);
    // Fades out, removes itself, then calls `completion`. Taps are ignored from here on.
    void hideChoiceDialog(bool animated = true, std::function<void()> completion = nullptr);

    std::string className() const override { return "ChoiceDialog"; }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    bool isShowing() const { return superview() != nullptr && !hiding_; }
    // Index 0 or 1; null otherwise.
    std::shared_ptr<Button> button(int index) const;
    std::shared_ptr<View> box() const { return box_; }

  private:
    void build(bool blurredBackground, const std::string& button0, const std::string& button1);
    void pressed(int index);

    std::string title_, subtitle_;
    Handler handler_;
    bool hiding_ = false;
    std::shared_ptr<View> box_;
    std::array<std::shared_ptr<Button>, 2> buttons_;
};

} // namespace ui
