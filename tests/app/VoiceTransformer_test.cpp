// Callbacks and jobs are written with designated initializers that leave
// the members a test does not need at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "app/VoicePreset.h"
#include "app/VoiceTransformer.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "tests/app/VoiceAudio.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>

using namespace voicetest;
using testsupport::dominantFrequency;
using testsupport::fileBytes;
using testsupport::le16;
using testsupport::le32;
using testsupport::silencePcm;
using testsupport::sinePcm;

namespace {

// Each test gets a fresh temporary home, a manual clock, the three cache folders the transformer
// writes into, and a recording path in Recorders that the test fills with writeWav.
class VoiceTransformerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        // These are created up front so the tests that list SaveRecorders and Recorders read an
        // existing folder, even when nothing was saved.
        for (const char* f : {"Recorders", "SaveRecorders", "Mp3Recorders"})
            core::Files::createFolder(core::Paths::caches() / f);
        recording = (core::Paths::caches() / "Recorders" / "tempRecordAudio.wav").string();
    }

    // The output's header, checked to be the canonical one, and its sound.
    media::PcmBuffer transformed(const TransformSettings& s) {
        // value_or("") keeps a failed transform from throwing bad_optional_access. The header
        // check and readPcm then run on an empty path, and the test fails through its
        // expectations.
        auto out = VoiceTransformer::transform(recording, s, false);
        EXPECT_TRUE(out);
        expectCanonicalHeader(out.value_or(""));
        // An unreadable output comes back as an empty PcmBuffer, so the callers' length checks
        // fail instead of crashing.
        return testsupport::readPcm(out.value_or("")).value_or(media::PcmBuffer{});
    }

    // Requires the canonical layout: "data" at byte 36, so samples start at 44; 44.1 kHz, 2
    // channels, 16 bits. Example: 1 s of stereo gives a data length of 176400 and a RIFF size of
    // 176436. Returns the data length, or 0 when the file is shorter than a header.
    static uint32_t expectCanonicalHeader(const std::string& path) {
        auto b = fileBytes(path);
        EXPECT_GE(b.size(), 44u);
        if (b.size() < 44) return 0;
        EXPECT_EQ(testsupport::tagAt(b, 36), "data");
        EXPECT_EQ(le32(b, 24), 44100u);
        EXPECT_EQ(le16(b, 22), 2u);
        EXPECT_EQ(le16(b, 34), 16u);
        EXPECT_EQ(le32(b, 40), b.size() - 44);
        EXPECT_EQ(le32(b, 4), le32(b, 40) + 36);
        return le32(b, 40);
    }

    // The main loop is pumped until no worker is running. One more turn then delivers callbacks
    // posted to the main loop just before the count reached zero.
    void waitForWorkers() {
        core::RunLoop::main().runUntil([] { return VoiceTransformer::running() == 0; }, 60);
        core::RunLoop::main().runOnce();
    }

    testsupport::TempHome home;
    std::string recording;
};

// 44.1 kHz stereo 16-bit, with a filler chunk before the samples.
constexpr double kRate = 44100;

} // namespace

// Presets 2 to 5 shift the tone by -3, 4, 7 and -2 semitones. For preset 4 the expected pitch is
// 440 · 2^(7/12) ≈ 659.3 Hz, within 1 % on both channels. The 88200 frames must stay within 441.
TEST_F(VoiceTransformerTest, PitchPresetsShiftBySemitonesAndKeepTheLength) {
    writeWav(recording, sinePcm(440, 44100, 2, 2.0));
    const size_t inFrames = size_t(2.0 * kRate);
    for (int k : {2, 3, 4, 5}) {
        auto settings = VoicePreset::storedSettings(k);
        auto out = transformed(settings);
        EXPECT_NEAR(double(out.frames()), double(inFrames), inFrames * 0.005) << k;
        double want = 440 * std::pow(2.0, settings.tone / 12.0);
        EXPECT_NEAR(dominantFrequency(out, 0), want, want * 0.01) << k;
        EXPECT_NEAR(dominantFrequency(out, 1), want, want * 0.01) << k;
    }
}

// Speeds of -30 % and +50 % mean tempos of 0.7 and 1.5. The 88200 input frames become about 126000
// and 58800, while the 300 Hz pitch is kept within 3 Hz.
TEST_F(VoiceTransformerTest, SlowAndQuickChangeTheLengthByTheirTempo) {
    writeWav(recording, sinePcm(300, 44100, 2, 2.0));
    const double inFrames = 2.0 * kRate;
    for (auto [k, tempo] : {std::pair{6, 0.7}, std::pair{7, 1.5}}) {
        auto out = transformed(VoicePreset::storedSettings(k));
        EXPECT_NEAR(double(out.frames()), inFrames / tempo, inFrames * 0.005) << k;
        EXPECT_NEAR(dominantFrequency(out, 0), 300, 3) << k;
    }
}

TEST_F(VoiceTransformerTest, KeepsEverySampleAndFeedsNoHeaderBytes) {
    // Silence behind a header of non-zero bytes: any header byte fed as a
    // sample would show as noise. Then a tone whose end must survive.
    auto pcm = silencePcm(44100, 2, 1.0);
    auto tone = sinePcm(500, 44100, 2, 1.0, 0.8);
    pcm.samples.insert(pcm.samples.end(), tone.samples.begin(), tone.samples.end());
    writeWav(recording, pcm);
    auto out = transformed({});
    // The output is within 64 frames of the 88200 input frames.
    EXPECT_NEAR(double(out.frames()), 2.0 * kRate, 64);
    int loudest = 0;
    // The first 0.9 s holds 79380 interleaved values. Every one must stay within ±2, which a
    // misread header byte would break.
    for (size_t i = 0; i < size_t(0.9 * kRate) * 2; ++i)
        loudest = std::max(loudest, std::abs(int(out.samples[i])));
    EXPECT_LE(loudest, 2);
    double tail = 0;
    for (size_t i = out.samples.size() - 2000; i < out.samples.size(); ++i)
        tail += std::abs(out.samples[i]);
    // The mean magnitude of the last 2000 samples must exceed 30 % of the tone's 0.8 amplitude,
    // about 7864, so the tone's end was not cut off.
    EXPECT_GT(tail / 2000, 0.3 * 0.8 * 32767);
}

// SoundTouch gets a long recording in small blocks: one call with the whole
// file makes it move the same samples again and again.
TEST_F(VoiceTransformerTest, FeedsTheProcessorBlockByBlock) {
    writeWav(recording, sinePcm(440, 44100, 2, 10.0));
    // The largest-block figure is a static high-water mark, so it is reset before this transform
    // alone is measured.
    VoiceTransformer::resetLargestBlockFed();
    auto out = transformed(VoicePreset::storedSettings(3));
    // 10 s at 44.1 kHz is 441000 frames, kept within 64.
    EXPECT_NEAR(double(out.frames()), 10.0 * kRate, 64);
    EXPECT_GT(VoiceTransformer::largestBlockFed(), 0u);
    EXPECT_LE(VoiceTransformer::largestBlockFed(), 4096u);
}

// A speed of -100 or -250, or a third field of -100, all end at -95 %, which is a tempo of 0.05.
// The 4410 input frames become about 88200, within 3 %. The third field therefore acts on tempo as
// well.
TEST_F(VoiceTransformerTest, ChangesOfMinusHundredPercentOrLessAreClamped) {
    writeWav(recording, sinePcm(400, 44100, 2, 0.1));
    const double inFrames = 0.1 * kRate;
    // The lowest change is -95 %: 20 times as long.
    for (TransformSettings s :
         {TransformSettings{-100, 0, 0}, TransformSettings{-250, 0, 0}, TransformSettings{0, 0, -100}}) {
        auto out = transformed(s);
        EXPECT_NEAR(double(out.frames()), inFrames * 20, inFrames * 20 * 0.03) << s.speed << " " << s.zheng;
    }
}

