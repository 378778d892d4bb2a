/*
 * Tests the record button's life cycle on the recorder screen, plus the GIF animation view. It
 * covers layout and the intro on load, layout under system 6.1, the one-second minimum and
 * sixty-second limit, failures to start or to write, the custom preset that converts only on
 * listen, and presses that come while the recorder is still closing an earlier file. Conversion or
 * mixing starts only after the recorder has closed its file, so tests read counts before and after
 * waitForRecorder or settle. GifImageView runs on the main run loop under a manual clock.
 */
#include "tests/screen/ScreenFixture.h"

#include "platform/core/FileFaults.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "tests/support/AudioFixtures.h"

#include "app/GifImageView.h"

TEST_F(ScreenTest, LoadComputesTheFramesAndPlaysTheIntro) {
    using ui::Rect;
    // The strip is 80 high at y 440, and its 1084-point content is far wider than the 320-point
    // frame, so later presets need scrolling.
    EXPECT_EQ(screen->recordScrollview->frame(), Rect(0, 440, 320, 80));
    EXPECT_EQ(screen->recordScrollview->contentSize(), ui::Size(1084, 60));
    EXPECT_EQ(screen->customVoiceView->frame(), Rect(0, 169, 320, 182));
    EXPECT_TRUE(screen->customVoiceView->isHidden());
    EXPECT_EQ(screen->touchButton()->frame(), Rect(0, 44, 320, 376));
    EXPECT_TRUE(screen->centerView->isHidden());
    // 160, 284 is half of a 320 by 568 screen.
    EXPECT_EQ(screen->centerView->center(), ui::Point(160, 284));
    // The GIF frame at load; after a selection it rests at y 111, 13 points higher.
    EXPECT_EQ(screen->pathView()->frame(), Rect(30, 124, 260, 254));
    EXPECT_GT(screen->pathView()->count(), 0u);
    // The selection mark sits on preset 1 only; the 15 strip buttons carry tags 1-15.
    EXPECT_TRUE(screen->normalButton->backgroundImageForState(ui::ControlState::Normal));
    EXPECT_FALSE(screen->manButton->backgroundImageForState(ui::ControlState::Normal));
    // Tag 15 for allenButton and 13 for vedioButton.
    EXPECT_EQ(screen->allenButton->tag(), 15);
    EXPECT_EQ(screen->vedioButton->tag(), 13);
    // Exactly one play at load: the intro, from a temp.caf file.
    auto played = playedLabels();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NE(played[0].find("temp.caf"), std::string::npos);
    // PlayAndRecord is also the category the failure tests restore after switching to Playback.
    EXPECT_EQ(media::AudioSession::sharedInstance().category(), media::AudioSession::Category::PlayAndRecord);
}

TEST_F(ScreenTest, BeforeSystemSevenEverythingButTheBottomBarAndBannerMovesUp) {
    // The fixture's screen loaded on 7.0; another one loads on 6.1.
    ui::Device::current().setSystemVersion("6.1");
    // Created while the device reports 6.1, so only this screen lays out as the older system.
    auto old = MainViewController::create();
    ASSERT_TRUE(old->view());
    // Reset right after the load so other tests see the default version; the new screen's frames
    // were fixed when it loaded.
    ui::Device::current().reset();
    // Under 6.1 the strip, the GIF and the background sit 20 points higher: 440 becomes 420 and
    // the background starts at -20.
    EXPECT_EQ(screen->recordScrollview->frame().y(), 440);
    EXPECT_EQ(old->recordScrollview->frame().y(), 420);
    EXPECT_EQ(old->pathView()->frame().y(), screen->pathView()->frame().y() - 20);
    EXPECT_EQ(old->mainBGImageView->frame().y(), -20);
    // The unary + turns each captureless lambda into a plain function pointer, so the braced list
    // has one element type; the save button, bottom bar and banner must keep their frames on both
    // versions.
    for (auto pick : {+[](MainViewController& s) -> ui::View* { return s.saveButton.get(); },
                      +[](MainViewController& s) -> ui::View* { return s.bottomBG.get(); },
                      +[](MainViewController& s) -> ui::View* { return s.adView().get(); }})
        EXPECT_EQ(pick(*old)->frame(), pick(*screen)->frame());
}

