/*
 * Tests ExtAudioFileMixer at two levels: the static sample rule and PCM format filler alone, and
 * whole mixes of WAV files in the documents folder of a temporary home. expectMixOf checks every
 * sample of the overlap against mixSample, then checks the tail against the longer input. Further
 * cases cover the CAF layout and channel and rate combinations. Others check that refused inputs
 * leave an earlier mix and no stray files, and that returnAudioTime truncates to whole seconds.
 */
#include "ThirdTools/mixSound/ExtAudioFileMixer.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/media/AudioStatus.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using testsupport::readPcm;
using testsupport::sinePcm;
using testsupport::writeWav;

namespace {

class ExtAudioFileMixerTest : public ::testing::Test {
  protected:
    void SetUp() override { core::ManualClock::install(); }

    std::string path(const std::string& name) const { return (core::Paths::documents() / name).string(); }

    // Checks every sample of a mix against the rule applied to its two
    // inputs, decoded the way the mixer decodes them.
    static void expectMixOf(const std::string& first, const std::string& second, const std::string& out) {
        auto mixed = readPcm(out);
        ASSERT_TRUE(mixed);
        auto a = readPcm(first, mixed->sampleRate, mixed->channels);
        auto b = readPcm(second, mixed->sampleRate, mixed->channels);
        ASSERT_TRUE(a && b);
        const media::PcmBuffer& longer = a->frames() >= b->frames() ? *a : *b;
        // This counts samples, not frames: the shorter input's frames times the output channel
        // count. For example, 2 s of stereo at 11025 Hz gives 44100.
        const size_t both = size_t(std::min(a->frames(), b->frames())) * size_t(mixed->channels);
        // The mix is exactly as long as its longer input, neither padded nor cut.
        ASSERT_EQ(mixed->frames(), longer.frames());
        size_t wrong = 0;
        for (size_t i = 0; i < both; ++i)
            wrong += mixed->samples[i] != ExtAudioFileMixer::mixSample(a->samples[i], b->samples[i]);
        EXPECT_EQ(wrong, 0u) << "mixed part";
        // Past the shorter input the longer one comes through unchanged.
        EXPECT_TRUE(std::equal(mixed->samples.begin() + std::ptrdiff_t(both), mixed->samples.end(),
                               longer.samples.begin() + std::ptrdiff_t(both)))
            << "tail";
    }

    testsupport::TempHome home;
};

} // namespace

