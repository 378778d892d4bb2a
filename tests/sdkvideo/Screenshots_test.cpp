#include "platform/render/Renderer.h"
#include "tests/sdkvideo/VideoFixture.h"
#include "tests/support/DemoScreen.h"
#include "tests/support/ScreenshotFolder.h"

// Pictures a person looks at: the floating button over a screen, in its
// cooldown, and the stand-in video.
TEST_F(VideoFixture, ScreenshotsOfTheButtonAndTheStandInVideo) {
    auto screen = std::make_shared<DemoScreen>();
    window->setRootViewController(screen);
    startNetworks(1, 0);
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    module()->changeAdTouchPosition({0.1, 0.9});
    auto folder = testsupport::screenshotFolder(home.path());
    EXPECT_TRUE(render::Renderer::screenshotToPng(folder / "video_button.png"));

    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    advance(2.0);
    ASSERT_TRUE(networkA()->shownVideo());
    EXPECT_TRUE(render::Renderer::screenshotToPng(folder / "video_standin.png"));

    advance(3.0);
    advance(40.0);
    // 45 simulated seconds after the tap the button is back, and its caption reads 00:15.
    ASSERT_TRUE(module()->adTouch());
    EXPECT_EQ(caption(), "00:15");
    EXPECT_TRUE(render::Renderer::screenshotToPng(folder / "video_button_cooldown.png"));
}
