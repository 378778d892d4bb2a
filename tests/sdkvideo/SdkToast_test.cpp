/*
 * Tests the SDK toast: placement by orientation, gravity and system version, offsets, and the
 * box's size around the text and an optional image. It also checks that a long text stays inside
 * its box and the timing of hiding and removal under simulated time. A toast reads the shared
 * settings when it shows, unless one of its setters has given it its own copy. A newer toast takes
 * the window from an older one, whose timers still run but touch only its own box, and
 * CountingDelegate counts the removals reported to a toast's delegate.
 */
#include "TolvekSDK/TolvekSDKToolsToastDelegate.h"
#include "TolvekSDK/TolvekSDKToolsToastSettings.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Device.h"
#include "tests/sdkvideo/VideoFixture.h"
#include "tests/support/ScreenshotFolder.h"
#include <cmath>
#include <numbers>

using Toast = TolvekSDKToolsToast;

class CountingDelegate : public TolvekSDKToolsToastDelegate {
  public:
    // Counts each removal call, so a test can see a second close.
    void ToastDidRemove() override { ++closed; }
    int closed = 0;
};

class SdkToastTest : public VideoFixture {
  protected:
    // Shows a fixed text with this gravity and these offsets and returns the toast box now in the
    // window.
    std::shared_ptr<ui::View> showWith(int gravity, int left = 0, int top = 0) {
        Toast::makeText("提示")->setGravityOffsetLeftOffsetTop(gravity, left, top)->show();
        return toastBox();
    }
    // Rotation angle of a transform whose a and b are the cosine and sine: a quarter turn gives pi
    // / 2.
    static double angleOf(const ui::AffineTransform& t) { return std::atan2(t.b, t.a); }
};

// The root screen is 320 x 568: W x H is 320 x 568 upright, 568 x 320 lying.
TEST_F(SdkToastTest, PlacementByOrientationGravityAndSystemVersion) {
    const double pi = std::numbers::pi;
    struct Case {
        ui::InterfaceOrientation orientation;
        const char* version;
        int gravity;
        ui::Point center;
        double angle;
    };
    using O = ui::InterfaceOrientation;
    // With 9.3 a landscape box lies in 568 by 320 coordinates with no turn; with 7.1 and 10.3 it
    // keeps 320 by 568 coordinates and is turned a quarter. For example, LandscapeRight bottom on
    // 7.1 is at x = 320 / 6 ≈ 53.3 and y = 568 / 2 = 284, turned pi / 2. Portrait bottom is 568 -
    // 45 = 523, and upside down mirrors it to 45.
    const Case cases[] = {
        {O::Portrait, "7.1", Toast::kGravityTop, {160, 368}, 0},
        {O::Portrait, "9.3", Toast::kGravityBottom, {160, 523}, 0},
        {O::Portrait, "10.3", Toast::kGravityCenter, {160, 284}, 0},
        {O::PortraitUpsideDown, "7.1", Toast::kGravityTop, {160, 200}, pi},
        {O::PortraitUpsideDown, "9.3", Toast::kGravityBottom, {160, 45}, pi},
        {O::PortraitUpsideDown, "10.3", Toast::kGravityCenter, {160, 284}, pi},
        {O::LandscapeRight, "7.1", Toast::kGravityTop, {568 / 5.0, 160}, pi / 2},
        {O::LandscapeRight, "7.1", Toast::kGravityBottom, {320 / 6.0, 284}, pi / 2},
        {O::LandscapeRight, "9.3", Toast::kGravityBottom, {284, 320 - 320 / 6.0}, 0},
        {O::LandscapeRight, "10.3", Toast::kGravityBottom, {320 / 6.0, 284}, pi / 2},
        {O::LandscapeRight, "9.3", Toast::kGravityCenter, {284, 160}, 0},
        {O::LandscapeLeft, "7.1", Toast::kGravityTop, {568 - 568 / 3.0, 160}, -pi / 2},
        {O::LandscapeLeft, "7.1", Toast::kGravityBottom, {320 - 320 / 6.0, 284}, -pi / 2},
        {O::LandscapeLeft, "9.3", Toast::kGravityBottom, {284, 320 - 320 / 6.0}, 0},
        {O::LandscapeLeft, "10.3", Toast::kGravityBottom, {320 - 320 / 6.0, 284}, -pi / 2},
        {O::LandscapeLeft, "10.3", Toast::kGravityCenter, {284, 160}, -pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.orientation)) + " " + c.version + " " + std::to_string(c.gravity));
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        ui::Device::current().setSystemVersion(c.version);
        auto box = showWith(c.gravity);
        ASSERT_TRUE(box);
        // Compared within 1e-9 because some centres are fractions such as 568 / 3.
        EXPECT_NEAR(box->center().x, c.center.x, 1e-9);
        EXPECT_NEAR(box->center().y, c.center.y, 1e-9);
        EXPECT_NEAR(angleOf(box->transform()), c.angle, 1e-9);
    }
}

