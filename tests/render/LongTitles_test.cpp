/*
 * Shows each shared alert, toast, activity and choice component filled with long Chinese and long
 * Latin texts from one table. After half a second of animation, each is checked for text that is
 * not drawn whole and saved as a PNG named after the component and the script. Each test loops
 * over both table rows. Every component is taken down before the next one is shown, so no
 * screenshot holds two of them.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/TempHome.h"
#include "tests/support/TextFit.h"
#include "tests/support/UiTest.h"

#include <string>
#include <vector>

namespace {

// Long titles in Chinese and in Latin letters on the shared components: every
// text is drawn whole. The screenshots are for a person to look at.
class LongTitlesTest : public testsupport::UiTest {
  protected:
    // Advancing first lets the showing animations end, so the check and the picture see the final
    // layout. An empty vector from cutTexts is the pass, and the streamed name tells which
    // screenshot failed.
    void expectWholeAndShoot(const std::string& name) {
        advance(0.5); // animations in
        EXPECT_EQ(testsupport::cutTexts(window), std::vector<std::string>{}) << name;
        EXPECT_TRUE(render::Renderer::screenshotToPng(testsupport::screenshotFolder(home.path()) / name));
    }
    testsupport::TempHome home;
};

struct Titles {
    const char* name;
    std::string title, message, cancel, other;
};

const Titles kTitles[] = {
    {"chinese", "温馨提示：您的录音还没有保存，现在离开会丢失这段录音",
     "确定要放弃刚才录制的这段变声录音并返回首页吗？", "继续录音", "放弃录音并返回首页"},
    {"latin", "Your recording has not been saved yet",
     "Leaving now throws away the voice you have just recorded and changed.", "Keep recording",
     "Discard and go back home"},
};

TEST_F(LongTitlesTest, AlertsWithTwoAndThreeButtons) {
    for (const auto& t : kTitles) {
        SCOPED_TRACE(t.name);
        auto two = ui::AlertView::make(t.title, t.message, {}, t.cancel, {t.other});
        two->show();
        expectWholeAndShoot(std::string("alert-two-") + t.name + ".png");
        // The two-button alert is dismissed before the three-button one is made, so its screenshot
        // holds one alert only.
        two->dismissWithClickedButtonIndex(0, false);

        auto three = ui::AlertView::make(t.title, t.message, {}, t.cancel, {t.other, t.other + "!"});
        three->show();
        expectWholeAndShoot(std::string("alert-three-") + t.name + ".png");
        three->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(LongTitlesTest, ToastsAndActivityIndicator) {
    for (const auto& t : kTitles) {
        SCOPED_TRACE(t.name);
        // Title and message are joined by a Chinese comma into one text longer than either, for
        // both scripts.
        ui::ToastView::showToast(t.title + "，" + t.message, ui::ToastGravity::Center, 3000);
        expectWholeAndShoot(std::string("toast-") + t.name + ".png");
        // Moving the clock on by 3 after a toast shown with 3000 as its duration lets it run out
        // before the activity screenshot.
        advance(3);

        ui::ActivityHud::showActivity(window, t.other);
        expectWholeAndShoot(std::string("activity-") + t.name + ".png");
        ui::ActivityHud::removeActivity(window);
    }
}

TEST_F(LongTitlesTest, ChoiceDialog) {
    for (const auto& t : kTitles) {
        SCOPED_TRACE(t.name);
        auto dialog =
            ui::ChoiceDialog::showChoiceDialog(t.title, t.message, true, t.cancel, t.other, nullptr);
        expectWholeAndShoot(std::string("choice-") + t.name + ".png");
        dialog->hideChoiceDialog(false);
    }
}

} // namespace
