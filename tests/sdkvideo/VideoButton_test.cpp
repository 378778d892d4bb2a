#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDkCustomLabel.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/GestureRecognizer.h"
#include "tests/sdkvideo/VideoFixture.h"
#include "tests/support/RefusedPort.h"
#include <cstdlib>

using nlohmann::json;

// The button over a 320 x 480 view, drawn from a 200 x 160 image: scale 0.5.
class VideoButtonTest : public VideoFixture {
  protected:
    void SetUp() override {
        VideoFixture::SetUp();
        auto art = ui::View::make({0, 0, 200, 160});
        art->setBackgroundColor(ui::Color::rgb255(240, 120, 40));
        ASSERT_TRUE(render::Renderer::renderToPng(
            art, bundle / "TolvekSDKResource.bundle/tolvekSDKVideo/plurtex.png", 1));
        attach = ui::View::make({0, 0, 320, 480});
        window->addSubview(attach);
    }
    void show() { module()->showVideoAdBtnWithViewWithCompletionHandler(attach, completion); }
    ui::Point center() { return module()->adTouch()->center(); }
    size_t pans() {
        size_t n = 0;
        for (const auto& g : module()->adTouch()->gestureRecognizers())
            n += dynamic_cast<ui::PanGestureRecognizer*>(g.get()) != nullptr;
        return n;
    }
    size_t tapAreas() {
        size_t n = 0;
        for (const auto& v : module()->adTouch()->subviews())
            n += v->tag() == TolvekSDKVideoExtend::kButtonTag;
        return n;
    }
    // Drags the button so that its centre ends at `to` (the finger keeps its
    // place on the button), without letting go.
    void dragTo(ui::Point to) {
        ui::Point from = ui::TouchDriver::centerOf(module()->adTouch());
        ASSERT_TRUE(driver.touchDown(from));
        driver.touchMove({from.x + 12, from.y}); // the pan begins 12 points right of the centre
        driver.touchMove({to.x + 12, to.y});
    }
    void release() { driver.touchUp(); }

    std::shared_ptr<ui::View> attach;
};

TEST_F(VideoButtonTest, FirstShowScalesTheImageIntoTheTopLeftCornerWithItsCaptionBelow) {
    show();
    auto touch = module()->adTouch();
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->superview(), attach);
    EXPECT_EQ(module()->transformRatio(), 0.5);
    EXPECT_EQ(touch->bounds(), ui::Rect(0, 0, 200, 160));
    EXPECT_EQ(touch->center(), ui::Point(50, 40));
    EXPECT_EQ(touch->frame(), ui::Rect(0, 0, 100, 80));
    EXPECT_TRUE(touch->isUserInteractionEnabled());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    auto label = module()->timerLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->superview(), touch);
    EXPECT_EQ(label->frame(), ui::Rect(0, 160, 200, 20)); // 10 points high on screen
    EXPECT_EQ(label->text(), "免费金币");
    EXPECT_EQ(label->textColor(), ui::Color::rgba(214 / 255.0, 65 / 255.0, 0, 1));
    EXPECT_EQ(label->font(), ui::Font::system(20));
    EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->textOutline(), (ui::TextOutline{ui::Color::white(), 3}));

    auto tap = tapArea();
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->frame(), ui::Rect(0, 0, 200, 160));
    EXPECT_EQ(tap->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(pans(), 1u);
}

TEST_F(VideoButtonTest, ShowingAgainMovesTheSameButtonWithoutDoublingItsGestures) {
    show();
    auto touch = module()->adTouch();
    auto other = ui::View::make({0, 0, 400, 300});
    window->addSubview(other);
    module()->setTitleString("看视频");
    module()->showVideoAdBtnWithViewWithCompletionHandler(other, completion);
    EXPECT_EQ(module()->adTouch(), touch);
    EXPECT_EQ(touch->superview(), other);
    EXPECT_EQ(module()->transformRatio(), 300.0 / 640);
    EXPECT_EQ(touch->center(), ui::Point(50, 40)); // the remembered place
    EXPECT_EQ(caption(), "看视频");
    EXPECT_EQ(pans(), 1u);
    EXPECT_EQ(tapAreas(), 1u);

    // One tap is one action; one drag moves it once.
    startNetworks(0, 0);
    ASSERT_TRUE(driver.tap(tapArea()));
    EXPECT_EQ(toastCount(), 1u);
    dragTo({200, 150});
    release();
    EXPECT_EQ(touch->center(), ui::Point(200, 150));
}