TEST_F(VoiceTransformerTest, UnreadableRecordingWritesNothing) {
    testsupport::LogCapture log;
    // The recording file does not exist yet at this point.
    EXPECT_FALSE(VoiceTransformer::transform(recording, {}, false)); // missing
    core::Files::writeAtomic(recording, std::string("not a sound file at all"));
    EXPECT_FALSE(VoiceTransformer::transform(recording, {}, true));
    // Each failure is logged with its reason.
    EXPECT_EQ(
        log.linesFrom("transform: "),
        (std::vector<std::string>{"transform: tempRecordAudio.wav not transformed: no such file",
                                  "transform: tempRecordAudio.wav not transformed: not a WAV or CAF file"}));
    // A recording with no samples still gives a 44-byte output whose data length is 0.
    writeWav(recording, silencePcm(44100, 2, 0)); // header only: an empty but complete output
    auto out = VoiceTransformer::transform(recording, {}, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(expectCanonicalHeader(*out), 0u);
    // transform itself leaves the preview copy unwritten.
    EXPECT_FALSE(core::Files::exists(VoiceTransformer::previewCopy()));
}

// The preview worker reports the output path to setUploadRecordURL first, then to previewReady on
// the main thread. The preview copy must be byte for byte the output.
TEST_F(VoiceTransformerTest, PreviewWorkerWritesBothFilesAndPlaysOnTheMainThread) {
    writeWav(recording, sinePcm(440, 44100, 2, 1.0));
    std::vector<std::string> calls;
    bool onMain = true;
    auto t = VoiceTransformer::create({
        .setUploadRecordURL = [&](const std::string& p) { calls.push_back("url " + p); },
        .previewReady =
            [&](const std::string& p) {
                // This accumulates, so a single call off the main thread makes onMain false.
                onMain = onMain && core::RunLoop::main().isMainThread();
                calls.push_back("listen " + p);
            },
    });
    t->startChangeRecord({.recordURL = recording, .settings = VoicePreset::storedSettings(3)});
    waitForWorkers();
    auto out = VoiceTransformer::outputPath().string();
    EXPECT_EQ(calls, (std::vector<std::string>{"url " + out, "listen " + out}));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(fileBytes(out), fileBytes(VoiceTransformer::previewCopy()));
}

// The owner is destroyed right after the start. The worker still writes the output, but neither
// callback may run.
TEST_F(VoiceTransformerTest, ResultsAreDroppedOnceTheOwnerHasGone) {
    writeWav(recording, sinePcm(440, 44100, 2, 0.5));
    int calls = 0;
    auto t = VoiceTransformer::create({.setUploadRecordURL = [&](const std::string&) { ++calls; },
                                       .previewReady = [&](const std::string&) { ++calls; }});
    t->startChangeRecord({.recordURL = recording});
    t.reset();
    waitForWorkers();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(core::Files::exists(VoiceTransformer::outputPath()));
}

// Each worker ends a failed transform with its own report: the preview
// releases the caller, a save ends without a file, a send fails.
TEST_F(VoiceTransformerTest, FailedTransformIsReportedByEachWorker) {
    // No recording is ever written, so all three workers fail. Each one must report through its
    // own failure path and through no success callback.
    int failed = 0, sendFailed = 0, other = 0;
    std::vector<std::optional<std::string>> saves;
    auto t = VoiceTransformer::create(
        {.setUploadRecordURL = [&](const std::string&) { ++other; },
         .previewReady = [&](const std::string&) { ++other; },
         .transformFailed = [&] { ++failed; },
         .saveFinished = [&](const std::optional<std::string>& s) { saves.push_back(s); },
         .willSend = [&] { ++other; },
         .sendFailed = [&] { ++sendFailed; },
         .upload = [&](const std::string&, const std::string&, const std::string&) { ++other; }});
    t->startChangeRecord({.recordURL = recording});
    // isSaveOrSend true starts the save worker, and false starts the send worker.
    t->startBeforeUPLoadChangeRecord({.recordURL = recording, .isSaveOrSend = true});
    t->startBeforeUPLoadChangeRecord({.recordURL = recording, .isSaveOrSend = false});
    waitForWorkers();
    EXPECT_EQ(failed, 1);
    // The save reports exactly once, with no path.
    EXPECT_EQ(saves, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(sendFailed, 1);
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(core::Files::list(core::Paths::caches() / "SaveRecorders").empty());
}

// Preset 14 is saved as an MP3 in SaveRecorders, and saveFinished gets its full path. mp3Frames
// walks valid layer III frames from byte 0 to the end, and the preview copy stays unwritten.
TEST_F(VoiceTransformerTest, SaveWorkerKeepsAnMp3UnderTheSavedName) {
    writeWav(recording, sinePcm(440, 44100, 2, 1.0));
    std::optional<std::string> saved;
    bool finished = false;
    auto t = VoiceTransformer::create({.saveFinished = [&](const std::optional<std::string>& s) {
        saved = s;
        finished = true;
    }});
    t->startBeforeUPLoadChangeRecord({.recordURL = recording, .kingOfVoice = 14, .isSaveOrSend = true});
    waitForWorkers();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(saved);
    auto names = core::Files::list(core::Paths::caches() / "SaveRecorders");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(*saved, (core::Paths::caches() / "SaveRecorders" / names[0]).string());
    // The saved name has 19 characters before the preset number and the ".mp3" extension.
    EXPECT_EQ(names[0].substr(19), "14.mp3");
    EXPECT_FALSE(mp3Frames(fileBytes(*saved)).empty());
    EXPECT_FALSE(core::Files::exists(VoiceTransformer::previewCopy()));
}

// The upload gets the output path, nameOfPost, and "index_expression_" followed by kingOfVoice.
TEST_F(VoiceTransformerTest, SendWorkerShowsTheIndicatorAndStartsTheUploadOnTheWorker) {
    writeWav(recording, sinePcm(440, 44100, 2, 0.5));
    // The indicator's call comes on the main thread, the upload's on the worker.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::thread::id uploadThread;
    auto t = VoiceTransformer::create({
        .willSend =
            [&] {
                std::lock_guard lock(mutex);
                calls.push_back("willSend");
            },
        .upload =
            [&](const std::string& out, const std::string& post, const std::string& image) {
                std::lock_guard lock(mutex);
                uploadThread = std::this_thread::get_id();
                calls.push_back("upload " + out + " " + post + " " + image);
            },
    });
    t->startBeforeUPLoadChangeRecord(
        {.recordURL = recording, .kingOfVoice = 3, .isSaveOrSend = false, .nameOfPost = "QQ"});
    waitForWorkers();
    std::lock_guard lock(mutex);
    // The two calls come from different threads with no fixed order, so they are sorted before
    // comparing.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"upload " + VoiceTransformer::outputPath().string() +
                                                   " QQ index_expression_3",
                                               "willSend"}));
    EXPECT_NE(uploadThread, std::this_thread::get_id());
}