TEST_F(SdkToastTest, OffsetsMoveTheBoxByOrientationAndAFreeGravityUsesThePosition) {
    using O = ui::InterfaceOrientation;
    // Offsets follow the screen's turn: upright (160 + 7, 284 + 11) = (167, 295); upside down both
    // subtract, giving (153, 273); LandscapeRight gives (284 - 11, 160 - 7) = (273, 153) and
    // LandscapeLeft gives (284 + 7, 160 + 11) = (291, 171).
    const struct {
        O orientation;
        ui::Point center; // centre gravity with left 7, top 11
    } cases[] = {{O::Portrait, {167, 295}},
                 {O::PortraitUpsideDown, {153, 273}},
                 {O::LandscapeRight, {273, 153}},
                 {O::LandscapeLeft, {291, 171}}};
    for (const auto& c : cases) {
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        EXPECT_EQ(showWith(Toast::kGravityCenter, 7, 11)->center(), c.center);
    }
    ui::Application::shared().setStatusBarOrientation(O::Portrait);
    // 42 is no known gravity, so the box's centre is the left and top offsets themselves.
    EXPECT_EQ(showWith(42, 7, 11)->center(), ui::Point(7, 11));
    // With an unknown gravity, the position set by setPostion becomes the centre.
    Toast::makeText("x")->setPostion({100, 200})->setGravity(42)->show();
    EXPECT_EQ(toastBox()->center(), ui::Point(100, 200));
}

TEST_F(SdkToastTest, TheBoxFitsTheTextWithinTheLimits) {
    Toast::makeText("")->show();
    auto box = toastBox();
    // An empty text gives 25 by 25: the label is the text plus 5 and the box the text plus 25.
    EXPECT_EQ(box->bounds(), ui::Rect(0, 0, 25, 25));
    EXPECT_EQ(box->backgroundColor(), ui::Color::black().withAlpha(0.7));
    EXPECT_EQ(box->layer().cornerRadius, 5);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Button>(box)->buttonType(), ui::ButtonType::Custom);

    Toast::makeText("暂时没有可播放的视频!")->show();
    box = toastBox();
    auto label = toastPart(box);
    ASSERT_TRUE(label);
    // The text size is taken back from the label, which is 5 larger each way.
    ui::Size text = {label->bounds().width() - 5, label->bounds().height() - 5};
    EXPECT_GT(text.width, 100);
    EXPECT_LT(text.width, 280);
    EXPECT_EQ(box->bounds().size, (ui::Size{text.width + 25, text.height + 25}));
    // The label sits 10 in from the box's top left, leaving 10 on the right and bottom too: 25 - 5
    // = 20, split evenly.
    EXPECT_EQ(label->frame().origin, (ui::Point{10, 10}));
    EXPECT_EQ(label->textColor(), ui::Color::white());
    EXPECT_EQ(label->font(), ui::Font::system(16));
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->shadowOffset(), (ui::Size{1, 1}));

    // A long text wraps at 280 points; beyond 200 points of height it is cut.
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "很长的提示文字";
    Toast::makeText(longText)->show();
    box = toastBox();
    // Wrapping at 280 keeps the box at most 280 + 25 = 305 wide.
    EXPECT_LE(box->bounds().width(), 305);
    EXPECT_GT(box->bounds().width(), 280);
    // The text height is cut at 200, so the box is 200 + 25 high.
    EXPECT_EQ(box->bounds().height(), 225);
}