TEST_F(VideoButtonTest, ReleaseSnapsIntoCornersWithin30AndOntoEdgesWithin20) {
    show();
    // Attach 320 x 480, image 200 x 160, r 0.5: left x 50, right x 270, top y 40,
    // bottom y 480 - 40 - 10 = 430. dl = x - 100, dt = y - 80, dr = 220 - x, db = 400 - y.
    struct Case {
        ui::Point released, snapped;
        const char* rule;
    };
    const Case cases[] = {
        {{125, 180}, {125, 180}, "dl 25, dt 100: nothing"},
        {{115, 180}, {50, 180}, "dl 15: left edge"},
        {{129, 371}, {50, 430}, "dl 29, db 29: bottom left"},
        {{120, 100}, {50, 40}, "dl 20, dt 20: top left"},
        {{191, 109}, {270, 40}, "dr 29, dt 29: top right"},
        {{210, 390}, {270, 430}, "dr 10, db 10: bottom right"},
        {{130, 90}, {130, 40}, "dl 30 is not near a corner; dt 10: top edge"},
        {{201, 250}, {270, 250}, "dr 19: right edge"},
        {{160, 381}, {160, 430}, "db 19: bottom edge"},
        {{60, 250}, {50, 250}, "dl -40, partly outside: left edge"},
        {{160, 100}, {160, 100}, "dt 20 is not below 20: nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        dragTo(c.released);
        EXPECT_EQ(center(), c.released);
        release();
        EXPECT_EQ(center(), c.snapped);
        EXPECT_EQ(module()->rememberPoint(), c.snapped);
    }
}

TEST_F(VideoButtonTest, ACancelledDragStaysWhereMovedAndTheNextShowUsesTheRememberedPlace) {
    show();
    dragTo({160, 240});
    release();
    ASSERT_EQ(module()->rememberPoint(), ui::Point(160, 240));
    dragTo({150, 200});
    driver.touchCancel();
    EXPECT_EQ(center(), ui::Point(150, 200));
    EXPECT_EQ(module()->rememberPoint(), ui::Point(160, 240));

    // Hide forgets the button; the next show makes a new one at the remembered
    // place, with a caption that shows the cooldown when one runs.
    auto old = module()->adTouch();
    module()->hideVideoAdBtn();
    EXPECT_FALSE(old->superview());
    EXPECT_FALSE(module()->adTouch());
    EXPECT_FALSE(module()->timerLabel());
    EXPECT_TRUE(old->gestureRecognizers().empty());
    startNetworks(1, 0);
    module()->openVideoAdWithCompletionHandler(nullptr);
    settle();
    ASSERT_EQ(module()->seconds(), 0); // a direct play starts no cooldown
    advance(6.0);                      // the video, and the next ad loads
    show();
    auto fresh = module()->adTouch();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->center(), ui::Point(160, 240));
    EXPECT_EQ(caption(), "免费金币");
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    advance(51.0); // the video, then the cooldown down to 9
    module()->hideVideoAdBtn();
    show();
    EXPECT_EQ(caption(), "00:09");
    EXPECT_EQ(center(), ui::Point(160, 240));
}

TEST_F(VideoButtonTest, APositionIsAFractionOfTheAttachViewAndNeedsAButtonOnScreen) {
    show();
    module()->changeAdTouchPosition({0.5, 0.5});
    EXPECT_EQ(center(), ui::Point(160, 240));
    module()->hideVideoAdBtn();
    module()->changeAdTouchPosition({0.1, 0.9});
    show();
    EXPECT_EQ(center(), ui::Point(160, 240));
}