TEST_F(VoiceTransformerTest, TwoTransformsStartedTogetherLeaveOneCompleteOutput) {
    writeWav(recording, sinePcm(440, 44100, 2, 3.0));
    // These are the byte lengths of each preset's output at 2 bytes a sample. They are compared
    // with the data length in the shared output's header.
    const size_t slow = transformed(VoicePreset::storedSettings(6)).samples.size() * 2;
    const size_t quick = transformed(VoicePreset::storedSettings(7)).samples.size() * 2;
    // The output is removed so that what is found afterwards can only come from the two workers.
    core::Files::remove(VoiceTransformer::outputPath());
    auto t = VoiceTransformer::create({});
    t->startChangeRecord({.recordURL = recording, .settings = VoicePreset::storedSettings(6)});
    t->startBeforeUPLoadChangeRecord(
        {.recordURL = recording, .settings = VoicePreset::storedSettings(7), .isSaveOrSend = false});
    waitForWorkers();
    // The header must be complete and match one whole run, not a mix of both.
    const uint32_t length = expectCanonicalHeader(VoiceTransformer::outputPath());
    EXPECT_TRUE(length == slow || length == quick) << length;
    // Recorders must end holding exactly these two names, with no other file left there.
    EXPECT_EQ(core::Files::list(core::Paths::caches() / "Recorders"),
              (std::vector<std::string>{"tempRecordAudio.wav", "upLoad.wav"}));
}
