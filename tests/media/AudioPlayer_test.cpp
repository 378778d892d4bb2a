/*
 * Tests AudioPlayer timing, callbacks and error handling against a manual clock and the main run
 * loop. The fixture installs the clock, clears the process-wide play log and writes a 3 s stereo
 * 22050 Hz sine file. Each test advances the loop by set amounts and checks when the player ends
 * and how it reports it. A counting output records the frame each sound starts from and its rate,
 * and a delegate records every finish flag. The last test feeds bad files and data and checks that
 * each player stays unusable and that its failure is logged.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioPlayer.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace media;
using namespace testsupport;

namespace {

// Counts the sounds handed to the device.
class CountingOutput : public AudioOutput {
  public:
    std::string name() const override { return "counting"; }
    // Records where each start begins and the buffer's rate, and returns a bare Voice so nothing
    // is played.
    std::unique_ptr<Voice> start(std::shared_ptr<const PcmBuffer> pcm, int64_t fromFrame) override {
        starts.push_back(fromFrame);
        lastRate = pcm->sampleRate;
        return std::make_unique<Voice>();
    }
    std::vector<int64_t> starts;
    int lastRate = 0;
};

// Keeps each finish flag in order, so a test can check for one true call and nothing more.
class Finish : public AudioPlayerDelegate {
  public:
    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer&, bool flag) override { calls.push_back(flag); }
    std::vector<bool> calls;
};

class AudioPlayerTest : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        clock = core::ManualClock::install();
        // The play log is shared by all players, so it is emptied before each test.
        AudioPlayer::clearPlayLog();
        wav = (home.path() / "three.wav").string();
        ASSERT_TRUE(writeSineWav(wav, 440, 22050, 2, 3.0));
    }
    TempHome home;
    std::shared_ptr<core::ManualClock> clock;
    core::RunLoop& loop = core::RunLoop::main();
    std::string wav;
};

TEST_F(AudioPlayerTest, FinishesOnTheClockAndCallsBackOnce) {
    auto player = AudioPlayer::createWithContentsOfFile(wav);
    auto delegate = std::make_shared<Finish>();
    player->setDelegate(delegate);
    int finished = 0;
    // A true finish adds 1 and a false one adds 100, so a total of 1 proves a single successful
    // finish.
    player->onFinish = [&](bool ok) { finished += ok ? 1 : 100; };
    ASSERT_TRUE(player->prepareToPlay());
    EXPECT_NEAR(player->duration(), 3.0, 1e-9);

    // The clock moves to 10 before play, and the log entry must record 10 as the start time.
    clock->advance(10); // the start time is the clock's, whatever it is
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    loop.advance(1.25);
    EXPECT_NEAR(player->currentTime(), 1.25, 1e-9);
    // 1.25 + 1.70 = 2.95 s, just short of the 3 s length, so playback continues.
    loop.advance(1.70);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(finished, 0);
    // The last 0.05 s reaches 3.0 and ends playback, firing onFinish and the delegate once each.
    loop.advance(0.05);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(delegate->calls, std::vector<bool>{true});
    // More time passing brings no second callback.
    loop.advance(5);
    EXPECT_EQ(finished, 1);

    auto log = AudioPlayer::playLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].label, wav);
    EXPECT_NEAR(log[0].duration, 3.0, 1e-9);
    EXPECT_NEAR(log[0].startTime, 10.0, 1e-9);
}

TEST_F(AudioPlayerTest, StopGivesNoCallbackAndPauseResumesWhereItWas) {
    auto output = std::make_shared<CountingOutput>();
    auto player = AudioPlayer::createWithContentsOfFile(wav);
    player->setOutput(output);
    int finished = 0;
    player->onFinish = [&](bool) { ++finished; };

    ASSERT_TRUE(player->play());
    loop.advance(1.0);
    player->pause();
    EXPECT_NEAR(player->currentTime(), 1.0, 1e-9);
    loop.advance(10);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(player->play());
    // Resumed at 1.0, playback stands at 2.9 after 1.9 s and passes 3.0 after another 0.2 s.
    loop.advance(1.9);
    EXPECT_EQ(finished, 0);
    loop.advance(0.2);
    EXPECT_EQ(finished, 1);
    // The resume starts at frame 22050, one second at the file's 22050 Hz.
    EXPECT_EQ(output->starts, (std::vector<int64_t>{0, 22050}));
    EXPECT_EQ(output->lastRate, 22050);

    ASSERT_TRUE(player->play()); // from the start again after a natural end
    loop.advance(1.0);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    loop.advance(10);
    EXPECT_EQ(finished, 1);

    // A player released while playing never calls back.
    auto dropped = AudioPlayer::createWithContentsOfFile(wav);
    dropped->onFinish = [&](bool) { ++finished; };
    dropped->play();
    // The player is destroyed while its end is still due, and advancing the loop must not reach
    // its onFinish.
    dropped.reset();
    loop.advance(5);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioPlayerTest, PlaysBytesOfAnyFormatAndStaysEmptyOnBadInput) {
    // The label given with the data is what the play log records.
    auto player = AudioPlayer::createWithData(fileBytes(wav), "intro");
    ASSERT_TRUE(player->isValid());
    EXPECT_NEAR(player->duration(), 3.0, 1e-9);
    EXPECT_EQ(player->pcm()->channels, 2);
    EXPECT_TRUE(player->play());
    EXPECT_EQ(AudioPlayer::playLog().back().label, "intro");

    std::ofstream(home.path() / "bad.mp3") << "no sound here";
    LogCapture log;
    // Bad bytes behind an mp3 name, a missing file, empty data and a player with no source; each
    // must refuse every call.
    for (auto& bad : {AudioPlayer::createWithContentsOfFile((home.path() / "bad.mp3").string()),
                      AudioPlayer::createWithContentsOfFile((home.path() / "missing.caf").string()),
                      AudioPlayer::createWithData({}), AudioPlayer::create()}) {
        EXPECT_FALSE(bad->isValid());
        EXPECT_FALSE(bad->prepareToPlay());
        EXPECT_EQ(bad->duration(), 0);
        EXPECT_FALSE(bad->play());
        EXPECT_FALSE(bad->isPlaying());
    }
    // The failed players added nothing to the play log, which still holds only the intro entry.
    EXPECT_EQ(AudioPlayer::playLog().size(), 1u);
    // The files that could not be opened are logged with the reason.
    auto lines = log.linesFrom("player: ");
    // Three lines for four players: the player from create() has no source and logs nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "player: cannot play bad.mp3: status 'typ?'");
    EXPECT_EQ(lines[1], "player: cannot play missing.caf: status -43");
    EXPECT_EQ(lines[2], "player: cannot play <data>: status 'dta?'");
}

} // namespace