// The shipped image, where the app puts it (0.1, 0.9 of the window): the
// image and its caption lie wholly on the short screen and on the tall one.
using ShippedVideoButtonTest = VideoFixture;

TEST_F(ShippedVideoButtonTest, ButtonAndCaptionStayOnScreenAtTheAppsPlace) {
    for (double height : {480.0, 568.0}) {
        SCOPED_TRACE(height);
        auto screen = ui::View::make({0, 0, 320, height});
        window->addSubview(screen);
        module()->showVideoAdBtnWithViewWithCompletionHandler(screen, completion);
        module()->changeAdTouchPosition({0.1f, 0.9f});
        auto touch = module()->adTouch();
        ASSERT_TRUE(touch && module()->timerLabel());
        EXPECT_NEAR(touch->center().x, 32, 1e-4);
        EXPECT_NEAR(touch->center().y, height * 0.9, 1e-4);
        auto caption = module()->timerLabel()->convertRectTo(module()->timerLabel()->bounds(), screen);
        EXPECT_TRUE(screen->bounds().containsRect(touch->frame()))
            << ::testing::PrintToString(touch->frame());
        EXPECT_TRUE(screen->bounds().containsRect(caption)) << ::testing::PrintToString(caption);
        EXPECT_GE(caption.height(), 10); // under the image, not squeezed
        module()->hideVideoAdBtn();
        screen->removeFromSuperview();
    }
}

// The app's way in: the facade finds the registered module and bridge by
// name; the ad-server client (servers unreachable here) starts the networks.
TEST_F(VideoButtonTest, TheFacadeReachesTheRegisteredModule) {
    testsupport::RefusedPort refused;
    setenv("VELNORIT_SDKSERVER_BASE", refused.baseUrl().c_str(), 1);
    setenv("VELNORIT_ADSERVER_BASE", refused.baseUrl().c_str(), 1);
    TolvekSDKVideoExtend::registerClass();
    NSNetOperation::registerClass();
    std::vector<std::string> fetched;
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKFetchedAllDataNotification, nullptr,
        [&](const core::Notification& n) { fetched.push_back(n.name); });
    auto sdk = TolvekSDK::defaultSDK();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return networkA()->appId() == "FILE-A"; }, 20));
    EXPECT_EQ(networkB()->gameId(), "FILE-B");

    sdk->setSystemVideoBtnTitle("领金币");
    sdk->showvideoAdBtnWithAttachViewAndCompletionHandler(window, completion);
    ASSERT_TRUE(module()->adTouch());
    EXPECT_EQ(module()->adTouch()->superview(), window);
    EXPECT_EQ(caption(), "领金币");
    sdk->exchangeVideoBtnPositionWithPoint(-1, -1);
    EXPECT_EQ(center(), ui::Point(50, 40));
    sdk->exchangeVideoBtnPositionWithPoint(0.1f, 0.9f);
    EXPECT_NEAR(center().x, 32, 1e-3);
    EXPECT_NEAR(center().y, 511.2, 1e-3);
    EXPECT_FALSE(sdk->videoValid());
    EXPECT_FALSE(sdk->openVideoAdwithCompletionHandler(completion));

    // The styled show hides the button and brings it back on the root screen
    // with the handler it was given.
    sdk->showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(1, 2, 3, 1, 1, 0,
                                                                                             0, completion);
    ASSERT_TRUE(module()->adTouch());
    EXPECT_EQ(module()->adTouch()->superview(), root->view());
    EXPECT_EQ(pans(), 1u);
    sdk->hideVideoAdBtn();
    EXPECT_FALSE(module()->adTouch());
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !fetched.empty(); }, 20));
    unsetenv("VELNORIT_SDKSERVER_BASE");
    unsetenv("VELNORIT_ADSERVER_BASE");
}