// A text of 500 characters shows only the lines that fit its box: no white
// text above or below the dark box.
TEST_F(SdkToastTest, ALongTextStaysInsideItsBox) {
    // A grey of 0.45 is about 115 of 255, under the 160 threshold, so only the white text counts
    // as white.
    window->setBackgroundColor(ui::Color::white(0.45));
    root->view()->setBackgroundColor(ui::Color::white(0.45));
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "视频暂时无法播放请稍后";
    // A five-second duration, so one second in the box is fully up while the screen is read.
    Toast::makeText(text)->setDuration(5000)->show();
    advance(1.0);
    const ui::Rect box = toastBox()->frame();
    auto screen = render::Renderer::renderScreen();
    // Counts near-white pixels in a rect, converting points to pixels by the screen's scale.
    auto whiteIn = [&](const ui::Rect& r) {
        int count = 0;
        for (int y = int(r.minY() * screen.scale()); y < int(r.maxY() * screen.scale()); ++y)
            for (int x = int(r.minX() * screen.scale()); x < int(r.maxX() * screen.scale()); ++x) {
                render::Rgba p = screen.pixel(x, y);
                count += p.r > 160 && p.g > 160 && p.b > 160;
            }
        return count;
    };
    EXPECT_GT(whiteIn(box), 1000);
    // Strips 59 points high just above and just below the box.
    EXPECT_EQ(whiteIn({box.minX(), box.minY() - 60, box.width(), 59}), 0);
    EXPECT_EQ(whiteIn({box.minX(), box.maxY() + 1, box.width(), 59}), 0);
    EXPECT_TRUE(
        render::Renderer::screenshotToPng(testsupport::screenshotFolder(home.path()) / "sdk-toast-long.png"));
}

TEST_F(SdkToastTest, ANewToastReplacesTheOldOneWhoseTimersTouchOnlyItsOwnBox) {
    auto firstDelegate = std::make_shared<CountingDelegate>();
    auto secondDelegate = std::make_shared<CountingDelegate>();
    auto first = Toast::makeText("一");
    first->setDelegate(firstDelegate);
    first->setDuration(2000)->show();
    // The model alpha is already 1 while the drawn alpha is still 0, with the fade-in under way.
    EXPECT_EQ(first->view()->alpha(), 1);
    EXPECT_EQ(first->view()->presentationAlpha(), 0); // fading in
    advance(1.0);
    auto second = Toast::makeText("二");
    second->setDelegate(secondDelegate);
    second->show(); // the shared settings: one second
    // One box only, since the first toast's box left the window.
    EXPECT_EQ(toastCount(), 1u);
    EXPECT_EQ(toastText(), "二");
    EXPECT_FALSE(first->view()->superview());

    advance(1.0); // the second hides, the first's hide timer fires on its removed box
    EXPECT_EQ(second->view()->alpha(), 0);
    EXPECT_EQ(second->view()->superview(), window); // kept, invisible, until 500 s later
    advance(1.0);
    // At 3 s each toast has closed once, one second after its hide at 2 s.
    EXPECT_EQ(firstDelegate->closed, 1);
    EXPECT_EQ(secondDelegate->closed, 1);
    // The second hid at 2 s, so its box leaves at 502 s: still there at 501.5 and gone at 502.5.
    advance(498.5);
    EXPECT_TRUE(second->view()->superview());
    advance(1.0);
    EXPECT_FALSE(toastBox());
}

TEST_F(SdkToastTest, ATouchHidesAtOnceAndTheHideTimerStillLeadsToASecondClose) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto toast = Toast::makeText("点我");
    toast->setDelegate(delegate);
    toast->show();
    advance(0.3);
    // At 0.3 s the touch hides the toast at once.
    ASSERT_TRUE(driver.touchDown(toastBox()));
    driver.touchUp();
    EXPECT_EQ(toast->view()->alpha(), 0);
    advance(0.7); // the hide timer: hiding again, nothing to see
    // At 1 s nothing has closed yet.
    EXPECT_EQ(delegate->closed, 0);
    advance(0.3);
    // At 1.3 s, one second after the touch hid the toast, comes the first close.
    EXPECT_EQ(delegate->closed, 1);
    advance(0.7);
    // At 2 s, one second after the timer's hide, comes a second close.
    EXPECT_EQ(delegate->closed, 2);
}

