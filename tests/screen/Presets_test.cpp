/*
 * Covers choosing a voice preset on the recorder screen: swipes across the touch area, taps on the
 * preset strip, the animation and background change a choice brings, and whether re-choosing
 * converts again or only replays. It also covers saving to an MP3 under a time-based name, the
 * send button's short lock, and screenshots. Presets are read back through kingOfVoice; 14 shows
 * the custom panel and 8 mixes rather than transforms. Steps act through the fixture's driver,
 * advance the manual run loop, then settle so background conversion finishes before counts are
 * read.
 */
#include "tests/screen/ScreenFixture.h"
#include "tests/support/ScreenshotFolder.h"

#include "app/GifImageView.h"
#include "app/SavedRecording.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/AudioFixtures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST_F(ScreenTest, SwipesMoveOnePresetAndStopAtTheEnds) {
    struct Case {
        int from;
        ui::Direction direction; // left -> next preset, right -> previous
        int to;                  // 0: refused with "NoPush"
        // Expected contentOffset.x of the strip after the move: 0 through preset 3, then 70 points
        // more per preset, so 4 gives 70, 8 gives 350 and 14 gives 770.
        double offset;
    };
    const Case cases[] = {{1, ui::Direction::Right, 0, 0},   {14, ui::Direction::Left, 0, 0},
                          {3, ui::Direction::Left, 4, 70},   {2, ui::Direction::Left, 3, 0},
                          {9, ui::Direction::Right, 8, 350}, {13, ui::Direction::Left, 14, 770}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Select only when needed, since choosing the current preset again replays the recording.
        if (screen->kingOfVoice() != c.from) select(c.from);
        ui::ToastView::clearLog();
        // Kept so a refused swipe can be shown to leave the strip where it was.
        const double before = screen->recordScrollview->contentOffset().x;
        // A stroke across the touch area between the banner and the custom panel (shown for preset 14).
        const double dx = c.direction == ui::Direction::Left ? -100 : 100;
        // y 140 lies below the banner, which spans 64 to 114, and above the custom panel, which
        // starts at 169.
        ASSERT_TRUE(driver.drag({160, 140}, {160 + dx, 140}, 5, 0.1));
        // Half a second lets the move finish before the toasts and offset are read.
        advance(0.5);
        // The cases with to 0 are 1 going right and 14 going left, the two ends of the strip.
        if (c.to == 0) {
            EXPECT_EQ(toasts(), std::vector<std::string>{localized("NoPush")});
            EXPECT_EQ(screen->kingOfVoice(), c.from);
            EXPECT_EQ(screen->recordScrollview->contentOffset().x, before);
        } else {
            EXPECT_TRUE(toasts().empty());
            EXPECT_EQ(screen->kingOfVoice(), c.to);
            EXPECT_EQ(screen->recordScrollview->contentOffset().x, c.offset);
            EXPECT_FALSE(screen->recordScrollview->bouncesZoom());
        }
    }
}

TEST_F(ScreenTest, SelectionAnimatesAndChangesTheBackground) {
    screen->recordScrollview->setContentOffset({500, 0});
    ASSERT_TRUE(driver.tap(screen->rainButton)); // 11 from 1: the old animation leaves to the left
    EXPECT_EQ(screen->kingOfVoice(), 11);
    EXPECT_TRUE(screen->rainButton->backgroundImageForState(ui::ControlState::Normal));
    EXPECT_FALSE(screen->normalButton->backgroundImageForState(ui::ControlState::Normal));
    // The old animation is moved a screen width to the left, to x -320, as it leaves.
    EXPECT_EQ(screen->pathView()->frame(), ui::Rect(-320, 188, 160, 100));
    auto fade = screen->mainBGImageView->layer().animationForKey("阿萨德");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->type, "fade");
    EXPECT_EQ(fade->subtype, "fromTop");
    EXPECT_EQ(fade->duration, 0.8);
    EXPECT_EQ(fade->timingFunction, "easeOut");
    EXPECT_EQ(screen->mainBGImageView->image(), ui::Image::imageNamed("下雨天-bg-i5"));

    advance(0.31); // the new one arrives from the right and rests 13 points higher
    EXPECT_EQ(screen->pathView()->frame(), ui::Rect(30, 111, 260, 280));
    // At 0.31 s the model frame is already the resting frame, while the presentation frame is
    // still about a screen width to the right, near x 320.
    EXPECT_NEAR(screen->pathView()->presentationFrame().x(), 320, 2);
    advance(0.3);
    // By 0.61 s in all the presentation frame has caught up.
    EXPECT_EQ(screen->pathView()->presentationFrame(), ui::Rect(30, 111, 260, 280));
    EXPECT_EQ(screen->leftOrRightNum(), 11);

    select(3); // back down: it arrives from the left
    // Going down from 3 to 2 uses the opposite side: the old animation leaves to x 320 and the new
    // one is first drawn near x -320.
    screen->changeRecordVoiceAction(2);
    EXPECT_EQ(screen->pathView()->frame(), ui::Rect(320, 188, 160, 100));
    advance(0.31);
    EXPECT_NEAR(screen->pathView()->presentationFrame().x(), -320, 2);
}

