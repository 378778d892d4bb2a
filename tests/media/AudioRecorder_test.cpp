/*
 * Drives AudioRecorder under a manual clock and the main run loop: scripted or file inputs feed
 * it, loop.advance moves recording time, and each test reads back the WAV it wrote. The fixture
 * installs the clock and a recording category before each test, so every recorder starts alike and
 * writes to one path in a temporary home. The tests cover rate and channel conversion, the finish
 * callback's delivery through the main queue, refusals that leave no file, metering, and replacing
 * or deleting the file.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioInput.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/FileAudioInput.h"
#include "platform/media/ScriptedAudioInput.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace media;
using namespace testsupport;

namespace {

// The file settings are 16-bit little-endian integer PCM at 44.1 kHz stereo. The header checks
// further down expect exactly these values.
nlohmann::json phoneSettings() {
    return {{AVFormatIDKey, kFormatLinearPCM},  {AVSampleRateKey, 44100.0},
            {AVNumberOfChannelsKey, 2},         {AVLinearPCMBitDepthKey, 16},
            {AVEncoderBitRateKey, 96},          {AVEncoderAudioQualityKey, 127},
            {AVLinearPCMIsBigEndianKey, false}, {AVLinearPCMIsFloatKey, false}};
}

class AudioRecorderTest : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        // Installed before any recorder exists so that currentTime and the recorded length follow
        // loop.advance rather than wall time.
        clock = core::ManualClock::install();
        // Set here because a recorder refuses to record under the playback-only categories, as the
        // refusal test shows.
        AudioSession::sharedInstance().setCategory(AudioSession::Category::PlayAndRecord);
        path = (home.path() / "rec.wav").string();
    }
    std::shared_ptr<AudioRecorder> makeRecorder() {
        auto r = AudioRecorder::create(path, phoneSettings());
        EXPECT_TRUE(r);
        return r;
    }
    TempHome home;
    std::shared_ptr<core::ManualClock> clock;
    core::RunLoop& loop = core::RunLoop::main();
    std::string path;
};

TEST_F(AudioRecorderTest, RecordsClockTimeOfConvertedSoundIntoAWav) {
    // A 48 kHz mono microphone; the file is 44.1 kHz stereo.
    AudioInput::setDefaultInput(ScriptedAudioInput::sine(700, 0.5, 48000, 1));
    auto recorder = makeRecorder();
    std::vector<bool> finished;
    recorder->onFinish = [&](bool ok) { finished.push_back(ok); };

    ASSERT_TRUE(recorder->record());
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_FALSE(recorder->record()) << "a second record while recording";
    loop.advance(2.0);
    EXPECT_NEAR(recorder->currentTime(), 2.0, 1e-9);
    loop.advance(1.0);
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(finished.empty()) << "the finish arrives through the main queue";
    // One pass of the main loop delivers the single queued finish, which reports success.
    loop.runOnce();
    EXPECT_EQ(finished, std::vector<bool>{true});

    auto bytes = fileBytes(path);
    // 44 bytes is the canonical RIFF/WAVE header. The data size at offset 40 equals the rest of
    // the file, so only samples follow the header.
    ASSERT_GE(bytes.size(), 44u);
    // Offsets follow the standard WAVE header: 22 holds the channel count, 24 the sample rate and
    // 34 the bits per sample. Offset 4 holds the RIFF size, which counts everything after the
    // first eight bytes.
    EXPECT_EQ(le16(bytes, 22), 2);
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le16(bytes, 34), 16);
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    auto pcm = readPcm(path);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_NEAR(pcm->seconds(), 3.0, 0.005);
    // The 48 kHz tone is resampled to 44.1 kHz and still measures 700 Hz within 2 Hz. The mono
    // source is copied identically into both channels.
    EXPECT_NEAR(dominantFrequency(*pcm, 1), 700, 2);
    EXPECT_EQ(maxChannelDifference(*pcm, 0, 1), 0);

    // The next recording replaces the file when it stops: until then a reader
    // (a transform still running) finds the last one whole. Deleting it needs
    // a stopped recorder.
    AudioInput::setDefaultInput(nullptr);
    const double before = readPcm(path)->seconds();
    ASSERT_TRUE(recorder->record());
    EXPECT_FALSE(recorder->deleteRecording());
    loop.advance(0.5);
    EXPECT_EQ(readPcm(path)->seconds(), before);
    recorder->stop();
    // After stop the file holds only the new half-second take, not the old three seconds with the
    // new take added.
    EXPECT_NEAR(readPcm(path)->seconds(), 0.5, 0.001);
    EXPECT_TRUE(recorder->deleteRecording());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AudioRecorderTest, RefusesWithoutARecordingCategoryOrInputAndCreatesNothing) {
    auto& session = AudioSession::sharedInstance();
    // Each case pairs a session category and input availability with whether record should
    // succeed. Only Record with an input present records here.
    struct Case {
        AudioSession::Category category;
        bool input;
        bool records;
    } cases[] = {{AudioSession::Category::Playback, true, false},
                 {AudioSession::Category::SoloAmbient, true, false},
                 {AudioSession::Category::Ambient, true, false},
                 {AudioSession::Category::PlayAndRecord, false, false},
                 {AudioSession::Category::Record, true, true}};
    for (const auto& c : cases) {
        session.setCategory(c.category);
        session.setInputAvailable(c.input);
        auto recorder = makeRecorder();
        EXPECT_EQ(recorder->record(), c.records) << AudioSession::name(c.category);
        recorder->stop();
        EXPECT_EQ(std::filesystem::exists(path), c.records) << AudioSession::name(c.category);
        std::filesystem::remove(path);
        // No file whose name starts with the recording's name, such as a temporary sibling, may
        // remain after a refusal or after the recorded file is removed.
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with("rec.wav")) << entry.path();
    }

    std::string why;
    auto settings = phoneSettings();
    settings[AVLinearPCMIsFloatKey] = true;
    EXPECT_FALSE(AudioRecorder::create(path, settings, &why));
    EXPECT_FALSE(why.empty());
}

TEST_F(AudioRecorderTest, MetersTellSilenceFromALoudSine) {
    AudioInput::setDefaultInput(nullptr); // silence
    auto quiet = makeRecorder();
    quiet->setMeteringEnabled(true);
    ASSERT_TRUE(quiet->record());
    loop.advance(0.1);
    quiet->updateMeters();
    EXPECT_EQ(quiet->peakPowerForChannel(0), -160.0f);
    EXPECT_EQ(quiet->averagePowerForChannel(0), -160.0f);
    quiet->stop();

    AudioInput::setDefaultInput(ScriptedAudioInput::sine(1000, 1.0, 44100, 2));
    auto loud = makeRecorder();
    ASSERT_TRUE(loud->record());
    loop.advance(0.1);
    loud->updateMeters();
    // Before metering is switched on, updateMeters leaves the floor value even for a full-scale
    // tone.
    EXPECT_EQ(loud->peakPowerForChannel(0), -160.0f) << "metering is off";
    loud->setMeteringEnabled(true);
    loop.advance(0.1);
    loud->updateMeters();
    // A full-scale sine peaks at 0 dB. Its RMS is 1/√2 of the peak, and 20·log10(0.707) ≈ -3.01
    // dB.
    EXPECT_NEAR(loud->peakPowerForChannel(0), 0.0, 0.1);
    EXPECT_NEAR(loud->averagePowerForChannel(0), -3.01, 0.1);
    EXPECT_EQ(loud->peakPowerForChannel(5), -160.0f);
    loud->stop();
}

TEST_F(AudioRecorderTest, AFileCanStandInForTheMicrophone) {
    const auto source = (home.path() / "voice.wav").string();
    ASSERT_TRUE(writeSineWav(source, 350, 22050, 1, 1.0));
    auto input = FileAudioInput::open(source);
    ASSERT_TRUE(input);
    EXPECT_FALSE(FileAudioInput::open((home.path() / "none.wav").string()));

    auto recorder = makeRecorder();
    recorder->setInput(input);
    ASSERT_TRUE(recorder->record());
    loop.advance(1.5); // half a second past the file's end: silence
    recorder->stop();
    auto pcm = readPcm(path);
    ASSERT_TRUE(pcm);
    EXPECT_NEAR(pcm->seconds(), 1.5, 0.005);
    media::PcmBuffer head = *pcm, tail = *pcm;
    // The head keeps the first 0.9 s (39690 frames × 2 = 79380 samples). The tail drops the first
    // 1.05 s. This leaves a 50 ms margin on each side of the source's end at 1.0 s.
    head.samples.resize(size_t(44100 * 0.9) * 2);
    tail.samples.erase(tail.samples.begin(), tail.samples.begin() + size_t(44100 * 1.05) * 2);
    EXPECT_NEAR(dominantFrequency(head), 350, 2);
    EXPECT_LT(rms(tail), 0.001);
}

} // namespace