// The hide timer runs in the default mode only: while a list is dragged
// (tracking mode) the toast stays up, and it hides once the drag ends.
TEST_F(SdkToastTest, TheHideTimerWaitsWhileAListIsDragged) {
    auto toast = Toast::makeText("稍等");
    toast->show(); // one second
    core::RunLoop::main().setMode(core::RunLoopMode::Tracking);
    // Three seconds in tracking mode, well past the one-second duration.
    advance(3.0);
    EXPECT_EQ(toast->view()->alpha(), 1);
    core::RunLoop::main().setMode(core::RunLoopMode::Default);
    // Back in the default mode, the overdue timer fires on the next pass.
    settle();
    EXPECT_EQ(toast->view()->alpha(), 0);
}

TEST_F(SdkToastTest, ADurationOfZeroHidesOnTheNextPass) {
    auto toast = Toast::makeText("快");
    // Alpha is still 1 straight after show; the zero timer fires when the run loop next runs.
    toast->setDuration(0)->show();
    EXPECT_EQ(toast->view()->alpha(), 1);
    settle();
    EXPECT_EQ(toast->view()->alpha(), 0);
}

TEST_F(SdkToastTest, SettersChangeOnlyTheToastsOwnCopy) {
    auto shared = TolvekSDKToolsToastSettings::getSharedSettings();
    auto own = Toast::makeText("a");
    own->setDuration(5000)->setGravity(Toast::kGravityTop);
    // The setters on own made it copy the settings, so the shared ones keep 1000 ms and the
    // centre.
    EXPECT_EQ(shared->duration(), 1000);
    EXPECT_EQ(shared->gravity(), Toast::kGravityCenter);
    EXPECT_EQ(own->theSettings()->duration(), 5000);

    // A toast without a setter reads the shared settings as they are when it shows.
    auto plain = Toast::makeText("b");
    shared->setGravity(Toast::kGravityBottom);
    plain->show();
    // The gravity changed after makeText still takes effect: bottom gives 568 - 45.
    EXPECT_EQ(toastBox()->center().y, 568 - 45);
    // Restores the shared gravity for the rest of the test.
    shared->setGravity(Toast::kGravityCenter);

    // A copy takes the images again and ends with the source's location.
    auto image = ui::Image::filled({20, 10}, ui::Color::red(), 1);
    shared->setImageWithLocationForType(image, 0, 3);
    // A null image with the none type changes neither the image nor the location.
    shared->setImageWithLocationForType(nullptr, 5, Toast::kTypeNone); // ignored
    EXPECT_EQ(shared->imageLocation(), 0);
    auto copy = shared->copyWithZone();
    EXPECT_EQ(copy->imageForType(3), image);
    EXPECT_EQ(copy->imageLocation(), 0);
}

TEST_F(SdkToastTest, AnImageAboveOrBesideTheText) {
    auto image = ui::Image::filled({40, 30}, ui::Color::red(), 1);
    for (int location : {0, 1}) {
        SCOPED_TRACE(location);
        auto toast = Toast::makeText("图");
        toast->theSettings()->setImageWithLocationForType(image, location, 7);
        // show(7) picks the image set for type 7 above.
        toast->show(7);
        auto box = toastBox();
        auto label = toastPart(box);
        auto picture = toastPart<ui::ImageView>(box);
        ASSERT_TRUE(label && picture);
        ui::Size t = {label->bounds().width() - 5, label->bounds().height() - 5};
        double bw = box->bounds().width(), bh = box->bounds().height();
        if (location == 0) {
            // Above the text: width max(text, 40) + 10 and height 30 + text + 15, so a text 60
            // wide gives a box 70 wide; the picture sits at y 5, and the label is centred in the
            // part below y 40.
            EXPECT_EQ(box->bounds().size, (ui::Size{std::max(t.width, 40.0) + 10, 30 + t.height + 15}));
            EXPECT_EQ(picture->frame(), ui::Rect((bw - 40) / 2, 5, 40, 30));
            EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
            EXPECT_NEAR(label->center().y, 40 + (bh - 40) / 2, 1);
        } else {
            // Beside the text: width 40 + text + 15 and height max(text, 30) + 10; the picture
            // sits at x 5, centred top to bottom, and the label is centred in the part right of x
            // 50.
            EXPECT_EQ(box->bounds().size, (ui::Size{40 + t.width + 15, std::max(t.height, 30.0) + 10}));
            EXPECT_EQ(picture->frame(), ui::Rect(5, (bh - 30) / 2, 40, 30));
            EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Left);
            EXPECT_NEAR(label->center().x, 50 + (bw - 50) / 2, 1);
        }
    }
}