TEST_F(ScreenTest, PressUnderOneSecondDropsTheRecording) {
    record(0.5);
    EXPECT_EQ(toasts(), std::vector<std::string>{localized("NoOver01s")});
    // Under one second neither path is kept and the button returns to full alpha.
    EXPECT_EQ(screen->recordURL(), "");
    EXPECT_EQ(screen->uploadRecordURL(), "");
    EXPECT_EQ(screen->startRecordButton->alpha(), 1);
    EXPECT_FALSE(screen->centerView->superview());

    // Each action without a recording asks for one; with the short-press toast the log holds four
    // messages.
    screen->saveRecordAction();
    screen->sendAction();
    screen->listenAction();
    advance(0.5);
    EXPECT_EQ(toasts(), (std::vector<std::string>{localized("NoOver01s"), localized("请先录音..."),
                                                  localized("请先录音..."), localized("请先录音...")}));
    EXPECT_EQ(screen->transformsStarted(), 0);
    // Nothing converts and no transformer is left running.
    EXPECT_EQ(VoiceTransformer::running(), 0);
}

TEST_F(ScreenTest, WhileRecordingTheLabelCountsAndTheBoxShows) {
    // Set before the press to show that the press resets speed to 1.0.
    screen->speedProgress->setValue(3000);
    screen->recordSpeedTextLabel->setText("3000");
    driver.touchDown(screen->startRecordButton);
    EXPECT_EQ(screen->startRecordButton->alpha(), 0);
    EXPECT_FALSE(screen->centerView->isHidden());
    EXPECT_TRUE(screen->noTouchLabel->isUserInteractionEnabled());
    EXPECT_EQ(screen->audioTimeLabel->text(), localized("NoClickToStop"));
    EXPECT_EQ(screen->speedProgress->value(), 1.0);
    EXPECT_EQ(screen->recordSpeedTextLabel->text(), "1.0");
    // At 3.05 s the label shows 3 whole seconds, and the file path is set while recording is still
    // going on.
    advance(3.05);
    EXPECT_EQ(screen->audioTimeLabel->text(), "3秒");
    EXPECT_NE(screen->recordURL(), "");
    driver.touchUp();
    // Releasing turns noTouchLabel's touch blocking off again.
    EXPECT_FALSE(screen->noTouchLabel->isUserInteractionEnabled());
}

// The limit ends the recording once; what follows depends on the preset.
TEST_F(ScreenTest, SixtySecondLimitStartsExactlyOneTransformOrMix) {
    struct Case {
        int k;
        int transforms, mixes;
    };
    for (Case c : {Case{1, 1, 0}, Case{8, 0, 1}, Case{14, 0, 0}}) {
        SCOPED_TRACE(c.k);
        if (screen->kingOfVoice() != c.k) select(c.k);
        settle(); // a scene mixes the last recording under the busy cover
        ui::ToastView::clearLog();
        const int t0 = screen->transformsStarted(), m0 = screen->mixesStarted();
        driver.touchDown(screen->startRecordButton);
        // 59.5 s shows 59 with no toast; 0.55 s more reaches 60.05 s, past the limit.
        advance(59.5);
        EXPECT_EQ(screen->audioTimeLabel->text(), "59秒");
        EXPECT_TRUE(toasts().empty());
        advance(0.55); // the 60th tick
        EXPECT_EQ(toasts(), std::vector<std::string>{localized("Over60s")});
        EXPECT_TRUE(screen->isOver());
        // Nothing reads the file before the recorder has closed it.
        EXPECT_EQ(screen->transformsStarted() - t0 + screen->mixesStarted() - m0, 0);
        // Once the recorder closes, preset 1 transforms once, scene 8 mixes once and custom 14
        // starts neither.
        waitForRecorder();
        EXPECT_EQ(screen->transformsStarted() - t0, c.transforms);
        EXPECT_EQ(screen->mixesStarted() - m0, c.mixes);
        advance(5);
        driver.touchUp(); // letting go only restores the button
        EXPECT_FALSE(screen->isOver());
        EXPECT_EQ(screen->startRecordButton->alpha(), 1);
        settle();
        // Settling again must not start a second transform or mix.
        EXPECT_EQ(screen->transformsStarted() - t0, c.transforms);
        EXPECT_EQ(screen->mixesStarted() - m0, c.mixes);
        EXPECT_EQ(toasts(), std::vector<std::string>{localized("Over60s")});
        EXPECT_NE(screen->recordURL(), "");
    }
}

