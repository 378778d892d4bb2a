/*
 * Drives the recorder screen through its idle, custom-preset, recording and share-menu states,
 * then long toasts and an alert over it. At each step it asserts that no text is cut and writes a
 * screenshot for a person to inspect.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/AlertView.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/TextFit.h"

namespace {

// The recorder screen's own texts in each of its states, and long Chinese
// and Latin toasts and alerts over it, are drawn whole. The screenshots are
// for a person to look at.
class ScreenTextsTest : public ScreenTest {
  protected:
    // cutTexts lists the window's texts that are drawn cut, so any entry fails the step; the name
    // tags both the failure and the PNG written to the screenshot folder.
    void expectWholeAndShoot(const std::string& name) {
        EXPECT_EQ(testsupport::cutTexts(window), std::vector<std::string>{}) << name;
        EXPECT_TRUE(render::Renderer::screenshotToPng(testsupport::screenshotFolder(home.path()) / name));
    }
};

TEST_F(ScreenTextsTest, RecorderScreenInEachStateAndUnderLongMessages) {
    advance(1);
    expectWholeAndShoot("recorder-idle.png");
    select(14);
    expectWholeAndShoot("recorder-custom.png");

    driver.touchDown(screen->startRecordButton);
    advance(0.05);
    expectWholeAndShoot("recorder-recording.png");
    // Held about 2 s so the press is kept rather than dropped as too short.
    advance(2);
    driver.touchUp();
    waitForRecorder();
    settle();

    ASSERT_TRUE(driver.tap(screen->sendButton));
    advance(0.5);
    expectWholeAndShoot("recorder-share-menu.png");

    ui::ToastView::showToast("上传失败：网络连接超时，请检查您的网络设置后再试一次", ui::ToastGravity::Center,
                             3000);
    advance(0.3);
    expectWholeAndShoot("recorder-toast-chinese.png");
    // Lets the first toast run its time before the next is shown, so each picture has one toast.
    advance(3);
    ui::ToastView::showToast("The upload failed: the network timed out. Check your connection and try again.",
                             ui::ToastGravity::Bottom, 3000);
    advance(0.3);
    expectWholeAndShoot("recorder-toast-latin.png");
    advance(3);

    auto alert = ui::AlertView::make("Voice packs", "Watch a short video to unlock one more voice pack?", {},
                                     "Not now", {"Watch the video"});
    alert->show();
    expectWholeAndShoot("recorder-alert-latin.png");
    // Dismissed without animation so the alert does not outlive the test.
    alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace
