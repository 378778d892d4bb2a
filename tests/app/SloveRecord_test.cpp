/*
 * Tests SloveRecord's MP3 encoding of WAV and CAF files, and SavedRecording's naming and keeping
 * of encoded copies, under a manual clock and a temporary home. Inputs are synthetic sines written
 * by the test helpers. Outputs are checked by parsing MP3 frames and decoding back to PCM, then
 * comparing bitrate, length and dominant frequency. SetUp creates the three cache folders the
 * encoder and the saver write into, so a test that removes one can show the failure path.
 */
#include "app/SavedRecording.h"
#include "app/SloveRecord.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "tests/app/VoiceAudio.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace voicetest;
using testsupport::fileBytes;
using testsupport::sinePcm;

namespace {

class SloveRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The returned clock lets tests set the zone offset and wall time from which
        // SavedRecording names its files.
        clock = core::ManualClock::install();
        for (const char* f : {"Recorders", "SaveRecorders", "Mp3Recorders"})
            core::Files::createFolder(core::Paths::caches() / f);
    }

    // Checks an MP3 against the sine it was made from.
    void expectMp3Of(const std::string& mp3Path, double seconds, double freq) {
        auto frames = mp3Frames(fileBytes(mp3Path));
        ASSERT_FALSE(frames.empty());
        for (const auto& f : frames)
            ASSERT_EQ(f.bitrateKbps, 24); // constant 24 kbit/s
        const Mp3Frame& first = frames.front();
        double frameSeconds = double(first.samples) / first.sampleRate;
        // Length is judged in whole frames. At 1152 samples per frame and 44100 Hz one frame is
        // about 0.026 s, so four frames allow about 0.1 s.
        EXPECT_NEAR(frames.size() * frameSeconds, seconds, 4 * frameSeconds);
        auto decoded = testsupport::readPcm(mp3Path);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->sampleRate, first.sampleRate);
        EXPECT_NEAR(decoded->seconds(), seconds, 4 * frameSeconds);
        EXPECT_NEAR(testsupport::dominantFrequency(*decoded), freq, freq * 0.01);
    }

    testsupport::TempHome home;
    std::shared_ptr<core::ManualClock> clock;
};

// Wall time of a local moment in a zone `offset` seconds east of UTC.
double wallOf(int year, int month, int day, int h, int m, int s, int offset) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
    tm.tm_hour = h, tm.tm_min = m, tm.tm_sec = s;
    // timegm reads the fields as UTC, and subtracting the offset gives the moment the zone's clock
    // shows them. For example, 13:05:09 at +8 h is 05:05:09 UTC.
    return double(timegm(&tm) - offset);
}

} // namespace

TEST_F(SloveRecordTest, WavIsEncodedFromItsDataChunkAtConstant24Kbps) {
    // Silence, then a tone, behind 8000 header bytes that would sound as a loud burst.
    auto pcm = testsupport::silencePcm(44100, 2, 0.5);
    auto tone = sinePcm(440, 44100, 2, 3.0);
    pcm.samples.insert(pcm.samples.end(), tone.samples.begin(), tone.samples.end());
    auto wav = core::Paths::caches() / "Recorders" / "upLoad.wav";
    writeWav(wav, pcm, 8000);
    auto mp3 = SloveRecord::toMp3(wav.string());
    ASSERT_TRUE(mp3);
    EXPECT_EQ(*mp3, SloveRecord::outputPath().string());
    // 0.5 s of silence plus 3 s of tone gives the 3.5 s expected.
    expectMp3Of(*mp3, 3.5, 440);
    auto decoded = testsupport::readPcm(*mp3);
    ASSERT_TRUE(decoded);
    int loudest = 0;
    // Only the first 0.3 s is scanned, which lies inside the leading silence, so a loud sample
    // there would come from header bytes treated as audio. 330 is about 1 % of 32767.
    for (size_t i = 0; i < size_t(0.3 * decoded->sampleRate) * decoded->channels; ++i)
        loudest = std::max(loudest, std::abs(int(decoded->samples[i])));
    EXPECT_LT(loudest, 330); // 1 % of full scale
}

TEST_F(SloveRecordTest, CafIsEncodedAtTheRateOfItsHeader) {
    auto caf = core::Paths::documents() / "Mix.caf";
    // An 11025 Hz file shows that the encoder takes its input rate from the CAF header instead of
    // assuming 44100.
    writeCaf(caf, sinePcm(330, 11025, 2, 2.0));
    auto mp3 = SloveRecord::toMp3(caf.string());
    ASSERT_TRUE(mp3);
    expectMp3Of(*mp3, 2.0, 330);
}

// The tag frame at the start tells the decoder the encoder's delay and padding,
// so the MP3 decodes to the input's own length (within one MP3 frame).
TEST_F(SloveRecordTest, DecodedMp3IsAsLongAsItsInput) {
    struct Case {
        int rate;
        double seconds;
        bool caf;
    } cases[] = {{44100, 3.1, false}, {11025, 1.3, true}, {44100, 0.25, false}};
    for (const auto& c : cases) {
        auto input =
            c.caf ? core::Paths::documents() / "Mix.caf" : core::Paths::caches() / "Recorders" / "upLoad.wav";
        if (c.caf)
            writeCaf(input, sinePcm(440, c.rate, 2, c.seconds));
        else
            writeWav(input, sinePcm(440, c.rate, 2, c.seconds), 0);
        auto mp3 = SloveRecord::toMp3(input.string());
        ASSERT_TRUE(mp3);
        auto frames = mp3Frames(fileBytes(*mp3));
        ASSERT_FALSE(frames.empty());
        const double frameSeconds = double(frames[0].samples) / frames[0].sampleRate;
        auto decoded = testsupport::readPcm(*mp3);
        ASSERT_TRUE(decoded);
        // The tolerance here is one frame, tighter than the four frames used in expectMp3Of.
        EXPECT_NEAR(decoded->seconds(), c.seconds, frameSeconds) << c.seconds << " s at " << c.rate;
    }
}