// A recording the recorder could not start, or not write (a full disk), is
// none: the user is told when letting go, and save asks for a recording.
TEST_F(ScreenTest, ARecordingThatCouldNotBeMadeIsToldAndIsNoRecording) {
    // room 1000 fails as the file starts; 100000 lets it grow for a while first.
    const struct {
        const char* why;
        uint64_t room; // bytes the disk takes; 0: the session refuses the start
    } cases[] = {{"refused start", 0}, {"full disk at the start", 1000}, {"full disk part way", 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The test expects a Playback session to refuse the start.
        if (c.room == 0)
            media::AudioSession::sharedInstance().setCategory(media::AudioSession::Category::Playback);
        else
            core::FileFaults::setSpaceLeft(c.room);
        ui::ToastView::clearLog();
        record(2.0);
        // Both faults are cleared right after each press, so the checks and later cases run on a
        // normal disk and session.
        core::FileFaults::setSpaceLeft(std::nullopt);
        media::AudioSession::sharedInstance().setCategory(media::AudioSession::Category::PlayAndRecord);
        EXPECT_EQ(screen->recordURL(), "");
        EXPECT_EQ(screen->transformsStarted(), 0);
        EXPECT_EQ(toasts(), std::vector<std::string>{localized("录音失败...")});
        screen->saveRecordAction();
        // Save sees no recording and asks for one.
        EXPECT_EQ(toasts().back(), localized("请先录音..."));
        advance(0.5);
    }
    // Pressed again at once, within the tenth of a second a stop takes: the
    // failed press leaves nothing that would end the new recording.
    core::FileFaults::setSpaceLeft(1000);
    // Held 2 s against a 1000-byte disk, so this press fails; record follows at once with room
    // again.
    ASSERT_TRUE(driver.press(screen->startRecordButton, 2.0));
    core::FileFaults::setSpaceLeft(std::nullopt);
    ui::ToastView::clearLog();
    record(2.0);
    EXPECT_NE(screen->recordURL(), "");
    // The new recording is kept and converted once, and settling brings no failure message.
    EXPECT_EQ(screen->transformsStarted(), 1);
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{});

    // Too short a press is told as such, and only so.
    media::AudioSession::sharedInstance().setCategory(media::AudioSession::Category::Playback);
    ui::ToastView::clearLog();
    record(0.5);
    media::AudioSession::sharedInstance().setCategory(media::AudioSession::Category::PlayAndRecord);
    // Although the start is refused, a 0.5 s press reports only that it was too short.
    EXPECT_EQ(toasts(), std::vector<std::string>{localized("NoOver01s")});
}

