/*
 * Checks the two-button choice dialog shown in the key window. It fades in over kAnimationSeconds
 * on the test clock, reports each button tap by index, and ignores taps once hiding has begun.
 * Hiding runs its completion after the fade-out, or at once when not animated, and then detaches
 * the dialog. A two-line subtitle is laid out balanced and centred.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "tests/support/UiTest.h"

using ui::ChoiceDialog;

namespace {

class ChoiceDialogTest : public testsupport::UiTest {
  protected:
    // Indexes received by the tap callback, in order, so tests can check that each tap reported
    // exactly once.
    std::vector<int> pressed;
};

TEST_F(ChoiceDialogTest, ButtonTapsReportTheirIndexAndHidingEndsWithTheCompletion) {
    std::shared_ptr<ChoiceDialog> dialog;
    bool hidden = false;
    dialog =
        ChoiceDialog::showChoiceDialog("给个好评", "送100积分", false, "残忍拒绝", "去评价", [&](int index) {
            pressed.push_back(index);
            // The callback starts hiding from inside itself, so one tap both reports and begins
            // the fade-out; `dialog` is assigned before any tap can happen, so the capture is set
            // by then.
            dialog->hideChoiceDialog(true, [&] { hidden = true; });
        });
    EXPECT_EQ(dialog->superview(), window);
    EXPECT_EQ(dialog->button(0)->currentTitle(), "残忍拒绝");
    EXPECT_EQ(dialog->button(1)->currentTitle(), "去评价");
    EXPECT_LT(dialog->presentationAlpha(), 0.01); // fades in
    core::RunLoop::main().advance(ChoiceDialog::kAnimationSeconds);
    EXPECT_NEAR(dialog->presentationAlpha(), 1, 1e-9);

    driver.tap(dialog->button(1));
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_FALSE(hidden);
    EXPECT_FALSE(dialog->isShowing());
    driver.tap(dialog->button(0)); // ignored while hiding
    EXPECT_EQ(pressed, std::vector<int>{1});

    // A hundredth of a second past the animation length, so the fade-out has ended and its
    // completion has run.
    core::RunLoop::main().advance(ChoiceDialog::kAnimationSeconds + 0.01);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(dialog->superview());
}

TEST_F(ChoiceDialogTest, LeftButtonIsIndexZeroAndHidingWithoutAnimationIsImmediate) {
    auto dialog = ChoiceDialog::showChoiceDialog(
        "t", "s", true, "no", "yes", [&](int i) { pressed.push_back(i); }, false);
    EXPECT_LT(dialog->button(0)->frame().x(), dialog->button(1)->frame().x());
    // Converting the box to nullptr gives window coordinates, so the whole box must lie on screen.
    EXPECT_TRUE(
        window->bounds().containsRect(dialog->box()->convertRectTo(dialog->box()->bounds(), nullptr)));
    driver.tap(dialog->button(0));
    EXPECT_EQ(pressed, std::vector<int>{0});
    bool done = false;
    dialog->hideChoiceDialog(false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(dialog->superview());
}

// A subtitle of two lines is drawn in balanced lines, so that no character
// is left alone on the second (18 characters of 14 points in a 238-point
// box): here the first line ends at its comma, and the label is as tall as
// two lines.
TEST_F(ChoiceDialogTest, ASubtitleOfTwoLinesIsBalanced) {
    const std::string subtitle = "去给我们一个五星好评吧，好评立送积分！";
    auto dialog = ChoiceDialog::showChoiceDialog("喜欢吗？", subtitle, false, "no", "yes", {}, false);
    std::shared_ptr<ui::Label> label;
    for (const auto& v : dialog->box()->subviews())
        if (auto l = std::dynamic_pointer_cast<ui::Label>(v); l && l->text() == subtitle) label = l;
    ASSERT_TRUE(label);
    const ui::Rect frame = label->frame();
    const ui::TextStyle style = label->textStyle(frame.width());
    EXPECT_EQ(render::TextLayout::lines(subtitle, style, frame.width()),
              (std::vector<std::string>{"去给我们一个五星好评吧，", "好评立送积分！"}));
    // The frame is exactly as tall as the text measured at the label's width, so both lines fit
    // with no spare space.
    EXPECT_EQ(frame.height(), ui::measureText(subtitle, style, frame.width()).height);
    EXPECT_NEAR(frame.midX(), dialog->box()->bounds().width() / 2, 0.5);
}

} // namespace