TEST_F(SloveRecordTest, UnreadableInputIsReportedAndLeavesNoMp3) {
    testsupport::LogCapture log;
    auto wav = core::Paths::caches() / "Recorders" / "upLoad.wav";
    writeWav(wav, sinePcm(440, 44100, 2, 0.5));
    ASSERT_TRUE(SloveRecord::toMp3(wav.string()));
    // After a failed encode no file may remain at outputPath, not even the one the earlier
    // successful encode wrote.
    EXPECT_FALSE(SloveRecord::toMp3((core::Paths::caches() / "missing.wav").string()));
    EXPECT_FALSE(core::Files::exists(SloveRecord::outputPath()));
    // 8000 bytes of 'x' have no WAV or CAF header, which gives the second failure reason.
    core::Files::writeAtomic(wav, std::string(8000, 'x'));
    EXPECT_FALSE(SloveRecord::toMp3(wav.string()));
    EXPECT_FALSE(core::Files::exists(SloveRecord::outputPath()));
    // No folder to write into.
    writeWav(wav, sinePcm(440, 44100, 2, 0.5));
    // With the output folder gone the encode cannot write, so encodeAndKeep fails too and keeps
    // nothing in the saved folder.
    core::Files::remove(core::Paths::caches() / "Mp3Recorders");
    EXPECT_FALSE(SloveRecord::toMp3(wav.string()));
    EXPECT_FALSE(SavedRecording::encodeAndKeep(wav.string(), 3));
    EXPECT_TRUE(core::Files::list(SavedRecording::folder()).empty());
    // Each failure is logged with its reason.
    auto lines = log.linesFrom("mp3: ");
    // Four failures give four log lines, and the fourth comes from encodeAndKeep.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "mp3: missing.wav not encoded: no such file");
    EXPECT_EQ(lines[1], "mp3: upLoad.wav not encoded: not a readable WAV or CAF file");
    EXPECT_EQ(lines[2], "mp3: upLoad.wav not encoded: cannot write downloadFile.mp3");
}

TEST_F(SloveRecordTest, SavedNamesUseCalendarYearAnd24HourClock) {
    const int zone = 8 * 3600;
    clock->setTimeZoneOffset(zone);
    // Names are year, month, day, hour, minute and second, then k as two digits, then .mp3. The
    // 19-character timestamp therefore puts k at offset 19: k 3 at 13:05:09 ends in
    // 13-05-0903.mp3. The 01:00 and 13:00 cases tell a 24-hour clock from a 12-hour one, and the
    // last two cases, whose week-based year differs from the calendar year, show the calendar year
    // is used.
    struct Case {
        int k;
        double wall;
        const char* name;
    } cases[] = {
        {3, wallOf(2016, 3, 15, 13, 5, 9, zone), "2016-03-15-13-05-0903.mp3"},
        {8, wallOf(2016, 3, 15, 9, 0, 0, zone), "2016-03-15-09-00-0008.mp3"},
        {14, wallOf(2016, 3, 15, 1, 0, 0, zone), "2016-03-15-01-00-0014.mp3"},
        {14, wallOf(2016, 3, 15, 13, 0, 0, zone), "2016-03-15-13-00-0014.mp3"},
        {1, wallOf(2018, 12, 31, 23, 59, 59, zone), "2018-12-31-23-59-5901.mp3"}, // week-year 2019
        {12, wallOf(2021, 1, 1, 0, 0, 0, zone), "2021-01-01-00-00-0012.mp3"},     // week-year 2020
    };
    for (const auto& c : cases) {
        std::string name = SavedRecording::nameFor(c.k, c.wall);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(name.size(), 25u);
        EXPECT_EQ(std::stoi(name.substr(19, 2)), c.k);
    }
    // The zone is the clock's: the same moment in UTC is eight hours earlier.
    clock->setTimeZoneOffset(0);
    EXPECT_EQ(SavedRecording::nameFor(3, wallOf(2016, 3, 15, 13, 5, 9, zone)), "2016-03-15-05-05-0903.mp3");
}

TEST_F(SloveRecordTest, KeepCopiesUnderTheNameOfNowAndReportsACollision) {
    clock->setTimeZoneOffset(3600);
    clock->setWallTime(wallOf(2016, 3, 15, 1, 0, 0, 3600));
    auto wav = core::Paths::caches() / "Recorders" / "upLoad.wav";
    writeWav(wav, sinePcm(440, 44100, 2, 0.5));
    // The kept name comes from the clock's current time in its zone, which is 01:00 at +1 h here.
    auto first = SavedRecording::encodeAndKeep(wav.string(), 5);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (SavedRecording::folder() / "2016-03-15-01-00-0005.mp3").string());
    auto firstBytes = fileBytes(*first);

    writeWav(wav, sinePcm(880, 44100, 2, 0.7));
    // A second keep in the same second with the same k collides with the first name, so it fails
    // instead of overwriting.
    EXPECT_FALSE(SavedRecording::encodeAndKeep(wav.string(), 5)); // same second: not replaced
    EXPECT_EQ(fileBytes(*first), firstBytes);

    clock->advance(12 * 3600); // 13:00: a name of its own
    auto second = SavedRecording::encodeAndKeep(wav.string(), 5);
    ASSERT_TRUE(second);
    EXPECT_EQ(core::Files::list(SavedRecording::folder()),
              (std::vector<std::string>{"2016-03-15-01-00-0005.mp3", "2016-03-15-13-00-0005.mp3"}));
}