TEST_F(ScreenTest, ReselectingReplaysWithoutConverting) {
    select(2);
    record(2.0);
    settle();
    ASSERT_EQ(screen->transformsStarted(), 1);
    // The converted file that the screen is expected to upload and play.
    const std::string output = (core::Paths::caches() / "Recorders" / "upLoad.wav").string();
    EXPECT_EQ(screen->uploadRecordURL(), output);
    EXPECT_EQ(playedLabels().back(), output);
    const size_t plays = playedLabels().size();

    // manButton is preset 2 again: its output plays once more and no transform starts.
    ASSERT_TRUE(driver.tap(screen->manButton));
    settle();
    EXPECT_EQ(screen->transformsStarted(), 1);
    EXPECT_EQ(playedLabels().size(), plays + 1);
    EXPECT_EQ(playedLabels().back(), output);

    select(3); // another transform preset converts the raw recording again
    settle();
    EXPECT_EQ(screen->transformsStarted(), 2);
    // Preset 3's settings, as the new transform received them.
    EXPECT_EQ(screen->settings(), (TransformSettings{0, 4, 0}));

    select(8); // a scene mixes and its re-selection replays the mix
    settle();
    EXPECT_EQ(screen->mixesStarted(), 1);
    EXPECT_EQ(playedLabels().back(), SceneMixFlow::mixPath());
    // Choosing scene 8 again replays the mix file without mixing a second time.
    screen->changeRecordVoiceAction(8);
    settle();
    EXPECT_EQ(screen->mixesStarted(), 1);
    EXPECT_EQ(playedLabels().back(), SceneMixFlow::mixPath());
}

TEST_F(ScreenTest, SwitchAfterADroppedRecordingOnlyShowsTheIdleAnimation) {
    // 0.4 s is under the one-second minimum, so nothing is kept and later choices only change the
    // idle animation.
    record(0.4);
    select(4);
    EXPECT_EQ(screen->transformsStarted(), 0);
    EXPECT_EQ(screen->leftOrRightNum(), 4);
    select(9);
    EXPECT_EQ(screen->mixesStarted(), 0);
}

TEST_F(ScreenTest, SaveWritesOneMp3UnderTheSavedName) {
    for (int k : {1, 8, 14}) {
        SCOPED_TRACE(k);
        // Emptied each round so the folder holds only this round's save.
        fs::remove_all(SavedRecording::folder());
        if (screen->kingOfVoice() != k) select(k);
        settle();
        record(1.5);
        settle();
        ui::ToastView::clearLog();
        ASSERT_TRUE(driver.tap(screen->saveButton));
        advance(0.1);
        EXPECT_TRUE(toasts().empty());
        // At 0.1 s nothing has been said yet; by 0.25 s the save has started and the settle lets
        // it report.
        advance(0.15); // the save starts 0.2 s after the tap
        settle();
        EXPECT_TRUE(ui::ActivityHud::visibleHuds().empty());
        EXPECT_EQ(toasts(), std::vector<std::string>{localized("保存成功...")});
        std::vector<fs::path> saved;
        for (const auto& e : fs::directory_iterator(core::Paths::caches() / "SaveRecorders"))
            saved.push_back(e.path());
        ASSERT_EQ(saved.size(), 1u);
        const std::string name = saved[0].filename().string();
        // 25 characters: the two-digit preset and ".mp3" take the six from index 19, e.g. "08.mp3"
        // for preset 8, and the first ten match nameForNow for the same preset.
        ASSERT_EQ(name.size(), 25u);
        char number[3];
        // Two digits plus the terminator fit the three-byte buffer for presets up to 99.
        std::snprintf(number, sizeof number, "%02d", k);
        EXPECT_EQ(name.substr(19), std::string(number) + ".mp3");
        EXPECT_EQ(name.substr(0, 10), SavedRecording::nameForNow(k).substr(0, 10));
        // A size floor showing that audio was written, not just an empty file.
        EXPECT_GT(fs::file_size(saved[0]), 1000u);
    }
}