TEST_F(ScreenTest, CustomPresetConvertsOnlyOnListen) {
    select(14);
    EXPECT_FALSE(screen->customVoiceView->isHidden());
    EXPECT_TRUE(screen->pathView()->isHidden());
    screen->listenAction();
    EXPECT_EQ(toasts().back(), localized("请先录音..."));

    // Recording under the custom preset starts no transform.
    record(1.5);
    settle();
    EXPECT_EQ(screen->transformsStarted(), 0);
    screen->toneProgress->setValue(5);
    // chageNum copies the slider's value into its label, here 5.
    screen->chageNum(*screen->toneProgress);
    EXPECT_EQ(screen->recordToneTextLabel->text(), "5");
    screen->speedProgress->setValue(150);
    screen->chageNum(*screen->speedProgress);
    // Listen converts now, with the sliders' values.
    screen->listenAction();
    EXPECT_EQ(screen->transformsStarted(), 1);
    // Expected settings for tone 5 and speed 150, as the transform received them.
    EXPECT_EQ(screen->settings(), (TransformSettings{1, 5, 0.01f}));
    settle();
    EXPECT_NE(playedLabels().back().find("upLoad.wav"), std::string::npos);
}

TEST_F(ScreenTest, ScreenGoneWhileTransformRunsIsLeftAlone) {
    record(3.0);
    EXPECT_EQ(screen->transformsStarted(), 1);
    std::weak_ptr<MainViewController> weak = screen;
    // Drops the window's, the navigation controller's and the fixture's references while the
    // transform from the 3 s recording still runs.
    window->setRootViewController(nullptr);
    nav.reset();
    screen.reset();
    settle();
    // After settling, nothing holds the screen any more.
    EXPECT_TRUE(weak.expired());
}

TEST(GifImageViewTest, FramesAdvanceEveryTwelveHundredthsStartingAtOne) {
    // The manual clock makes the run loop's advance drive the frame timer.
    core::ManualClock::install();
    auto path = core::Bundle::mainBundle().pathForResource("默认", "gif");
    ASSERT_TRUE(path);
    auto view = GifImageView::initWithFrameFilePath({0, 0, 260, 254}, *path);
    const size_t n = view->count();
    ASSERT_GT(n, 2u);
    // The view starts at frame 1, not 0.
    EXPECT_EQ(view->index(), 1u);
    core::RunLoop::main().advance(0.121);
    // 0.121 s passes one 0.12 s tick, giving frame 2.
    EXPECT_EQ(view->index(), 2u);
    // n - 2 more ticks take it from 2 to n, which wraps to 0; e.g. n = 10 gives 2 + 8 = 10, index
    // 0.
    core::RunLoop::main().advance(0.12 * double(n - 2));
    EXPECT_EQ(view->index(), 0u); // frame 0 ends the cycle
    EXPECT_TRUE(view->image());
    view->removeFromSuperview();
    core::RunLoop::main().advance(1);
    // Once removed from its superview, the view stops advancing.
    EXPECT_EQ(view->index(), 0u);
}

TEST(GifImageViewTest, NoFramesDrawsNothing) {
    core::ManualClock::install();
    for (auto view : {GifImageView::initWithFrameFilePath({0, 0, 10, 10}, "/nonexistent/x.gif"),
                      GifImageView::initWithFrameData({0, 0, 10, 10}, "GIF89a-not-really")}) {
        // A missing file and data that is not a GIF both give zero frames.
        core::RunLoop::main().advance(0.5);
        EXPECT_EQ(view->count(), 0u);
        EXPECT_FALSE(view->image());
    }
}

TEST_F(ScreenTest, SwitchWhileTheRecorderClosesConvertsOnceAfterIt) {
    driver.touchDown(screen->startRecordButton);
    advance(2.05);
    driver.touchUp();
    // The preset changes after release but before the recorder has closed the file.
    screen->changeRecordVoiceAction(2);
    EXPECT_EQ(screen->transformsStarted(), 0);
    waitForRecorder();
    // The conversion waits for the close, then runs once with preset 2's settings.
    EXPECT_EQ(screen->transformsStarted(), 1);
    EXPECT_EQ(screen->settings(), (TransformSettings{0, -3, 0}));
    settle();
    EXPECT_EQ(screen->transformsStarted(), 1);
}

