/*
 * Encodes a two-second 880 Hz stereo tone to MP3 with LAME. It then checks that AudioFile reports
 * the MP3 format, that decoding to 11025 Hz mono keeps the tone and its length, and that
 * AudioPlayer's duration matches the decoded length.
 */
#include "platform/core/Clock.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioStatus.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <lame/lame.h>

#include <fstream>

using namespace media;
using namespace testsupport;

namespace {

// Encodes `pcm` (stereo) to an MP3 file the way a plain LAME caller does.
bool writeMp3(const std::filesystem::path& path, const media::PcmBuffer& pcm) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, pcm.sampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    if (lame_init_params(lame) < 0) return false;
    // For 2 s at 44100 Hz, 88200 frames give an output buffer of 1.25 × 88200 + 7200 = 117450
    // bytes.
    std::vector<unsigned char> mp3(size_t(1.25 * double(pcm.frames()) + 7200));
    std::vector<short> samples(pcm.samples.begin(), pcm.samples.end());
    int n =
        lame_encode_buffer_interleaved(lame, samples.data(), int(pcm.frames()), mp3.data(), int(mp3.size()));
    // The flush writes its last frames after the n bytes already encoded, into the space that is
    // left. A negative n skips the flush and fails.
    int m = n < 0 ? -1 : lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n);
    lame_close(lame);
    if (m < 0) return false;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(mp3.data()), n + m);
    return true;
}

TEST(Mp3ReadTest, DecodesToTheClientFormatAndPlaysForItsLength) {
    core::ManualClock::install();
    TempHome home;
    const auto path = home.path() / "saved.mp3";
    ASSERT_TRUE(writeMp3(path, sinePcm(880, 44100, 2, 2.0)));

    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::openForReading(path.string(), in), status::Ok);
    EXPECT_EQ(in->fileFormat().formatID, kFormatMP3);
    EXPECT_EQ(in->fileFormat().sampleRate, 44100);
    EXPECT_EQ(in->fileFormat().channelsPerFrame, 2u);

    auto mono = readPcm(path, 11025, 1);
    ASSERT_TRUE(mono);
    // Longer by the encoder's delay, its padding and the empty tag frame.
    const double slack = 3 * 1152 / 44100.0;
    EXPECT_GE(mono->seconds(), 2.0);
    EXPECT_LT(mono->seconds(), 2.0 + slack);
    EXPECT_NEAR(dominantFrequency(*mono), 880, 3);

    auto player = AudioPlayer::createWithContentsOfFile(path.string());
    ASSERT_TRUE(player->isValid());
    // The tolerance is one output frame at 11025 Hz, about 91 µs.
    EXPECT_NEAR(player->duration(), mono->seconds(), 1.0 / 11025);
}

} // namespace