TEST_F(ScreenTest, SendWithoutAMenuGivesTheButtonBack) {
    record(1.5);
    settle();
    screen->sendAction();
    // sendAction locks the button and gives it back 0.25 s later even when no menu is shown.
    EXPECT_FALSE(screen->sendButton->isUserInteractionEnabled());
    advance(0.25);
    EXPECT_TRUE(screen->sendButton->isUserInteractionEnabled());

    int asked = 0;
    // The hook is static, so it is cleared at the end and later tests run without it.
    MainViewController::setPopMenuAction([&](MainViewController&) { ++asked; });
    screen->sendAction();
    advance(0.25);
    EXPECT_EQ(asked, 1);
    MainViewController::setPopMenuAction(nullptr);
}

// Pictures of the screen for presets 1, 8 and 14, written to
// $VELNORIT_SCREENSHOTS when set (else into the test's home).
TEST_F(ScreenTest, ScreenshotsOfThreePresets) {
    const fs::path out = testsupport::screenshotFolder(home.path());
    for (int k : {1, 8, 14}) {
        if (screen->kingOfVoice() != k) select(k);
        // Scrolls the strip to the preset: 0 up to preset 3, else 70k - 210, e.g. 350 for 8 and
        // 770 for 14.
        screen->recordScrollview->setContentOffset({k <= 3 ? 0 : 70.0 * k - 210, 0});
        advance(1);
        const fs::path file = out / ("recorder-preset-" + std::to_string(k) + ".png");
        ASSERT_TRUE(render::Renderer::screenshotToPng(file));
        // A floor on file size to catch a near-empty PNG.
        EXPECT_GT(fs::file_size(file), 10000u);
    }
}

// Two taps of save on one voice within a second both say it is saved, and
// it is saved once. A save that cannot be kept (another voice under the same
// name, made in the same second) says so and leaves the earlier file as it was.
TEST_F(ScreenTest, ASecondSaveInTheSameSecondFailsOnlyForAnotherVoice) {
    // A reference dynamic_cast throws std::bad_cast unless the current clock is a ManualClock,
    // whose wall time the test sets.
    auto& clock = dynamic_cast<core::ManualClock&>(core::Clock::current());
    for (int k : {1, 8}) {
        SCOPED_TRACE(k);
        fs::remove_all(SavedRecording::folder());
        if (screen->kingOfVoice() != k) select(k);
        settle();
        // A tenth of a second into the next whole second, e.g. 1000.7 gives 1001.1, so the taps
        // and the later save share one named second.
        const double second = std::floor(clock.wallTime()) + 1.1;
        // saveAt sets the wall time, taps save once, waits out the delay and the conversion, and
        // expects no progress HUD left.
        auto saveAt = [&](double wall) {
            clock.setWallTime(wall);
            ui::ToastView::clearLog();
            ASSERT_TRUE(driver.tap(screen->saveButton));
            advance(0.25);
            settle();
            EXPECT_TRUE(ui::ActivityHud::visibleHuds().empty());
        };
        record(1.5);
        settle();
        clock.setWallTime(second);
        ui::ToastView::clearLog();
        ASSERT_TRUE(driver.tap(screen->saveButton));
        advance(0.05);
        // Same voice, same second, 0.05 s later: both taps report success and one file exists.
        ASSERT_TRUE(driver.tap(screen->saveButton));
        advance(0.25);
        settle();
        ASSERT_EQ(toasts(), std::vector<std::string>(2, localized("保存成功...")));
        const auto names = core::Files::list(SavedRecording::folder());
        ASSERT_EQ(names.size(), 1u);
        const auto earlier = testsupport::fileBytes(SavedRecording::folder() / names[0]);

        record(2.5); // another voice, saved under the same name
        settle();
        // Same second, different recording, so the names collide: the save must report failure and
        // leave the earlier bytes as they were.
        saveAt(second);
        EXPECT_EQ(toasts(), std::vector<std::string>{localized("保存失败...")});
        EXPECT_EQ(core::Files::list(SavedRecording::folder()), names);
        EXPECT_EQ(testsupport::fileBytes(SavedRecording::folder() / names[0]), earlier);
    }
}
