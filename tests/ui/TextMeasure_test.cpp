/*
 * Checks that labels, buttons, a toast, an activity HUD, a choice dialog and an alert size their
 * text through the globally installed TextMeasurer. GridMeasurer's 7 points per byte and 20 points
 * per line give sizes that can only come from it. The fixture installs GridMeasurer and removes it
 * again in TearDown. The last test checks the built-in estimate that measureText uses when no
 * measurer is installed.
 */
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/UiTest.h"

#include <cmath>

namespace {

// Sets every byte 7 points wide and every line 20 points high, breaking
// lines at `maxWidth` where the style wraps: sizes no estimate would give.
class GridMeasurer : public ui::TextMeasurer {
  public:
    // "twelve bytes" is 12 bytes, so 84 wide; with maxWidth 30 and unlimited lines, ceil(84/30) =
    // 3 lines gives {30, 60}; capped at 2 lines it gives {30, 40}; with numberOfLines 1 it stays
    // {84, 20}.
    ui::Size measure(const std::string& text, const ui::TextStyle& style, double maxWidth) const override {
        // Counts bytes, not characters: a 3-byte UTF-8 character is 21 points wide.
        double width = 7.0 * text.size();
        double lines = 1;
        // A maxWidth of zero or less means no limit, and a one-line style never wraps.
        if (maxWidth > 0 && style.numberOfLines != 1 && width > maxWidth) {
            lines = std::ceil(width / maxWidth);
            if (style.numberOfLines > 0) lines = std::min(lines, double(style.numberOfLines));
            width = maxWidth;
        }
        return {width, 20 * lines};
    }
};

// Searches depth-first, self before subviews, and returns the first Label whose text matches
// exactly, or nullptr.
std::shared_ptr<ui::Label> findLabel(const std::shared_ptr<ui::View>& view, const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && label->text() == text) return label;
    for (const auto& sub : view->subviews())
        if (auto found = findLabel(sub, text)) return found;
    return nullptr;
}

class TextMeasureTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::TextMeasurer::install(std::make_shared<GridMeasurer>());
    }
    void TearDown() override { ui::TextMeasurer::install(nullptr); }
};

TEST_F(TextMeasureTest, LabelsAndButtonsSizeTextWithTheInstalledMeasurer) {
    ui::Label label;
    label.setText("twelve bytes");
    EXPECT_EQ(label.sizeThatFits({30, 0}), (ui::Size{84, 20})); // one line keeps its natural width
    label.setNumberOfLines(0);
    EXPECT_EQ(label.sizeThatFits({30, 0}), (ui::Size{30, 60}));
    label.setNumberOfLines(2);
    EXPECT_EQ(label.sizeThatFits({30, 0}), (ui::Size{30, 40}));

    auto button = ui::Button::withType(ui::ButtonType::System, {0, 0, 135, 44});
    button->setTitle(std::string("Go"));
    // "Go" is 14 × 20, centred in 135 × 44: x = (135 − 14)/2 = 60.5, y = (44 − 20)/2 = 12.
    EXPECT_EQ(button->titleLabel()->frame(), (ui::Rect{60.5, 12, 14, 20}));
    EXPECT_EQ(button->sizeThatFits({}), (ui::Size{14, 20}));
    button->setTitle(std::string("a title far too long for it")); // cut to the button
    // 27 bytes × 7 = 189, more than 135, so the title is clamped to the button's width at x 0 and
    // stays one line high.
    EXPECT_EQ(button->titleLabel()->frame(), (ui::Rect{0, 12, 135, 20}));
}

TEST_F(TextMeasureTest, ComponentsSizeTheirTextsWithTheInstalledMeasurer) {
    auto toast = ui::ToastView::showToast("toast text");
    ASSERT_TRUE(toast);
    // "toast text" is 10 bytes, so 70 wide.
    EXPECT_EQ(toast->textLabel()->frame().size, (ui::Size{70, 20}));

    auto hud = ui::ActivityHud::showActivity(window, "hud");
    auto hudLabel = findLabel(hud, "hud");
    ASSERT_TRUE(hudLabel);
    // 3 bytes, so 21 wide.
    EXPECT_EQ(hudLabel->frame().size, (ui::Size{21, 20}));

    std::string subtitle(100, 's'); // 700 points: several lines in the dialog
    auto dialog = ui::ChoiceDialog::showChoiceDialog("title", subtitle, false, "no", "yes", nullptr, false);
    auto sub = findLabel(dialog, subtitle);
    ASSERT_TRUE(sub);
    // The expected height is built from the label's own width, so the check holds whatever width
    // the dialog gives: lines = ceil(700 / width).
    EXPECT_EQ(sub->frame().height(), 20 * std::ceil(700 / sub->frame().width()));

    std::string message(60, 'm');
    auto alert = ui::AlertView::make("title", message, {}, "OK", {});
    alert->show();
    auto body = findLabel(alert, message);
    ASSERT_TRUE(body);
    // 60 bytes × 7 = 420 points to wrap.
    EXPECT_EQ(body->frame().height(), 20 * std::ceil(420 / body->frame().width()));
}

TEST(TextMeasureEstimate, StandsInWhenNoMeasurerIsInstalled) {
    // Not in the fixture, so it removes any installed measurer itself.
    ui::TextMeasurer::install(nullptr);
    ui::TextStyle style;
    style.font = ui::Font::system(10);
    // East Asian glyphs about one em, others about half; 1.2 em a line.
    EXPECT_EQ(ui::measureText("确定", style), (ui::Size{20, 12}));
    EXPECT_EQ(ui::measureText("OK", style), (ui::Size{11, 12}));
    // A newline starts a second line of 12 points; the width is the widest line's.
    EXPECT_EQ(ui::measureText("OK\nOK", style), (ui::Size{11, 24}));
    style.numberOfLines = 0;
    // Five one-em glyphs, 50 points, at most 30 wide: three fit a line, so two lines, 24 high.
    EXPECT_EQ(ui::measureText("确定确定确", style, 30), (ui::Size{30, 24}));
    // A last line of one character alone is balanced away, in as many lines;
    // a text cut short is not balanced.
    EXPECT_EQ(ui::measureText("确定确定确定", style, 25), (ui::Size{20, 36}));
    // "确定" fills the first line at 20; the eight glyphs after the newline wrap two to a line in 25
    // points, so 1 + 4 = 5 lines, 60 high.
    EXPECT_EQ(ui::measureText("确定\n确定确定确定确定", style, 25), (ui::Size{20, 60}));
    style.numberOfLines = 2;
    // Cut at two lines, the width reported is the full 25 points, not the 20 that balancing would
    // give.
    EXPECT_EQ(ui::measureText("确定确定确定", style, 25), (ui::Size{25, 24}));
}

} // namespace