// A press that comes while a too short press is still being stopped records
// as soon as the recorder has closed that one; let go before that, it is too
// short itself and says so.
TEST_F(ScreenTest, PressWhileADroppedRecordingStopsRecordsOnceTheRecorderClosed) {
    auto& loop = core::RunLoop::main();
    // A 0.5 s press is dropped as too short; the next press comes at once, while that stop is
    // still under way.
    ASSERT_TRUE(driver.press(screen->startRecordButton, 0.5));
    driver.touchDown(screen->startRecordButton);
    EXPECT_EQ(screen->startRecordButton->alpha(), 0);
    EXPECT_TRUE(screen->centerView->superview());
    // Polls at most 200 times, 0.02 s apart (4 s in all), until the recorder has closed the first
    // file and the new recording has a path.
    for (int i = 0; i < 200 && screen->recordURL().empty(); ++i) {
        ASSERT_TRUE(loop.settle(60));
        if (screen->recordURL().empty()) loop.advance(0.02);
    }
    ASSERT_NE(screen->recordURL(), "");
    advance(2.05);
    // The label counts from when recording really began.
    EXPECT_EQ(screen->audioTimeLabel->text(), "2秒");
    driver.touchUp();
    waitForRecorder();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{localized("NoOver01s")});
    EXPECT_EQ(screen->transformsStarted(), 1);
    auto voice = testsupport::readPcm(screen->uploadRecordURL());
    ASSERT_TRUE(voice);
    // The kept voice lasts at least 1.9 s.
    EXPECT_GE(voice->seconds(), 1.9);

    ui::ToastView::clearLog();
    ASSERT_TRUE(driver.press(screen->startRecordButton, 0.5));
    // Two short presses in a row, 0.5 s and 0.01 s, each report too short and keep nothing.
    ASSERT_TRUE(driver.press(screen->startRecordButton, 0.01));
    EXPECT_EQ(toasts(), std::vector<std::string>(2, localized("NoOver01s")));
    EXPECT_EQ(screen->startRecordButton->alpha(), 1);
    advance(2.0);
    EXPECT_EQ(screen->recordURL(), "");
    EXPECT_EQ(screen->transformsStarted(), 1);
}

// A press while the recorder is still closing the last recording records
// nothing and says why: the recording just made is converted and played as
// usual.
TEST_F(ScreenTest, PressWhileTheRecorderClosesKeepsTheRecordingJustMade) {
    driver.touchDown(screen->startRecordButton);
    advance(2.05);
    driver.touchUp();
    // A second press while the first file is still closing.
    driver.touchDown(screen->startRecordButton);
    EXPECT_EQ(screen->startRecordButton->alpha(), 1);
    EXPECT_FALSE(screen->centerView->superview());
    EXPECT_EQ(toasts(), std::vector<std::string>{localized("RecorderBusy")});
    // The key has a translation, so the user sees a message rather than the key.
    EXPECT_NE(localized("RecorderBusy"), "RecorderBusy");
    advance(1.5);
    driver.touchUp();
    waitForRecorder();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{localized("RecorderBusy")});
    EXPECT_EQ(screen->transformsStarted(), 1);
    EXPECT_NE(screen->recordURL(), "");
    ASSERT_FALSE(playedLabels().empty());
    EXPECT_NE(playedLabels().back().find("upLoad.wav"), std::string::npos);
    auto voice = testsupport::readPcm(screen->uploadRecordURL());
    ASSERT_TRUE(voice);
    // The first recording keeps its full 2 s.
    EXPECT_GE(voice->seconds(), 2.0);

    // The next press records as usual.
    record(1.5);
    // The next press records as usual, giving a second transform.
    settle();
    EXPECT_EQ(screen->transformsStarted(), 2);
}
