/*
 * Drives CL_AudioRecorder with a manual clock and a scripted 440 Hz microphone. The tests check
 * when a start is refused, which folders and file a start creates, the delayed finish after a
 * stop, the WAV format written and the meter callback. SetUp builds a fresh recorder for each
 * test, and its finish block appends its success flag to finished, so a test reads both the number
 * of finishes and their results from that vector. Time moves only when a test advances the main
 * run loop, which lets a test stop at an exact recorded length.
 */
#include "app/CL_AudioRecorder.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ScriptedAudioInput.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using media::AudioSession;

namespace {

class CL_AudioRecorderTest : public ::testing::Test {
  protected:
    // The manual clock is installed before the recorder is built, so every timer the recorder
    // starts runs on time the test controls. PlayAndRecord is a category the recorder accepts, so
    // startRecord succeeds unless a test changes the category.
    void SetUp() override {
        core::ManualClock::install();
        AudioSession::sharedInstance().setCategory(AudioSession::Category::PlayAndRecord);
        // A mono microphone at another rate: the file is 44.1 kHz stereo all the same.
        media::AudioInput::setDefaultInput(media::ScriptedAudioInput::sine(440, 0.5, 48000, 1));
        recorder =
            CL_AudioRecorder::initWithFinishRecordingBlockEncodeErrorRecordingBlockReceivedRecordingBlock(
                [this](CL_AudioRecorder&, bool ok) { finished.push_back(ok); }, nullptr, nullptr);
    }

    // The screen's release: through the serial queue "stopQueue" to the main queue.
    void releaseThroughStopQueue() {
        // handedBack is set on the main queue only after stopRecord returns, so runUntil returns
        // once the stop has been issued on the main thread.
        bool handedBack = false;
        auto queue = core::Queue::serial("stopQueue");
        queue->async([this, &handedBack] {
            core::Queue::main()->async([this, &handedBack] {
                recorder->stopRecord();
                handedBack = true;
            });
        });
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return handedBack; }, 30));
    }

    testsupport::TempHome home;
    std::shared_ptr<CL_AudioRecorder> recorder;
    std::vector<bool> finished;
};

} // namespace

TEST_F(CL_AudioRecorderTest, HoldOfThreeSecondsRecordsThreePointOneSeconds) {
    auto& loop = core::RunLoop::main();
    ASSERT_TRUE(recorder->startRecord());
    EXPECT_EQ(recorder->recorderingPath(),
              (core::Paths::caches() / "Recorders" / "tempRecordAudio.wav").string());
    for (const char* f : {"Recorders", "mixRecorder", "SaveRecorders", "Mp3Recorders", "usuallyUseVoice"})
        EXPECT_TRUE(core::Files::isFolder(core::Paths::caches() / f)) << f;

    // One second, a refused second start, then two more seconds puts the release at 3.0 s of
    // recording.
    loop.advance(1.0);
    EXPECT_FALSE(recorder->startRecord()); // a second start changes nothing
    loop.advance(2.0);
    releaseThroughStopQueue();
    // The recorder keeps recording for a short tail after stopRecord: it is still on at 0.05 s and
    // off by 0.11 s. That tail is why 3.0 s of holding yields the 3.1 s length checked below.
    loop.advance(0.05);
    EXPECT_TRUE(recorder->audioRecorder()->isRecording());
    loop.advance(0.06);
    loop.runOnce();
    EXPECT_FALSE(recorder->audioRecorder()->isRecording());
    EXPECT_EQ(finished, std::vector<bool>{true});

    // The microphone is 48 kHz mono but the file must be 44.1 kHz stereo, so the recorder
    // converts, and channel 1 must still carry the 440 Hz tone.
    auto pcm = testsupport::readPcm(recorder->recorderingPath());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_NEAR(pcm->seconds(), 3.1, 0.01);
    EXPECT_NEAR(testsupport::dominantFrequency(*pcm, 1), 440, 2);
    auto bytes = testsupport::fileBytes(recorder->recorderingPath());
    // Bytes 34 and 35 of a canonical WAV header hold bits per sample, so 16 confirms 16-bit PCM,
    // matching the settings.
    EXPECT_EQ(testsupport::le16(bytes, 34), 16u);
}

TEST_F(CL_AudioRecorderTest, StartIsRefusedWithoutARecordingSessionOrInput) {
    for (auto category : {AudioSession::Category::Playback, AudioSession::Category::SoloAmbient}) {
        AudioSession::sharedInstance().setCategory(category);
        EXPECT_FALSE(recorder->startRecord());
    }
    AudioSession::sharedInstance().setCategory(AudioSession::Category::Record);
    AudioSession::sharedInstance().setInputAvailable(false);
    EXPECT_FALSE(recorder->startRecord());
    // A refused start must leave nothing behind: no path, no folders under caches and no
    // underlying recorder object.
    EXPECT_EQ(recorder->recorderingPath(), "");
    EXPECT_TRUE(core::Files::list(core::Paths::caches()).empty()); // no folder, no file
    EXPECT_FALSE(recorder->audioRecorder());

    AudioSession::sharedInstance().setInputAvailable(true);
    EXPECT_TRUE(recorder->startRecord()); // the record-only category may record
}

TEST_F(CL_AudioRecorderTest, StopWhileIdleDoesNothingAndStopAndDeleteRemovesTheFile) {
    auto& loop = core::RunLoop::main();
    // A stop before any start must not call the finish block, even after time passes.
    recorder->stopRecord();
    loop.advance(0.2);
    EXPECT_TRUE(finished.empty());

    ASSERT_TRUE(recorder->startRecord());
    loop.advance(1.0);
    // The delete variant still reports a successful finish, and afterwards deletedRecording is set
    // and the file is gone.
    recorder->stopAndDeleteRecord();
    loop.advance(0.1);
    loop.runOnce();
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_TRUE(recorder->deletedRecording());
    EXPECT_FALSE(core::Files::exists(recorder->recorderingPath()));
}

TEST_F(CL_AudioRecorderTest, SettingsAndMeterReadings) {
    auto s = recorder->recordingSettings();
    EXPECT_EQ(s[media::AVSampleRateKey], 44100.0);
    EXPECT_EQ(s[media::AVNumberOfChannelsKey], 2);
    EXPECT_EQ(s[media::AVLinearPCMBitDepthKey], 16);
    EXPECT_EQ(s[media::AVEncoderBitRateKey], 96);
    EXPECT_EQ(s[media::AVEncoderAudioQualityKey], 127);
    EXPECT_EQ(s[media::AVLinearPCMIsFloatKey], false);
    // No file has been counted before the first recording.
    EXPECT_EQ(recorder->m_audioFileCount(), 0);

    std::vector<float> peaks;
    recorder->setReceivedRecordingBlock(
        [&](CL_AudioRecorder&, float peak, float, float) { peaks.push_back(peak); });
    ASSERT_TRUE(recorder->startRecord());
    recorder->startReceivedRecordingCallBackTimer();
    core::RunLoop::main().advance(0.5);
    // At least four readings in half a second means the meter timer fires about every 0.125 s or
    // faster.
    ASSERT_GE(peaks.size(), 4u);
    EXPECT_NEAR(peaks.back(), 0.5, 0.05); // a sine of half scale
    recorder->stopRecord();
    core::RunLoop::main().advance(0.2);
    size_t seen = peaks.size();
    core::RunLoop::main().advance(0.5);
    EXPECT_EQ(peaks.size(), seen); // the finish stopped the meter timer
}