TEST(ExtAudioFileMixerRule, MixesSamplesByTheRule) {
    // The table pins the rule's outputs. Same-sign pairs grow by less than their sum and saturate
    // at 32767. A pair of -32768 comes out as -32767, so the negative end is also held to 32767 in
    // magnitude. Opposite signs give values such as 31 for 1000 and -1000.
    struct Case {
        int16_t a, b, want;
    } cases[] = {
        // Same sign (or both silent).
        {16384, 16384, 24576},
        {-16384, -16384, -24576},
        {100, 200, 300},
        {32767, 32767, 32767},
        {-32768, -32768, -32767},
        {0, 0, 0},
        // Opposite signs or one silent.
        {0, 1000, 1000},
        {0, -1000, -1000},
        {1000, -1000, 31},
        {16384, -16384, 8192},
        {1, -1, 1},
        {32767, -32768, 32766},
        {-32768, 0, -32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtAudioFileMixer::mixSample(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST(ExtAudioFileMixerRule, StaysInRangeForEveryPair) {
    // Steps of 257 hit both ends exactly (-32768 + 255 × 257 = 32767), which gives 256 values of
    // a. Steps of 263 give 250 values of b, about 64 000 pairs in all. ASSERT stops at the first
    // pair out of range.
    for (int a = -32768; a <= 32767; a += 257)
        for (int b = -32768; b <= 32767; b += 263) {
            int m = ExtAudioFileMixer::mixSample(int16_t(a), int16_t(b));
            ASSERT_LE(std::abs(m), 32767) << a << " + " << b;
        }
}

TEST(ExtAudioFileMixerRule, FillsThePcmRecord) {
    media::AudioFormat f;
    // A nonzero reserved value shows that the filler clears the field rather than leaving it
    // alone.
    f.reserved = 9;
    ExtAudioFileMixer::_setDefaultAudioFormatFlagsSampleRateNumChannels(f, 11025, 2);
    EXPECT_EQ(f.sampleRate, 11025.0);
    EXPECT_EQ(f.formatID, 0x6C70636Du); // 'lpcm'
    EXPECT_EQ(f.formatFlags, 12u);
    // With 16-bit samples, bytes per frame and per packet are 2 × channels: 4 for stereo here and
    // 2 for mono below, with one frame per packet.
    EXPECT_EQ(f.bytesPerPacket, 4u);
    EXPECT_EQ(f.framesPerPacket, 1u);
    EXPECT_EQ(f.bytesPerFrame, 4u);
    EXPECT_EQ(f.channelsPerFrame, 2u);
    EXPECT_EQ(f.bitsPerChannel, 16u);
    EXPECT_EQ(f.reserved, 0u);
    ExtAudioFileMixer::_setDefaultAudioFormatFlagsSampleRateNumChannels(f, 44100, 1);
    EXPECT_EQ(f.bytesPerPacket, 2u);
    EXPECT_EQ(f.bytesPerFrame, 2u);
    EXPECT_EQ(f.channelsPerFrame, 1u);
}

TEST_F(ExtAudioFileMixerTest, VoiceOverLongerSceneIsA4096ByteCafAsLongAsTheScene) {
    const std::string voice = path("voice.wav"), scene = path("scene.wav"), out = path("Mix.caf");
    ASSERT_TRUE(writeWav(voice, sinePcm(440, 44100, 2, 2.0, 0.4)));
    ASSERT_TRUE(writeWav(scene, sinePcm(1000, 44100, 2, 6.0, 0.4)));

    // Zero is success. The preferred rate of 11025 sets the output rate even though both inputs
    // are 44100 Hz.
    ASSERT_EQ(ExtAudioFileMixer::mixAudioAndAudioToFilePreferedSampleRate(voice, scene, out, 11025), 0);

    auto mixed = readPcm(out);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->sampleRate, 11025);
    EXPECT_EQ(mixed->channels, 2);
    // The 6-s scene sets the length: 66 150 frames at 11025 Hz.
    EXPECT_NEAR(mixed->seconds(), 6.0, 0.01);
    expectMixOf(voice, scene, out);

    // caff header, desc chunk, free padding, data chunk whose samples start at 4096.
    auto b = testsupport::fileBytes(out);
    ASSERT_GT(b.size(), 4096u);
    EXPECT_EQ(testsupport::tagAt(b, 0), "caff");
    EXPECT_EQ(testsupport::tagAt(b, 8), "desc");
    // The sample rate is a big-endian double at offset 20, after the 8-byte file header, the
    // 4-byte chunk type and the 8-byte chunk size. The format tag follows it at 28.
    uint64_t rateBits = testsupport::be64(b, 20);
    double rate;
    std::memcpy(&rate, &rateBits, 8);
    EXPECT_EQ(rate, 11025.0);
    EXPECT_EQ(testsupport::tagAt(b, 28), "lpcm");
    // The data chunk tag is at 4080 and its 8-byte size at 4084. A 4-byte edit count sits at 4092,
    // so the samples begin at 4096.
    EXPECT_EQ(testsupport::tagAt(b, 4080), "data");
    // Two channels of 16-bit samples take 4 bytes per frame, which is 264 600 bytes for the 6-s
    // mix.
    EXPECT_EQ(b.size() - 4096, size_t(mixed->frames()) * 4);
    EXPECT_EQ(testsupport::be64(b, 4084), b.size() - 4096 + 4); // edit count + samples

    // Written aside and renamed: nothing else is left in the folder.
    EXPECT_EQ(core::Files::list(core::Paths::documents()),
              (std::vector<std::string>{"Mix.caf", "scene.wav", "voice.wav"}));
}

// Inputs of one or two channels, either one longer, at given or chosen rates:
// every input reaches every output channel, with no read past a buffer.
TEST_F(ExtAudioFileMixerTest, MixesEveryChannelLayoutSampleForSample) {
    struct Case {
        int ch1, rate1;
        double secs1;
        int ch2, rate2;
        double secs2;
        float rate;
        int wantRate, wantChannels;
    } cases[] = {
        {1, 11025, 2.0, 2, 11025, 3.0, 11025, 11025, 2}, // mono voice, stereo scene
        {2, 11025, 3.0, 1, 11025, 1.0, 11025, 11025, 2}, // stereo voice, mono scene, voice longer
        {1, 44100, 1.5, 1, 22050, 1.0, 11025, 11025, 1}, // both mono
        {1, 8000, 1.0, 2, 22050, 0.7, 0, 22050, 2},      // rate 0: the higher file rate
        {2, 11025, 0.0, 2, 11025, 1.0, 11025, 11025, 2}, // an empty first input
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch1 << "ch+" << c.ch2 << "ch rate " << c.rate);
        const std::string first = path("a.wav"), second = path("b.wav"), out = path("Mix.caf");
        ASSERT_TRUE(writeWav(first, sinePcm(440, c.rate1, c.ch1, c.secs1, 0.6)));
        ASSERT_TRUE(writeWav(second, sinePcm(1300, c.rate2, c.ch2, c.secs2, 0.6)));
        // In the rate-0 case the output takes the higher of the two file rates, 22050 over 8000.
        // In these cases the output has two channels whenever either input is stereo.
        ASSERT_EQ(ExtAudioFileMixer::mixAudioAndAudioToFilePreferedSampleRate(first, second, out, c.rate), 0);
        auto mixed = readPcm(out);
        ASSERT_TRUE(mixed);
        EXPECT_EQ(mixed->sampleRate, c.wantRate);
        EXPECT_EQ(mixed->channels, c.wantChannels);
        expectMixOf(first, second, out);
        // Both inputs reach both output channels, with a mono input spread to each. So the two
        // channels come out equal sample for sample.
        if (c.wantChannels == 2) {
            EXPECT_EQ(testsupport::maxChannelDifference(*mixed, 0, 1), 0);
        }
    }
}

TEST_F(ExtAudioFileMixerTest, RefusedInputsLeaveAnEarlierMixUntouched) {
    const std::string stereo = path("stereo.wav"), three = path("three.wav"), out = path("Mix.caf");
    ASSERT_TRUE(writeWav(stereo, sinePcm(440, 11025, 2, 1.0)));
    ASSERT_TRUE(writeWav(three, sinePcm(440, 11025, 3, 1.0)));
    const std::string earlier = "an earlier mix";
    // An earlier mix written in place lets each refusal prove that the output file is untouched.
    ASSERT_TRUE(core::Files::writeAtomic(out, earlier));
    testsupport::LogCapture log;

    struct Case {
        std::string first, second;
        int32_t want;
    } cases[] = {
        {three, stereo, media::status::InvalidDataFormat},
        {stereo, three, media::status::InvalidDataFormat},
        {path("missing.wav"), stereo, media::status::FileNotFound},
        {stereo, path("missing.wav"), media::status::FileNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtAudioFileMixer::mixAudioAndAudioToFilePreferedSampleRate(c.first, c.second, out, 11025),
                  c.want)
            << c.first << " + " << c.second;
        EXPECT_EQ(core::Files::read(out).value_or(""), earlier);
    }
    // Only the inputs and the untouched mix remain, so no refusal leaves a temporary output
    // behind.
    EXPECT_EQ(core::Files::list(core::Paths::documents()),
              (std::vector<std::string>{"Mix.caf", "stereo.wav", "three.wav"}));
    // Each refusal is logged with its status.
    auto lines = log.linesFrom("mix: ");
    // Four refusals give four log lines. Index 0 is the three-channel first input and index 2 is
    // the missing first input.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "mix: Mix.caf not mixed: status -66566");
    EXPECT_EQ(lines[2], "mix: Mix.caf not mixed: status -43");
}

TEST_F(ExtAudioFileMixerTest, AudioTimeIsWholeSecondsTruncated) {
    struct Case {
        double seconds;
        int want;
    } cases[] = {{5.9, 5}, {59.5, 59}, {2.0, 2}, {0.4, 0}};
    for (const auto& c : cases) {
        const std::string p = path("rec.wav");
        ASSERT_TRUE(writeWav(p, sinePcm(440, 8000, 1, c.seconds)));
        EXPECT_EQ(ExtAudioFileMixer::returnAudioTime(p), c.want) << c.seconds;
    }
    // A missing file reads 0, the same as a recording shorter than one second.
    EXPECT_EQ(ExtAudioFileMixer::returnAudioTime(path("missing.wav")), 0);
}
