/*
 * Runs SceneMixFlow's shared instance against WAV files and a Client whose callbacks append to a
 * ScreenLog. Each test then waits on the main run loop until the flow is no longer mixing. The
 * tests check the slice length derived from the recording. They check that only the newest of
 * overlapping requests is played and reported to whenIdle. They also check that failures remove
 * the activity indicator, report their status and keep the earlier mix file.
 */
#include "ThirdTools/mixSound/ExtAudioFileMixer.h"
#include "app/SceneMixFlow.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioStatus.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::dominantFrequency;
using testsupport::readPcm;
using testsupport::sinePcm;
using testsupport::writeWav;

namespace {

// What the flow asked of the screen.
struct ScreenLog {
    // Activity texts that were shown, one for each request taken.
    std::vector<std::string> shown;
    std::vector<double> playedFrequency; // of the file handed to play, when it was handed
    std::vector<std::string> played;
    // Counts removeActivity calls: zero after a success in these tests, one after a failure.
    int removed = 0;
    std::vector<int32_t> failures;
};

class SceneMixFlowTest : public ::testing::Test {
  protected:
    void SetUp() override { core::ManualClock::install(); }

    // Each callback holds the shared log, so the log stays alive as long as the flow keeps the
    // client, even after the test's own pointer is gone.
    static SceneMixFlow::Client clientFor(const std::shared_ptr<ScreenLog>& log) {
        SceneMixFlow::Client c;
        c.showActivity = [log](const std::string& text) { log->shown.push_back(text); };
        c.play = [log](const std::string& path) {
            log->played.push_back(path);
            auto pcm = readPcm(path);
            // Measured at hand-off, so a later mix that overwrites the same path cannot change
            // what was recorded as played.
            log->playedFrequency.push_back(pcm ? dominantFrequency(*pcm) : 0);
        };
        c.removeActivity = [log] { ++log->removed; };
        c.failed = [log](int32_t status) { log->failures.push_back(status); };
        return c;
    }

    static void waitUntilIdle() {
        // Fails the test rather than hanging if the flow never goes idle within the limit.
        ASSERT_TRUE(core::RunLoop::main().runUntil([] { return !SceneMixFlow::shared().isMixing(); }, 120));
    }

    std::string path(const std::string& name) const { return (core::Paths::documents() / name).string(); }

    testsupport::TempHome home;
};

} // namespace

TEST_F(SceneMixFlowTest, SliceRunsOneSecondPastTheRecordingsWholeSeconds) {
    struct Case {
        double seconds;
        int d;
    } cases[] = {{5.9, 5}, {59.5, 59}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::string rec = path("tempRecordAudio.wav");
        ASSERT_TRUE(writeWav(rec, sinePcm(440, 44100, 2, c.seconds, 0.3)));
        auto log = std::make_shared<ScreenLog>();
        SceneMixFlow::shared().mixSound(8, rec, clientFor(log));
        waitUntilIdle();

        EXPECT_EQ(log->shown, std::vector<std::string>{"正在变声..."});
        EXPECT_EQ(log->played, std::vector<std::string>{SceneMixFlow::mixPath()});
        EXPECT_TRUE(log->failures.empty());
        auto slice = readPcm(ExtAudioFileMixer::slicePath());
        ASSERT_TRUE(slice);
        // Exactly d + 1 s: the AAC coder's priming and padding are not sound.
        EXPECT_EQ(slice->frames(), int64_t(c.d + 1) * slice->sampleRate);
        auto mix = readPcm(SceneMixFlow::mixPath());
        ASSERT_TRUE(mix);
        EXPECT_EQ(mix->sampleRate, 11025);
        EXPECT_EQ(mix->channels, 2);
        EXPECT_EQ(mix->frames(), int64_t(c.d + 1) * 11025);
    }
}

// Requests made while a mix runs: only the newest one is mixed last and played,
// and what is played is its finished mix. Save and send wait for it.
TEST_F(SceneMixFlowTest, NewestOfQuickRequestsIsTheOnlyOnePlayed) {
    const std::string rec = path("tempRecordAudio.wav");
    ASSERT_TRUE(writeWav(rec, testsupport::silencePcm(44100, 2, 2.0)));
    const double freqs[] = {300, 700, 1200};
    for (double f : freqs)
        ASSERT_TRUE(writeWav(path(std::to_string(int(f)) + ".wav"), sinePcm(f, 44100, 2, 4.0)));

    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        auto log = std::make_shared<ScreenLog>();
        // The requests are issued back to back with no loop pass between them, so the later ones
        // arrive while the flow is still mixing.
        for (int i = 0; i < n; ++i)
            SceneMixFlow::shared().mixWithScene(path(std::to_string(int(freqs[i])) + ".wav"), rec,
                                                clientFor(log));
        EXPECT_TRUE(SceneMixFlow::shared().isMixing());
        int idleCalls = 0;
        double idleFrequency = 0;
        // Registered while mixing, this must fire once, after play, with the newest mix already on
        // disk.
        SceneMixFlow::shared().whenIdle([&](bool ready) {
            ++idleCalls;
            EXPECT_TRUE(ready);
            EXPECT_EQ(log->played.size(), 1u); // after the playback was asked for
            idleFrequency = dominantFrequency(readPcm(SceneMixFlow::mixPath()).value_or(media::PcmBuffer{}));
        });
        waitUntilIdle();

        const double want = freqs[n - 1];
        // Every request shows the indicator, but only one playback follows.
        EXPECT_EQ(log->shown.size(), size_t(n));
        ASSERT_EQ(log->played.size(), 1u);
        // A 2 % tolerance: 1200 Hz within 24 Hz for n = 3, and 700 Hz within 14 Hz for n = 2.
        EXPECT_NEAR(log->playedFrequency[0], want, want * 0.02);
        EXPECT_EQ(idleCalls, 1);
        EXPECT_NEAR(idleFrequency, want, want * 0.02);
        EXPECT_EQ(log->removed, 0);
        auto mix = readPcm(SceneMixFlow::mixPath());
        ASSERT_TRUE(mix);
        EXPECT_NEAR(mix->seconds(), 3.0, 0.05); // 2 s of voice: a 3-s slice
    }
    // Idle now: a waiter is answered at once.
    bool answered = false;
    SceneMixFlow::shared().whenIdle([&](bool ready) { answered = ready; });
    EXPECT_TRUE(answered);
}

TEST_F(SceneMixFlowTest, FailedMixRemovesTheIndicatorPlaysNothingAndKeepsTheEarlierMix) {
    const std::string good = path("good.wav"), three = path("three.wav");
    ASSERT_TRUE(writeWav(good, sinePcm(440, 44100, 2, 1.2)));
    ASSERT_TRUE(writeWav(three, sinePcm(440, 44100, 3, 1.2)));
    // Each case is one way to fail: a three-channel recording, a scene file that does not exist,
    // and a scene index with no scene sound. A k of 0 sends the case through mixWithScene with its
    // scene path.
    struct Case {
        int k;
        std::string scene, recording;
        int32_t want;
    } cases[] = {
        {8, "", three, media::status::InvalidDataFormat},
        {0, path("missing.mp3"), good, ExtAudioFileMixer::kSliceExportFailed},
        {3, "", good, SceneMixFlow::kNoSceneSound},
    };
    const std::string earlier = "an earlier mix";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // Restored before each case, so every failure is checked against the same earlier content.
        ASSERT_TRUE(core::Files::writeAtomic(SceneMixFlow::mixPath(), earlier));
        auto log = std::make_shared<ScreenLog>();
        if (c.k)
            SceneMixFlow::shared().mixSound(c.k, c.recording, clientFor(log));
        else
            SceneMixFlow::shared().mixWithScene(c.scene, c.recording, clientFor(log));
        waitUntilIdle();

        EXPECT_EQ(log->shown.size(), 1u);
        EXPECT_EQ(log->removed, 1);
        EXPECT_EQ(log->failures, std::vector<int32_t>{c.want});
        EXPECT_TRUE(log->played.empty());
        EXPECT_EQ(core::Files::read(SceneMixFlow::mixPath()).value_or(""), earlier);
        bool ready = true;
        SceneMixFlow::shared().whenIdle([&](bool r) { ready = r; });
        // After a failed mix a waiter is answered with false, unlike the true given after a
        // success.
        EXPECT_FALSE(ready);
    }
}
