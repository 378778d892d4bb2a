/*
 * Tests reading and writing audio files and exporting a time range to m4a. A fixture gives each
 * test a temporary home, a helper that writes PCM through AudioFile in uneven blocks, and helpers
 * that run an asynchronous export and wait for its callback. The WAV and CAF tests check header
 * bytes at fixed offsets and an exact sample round trip. Others check client-format resampling and
 * channel mapping, error statuses, and that exports trim to the asked range, clip at the source
 * end, and leave an existing output untouched when they fail or are cancelled.
 */
#include "platform/media/AssetExport.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioStatus.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

using namespace media;
using namespace testsupport;

namespace {

class AudioFileTest : public ::testing::Test {
  protected:
    // Builds a path inside the temporary home, which each test gets fresh.
    std::string path(const std::string& name) const { return (home.path() / name).string(); }

    // Writes `pcm` through AudioFile::create in uneven blocks.
    void writeThrough(const std::string& p, AudioFile::FileType type, const media::PcmBuffer& pcm) {
        std::unique_ptr<AudioFile> out;
        ASSERT_EQ(AudioFile::create(p, type, pcm.sampleRate, pcm.channels, out), status::Ok);
        ASSERT_EQ(out->setClientFormat(AudioFormat::pcm16(pcm.sampleRate, pcm.channels)), status::Ok);
        int64_t at = 0;
        // Block sizes follow block * 3 % 4093 + 1, giving 1000, 3001, 818 and so on, so writes
        // land on no fixed boundary; the last one is cut to the frames left.
        for (uint32_t block = 1000; at < pcm.frames(); block = block * 3 % 4093 + 1) {
            uint32_t n = uint32_t(std::min<int64_t>(block, pcm.frames() - at));
            // The sample offset is the frame offset times the channel count, since samples are
            // interleaved.
            ASSERT_EQ(out->writeFrames(pcm.samples.data() + at * pcm.channels, n), status::Ok);
            at += n;
        }
        EXPECT_FALSE(std::filesystem::exists(p)) << "the file appears only once complete";
        ASSERT_EQ(out->close(), status::Ok);
    }

    // Exports [start, start+duration) of `source` to m4a and waits for the result.
    AssetExport::Status exportRange(const std::string& source, const std::string& out, double start,
                                    double duration) {
        auto exporter = AssetExport::create(source);
        exporter->setOutputPath(out);
        exporter->setTimeRange(start, duration);
        // The promise and status are shared_ptrs captured by value, so the callback keeps them
        // alive whichever side finishes first.
        auto finished = std::make_shared<std::promise<std::thread::id>>();
        auto status = std::make_shared<std::atomic<int>>(-1);
        exporter->exportAsynchronously([finished, status](AssetExport::Status s) {
            *status = int(s);
            finished->set_value(std::this_thread::get_id());
        });
        return finishedOffTheMainThread(finished->get_future(), *status);
    }

    // Waits for an export's end, which its worker reports.
    static AssetExport::Status finishedOffTheMainThread(std::future<std::thread::id> finished,
                                                        const std::atomic<int>& status) {
        // Waits at most 60 seconds; on timeout it records a failure and returns Status(-1), the
        // same value the status holds before any callback.
        if (finished.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the export did not finish";
            return AssetExport::Status(-1);
        }
        // The callback must have run on a thread other than the test's own.
        EXPECT_NE(finished.get(), std::this_thread::get_id());
        return AssetExport::Status(status.load());
    }

    TempHome home;
};

TEST_F(AudioFileTest, WavRoundTripHasTheStandardHeaderAndTheSamples) {
    auto pcm = chirpPcm(200, 3000, 44100, 2, 1.3);
    writeThrough(path("a.wav"), AudioFile::FileType::WAV, pcm);

    auto bytes = fileBytes(path("a.wav"));
    // Two bytes per 16-bit sample, counted across both channels.
    const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
    // A 44-byte header precedes the samples, with nothing after them.
    ASSERT_EQ(bytes.size(), 44 + dataBytes);
    EXPECT_EQ(tagAt(bytes, 0), "RIFF");
    // The RIFF size counts everything after its first 8 bytes: 44 + data - 8 = data + 36.
    EXPECT_EQ(le32(bytes, 4), dataBytes + 36);
    EXPECT_EQ(tagAt(bytes, 8), "WAVE");
    EXPECT_EQ(tagAt(bytes, 12), "fmt ");
    // A 16-byte fmt body: format tag 1 for integer PCM, 2 channels, 44100 Hz, byte rate 44100 × 4
    // = 176400, block align 2 channels × 2 bytes = 4, and 16 bits.
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1);
    EXPECT_EQ(le16(bytes, 22), 2);
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le32(bytes, 28), 176400u);
    EXPECT_EQ(le16(bytes, 32), 4);
    EXPECT_EQ(le16(bytes, 34), 16);
    EXPECT_EQ(tagAt(bytes, 36), "data");
    EXPECT_EQ(le32(bytes, 40), dataBytes);

    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::openForReading(path("a.wav"), in), status::Ok);
    EXPECT_EQ(in->fileFormat().sampleRate, 44100);
    EXPECT_EQ(in->fileFormat().channelsPerFrame, 2u);
    EXPECT_EQ(in->fileFormat().bitsPerChannel, 16u);
    EXPECT_EQ(in->fileFormat().bytesPerFrame, 4u);
    EXPECT_EQ(in->fileFormat().frames, pcm.frames());
    auto back = readPcm(path("a.wav"));
    ASSERT_TRUE(back);
    // The decoded samples must equal the written ones bit for bit.
    EXPECT_EQ(back->samples, pcm.samples);
}

TEST_F(AudioFileTest, CafSamplesStartAtByte4096AndReadBackExactly) {
    auto pcm = sinePcm(440, 11025, 2, 2.0);
    writeThrough(path("Mix.caf"), AudioFile::FileType::CAF, pcm);

    auto bytes = fileBytes(path("Mix.caf"));
    const uint64_t dataBytes = pcm.samples.size() * 2;
    // Header and padding fill exactly the first 4096 bytes, and the samples run to the end of the
    // file.
    ASSERT_EQ(bytes.size(), 4096 + dataBytes);
    EXPECT_EQ(tagAt(bytes, 0), "caff");
    EXPECT_EQ(tagAt(bytes, 8), "desc");
    // The desc body is 32 bytes starting at byte 20, so the format ID sits at 28, after the 8-byte
    // sample rate, and the free chunk header at 20 + 32 = 52.
    EXPECT_EQ(be64(bytes, 12), 32u);
    EXPECT_EQ(tagAt(bytes, 28), "lpcm");
    EXPECT_EQ(tagAt(bytes, 52), "free");
    // The data chunk header takes 12 bytes from 4080, and the 4-byte edit count then ends at 4096.
    EXPECT_EQ(tagAt(bytes, 4080), "data");
    EXPECT_EQ(be64(bytes, 4084), dataBytes + 4); // edit count + samples
    // The bytes from 4096 on are the samples as they were written.
    EXPECT_EQ(std::memcmp(bytes.data() + 4096, pcm.samples.data(), dataBytes), 0);

    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::openForReading(path("Mix.caf"), in), status::Ok);
    EXPECT_EQ(in->fileFormat().sampleRate, 11025);
    EXPECT_EQ(in->fileFormat().channelsPerFrame, 2u);
    EXPECT_EQ(in->fileFormat().formatID, kFormatLinearPCM);
    EXPECT_EQ(in->fileFormat().frames, pcm.frames());
    auto back = readPcm(path("Mix.caf"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, pcm.samples);
}

TEST_F(AudioFileTest, ClientFormatResamplesAndMapsChannelsWithExactFrameCounts) {
    ASSERT_TRUE(writeSineWav(path("mono.wav"), 1000, 44100, 1, 3.0));
    ASSERT_TRUE(writeWav(path("stereo.wav"), sinePcm(500, 48000, 2, 2.0)));

    // Mono 44100 Hz is read as stereo 11025 Hz, about 3 × 11025 = 33075 frames, and both channels
    // are identical because one source channel feeds both.
    auto up = readPcm(path("mono.wav"), 11025, 2);
    ASSERT_TRUE(up);
    EXPECT_NEAR(double(up->frames()), 3.0 * 11025, 2);
    EXPECT_EQ(maxChannelDifference(*up, 0, 1), 0);
    EXPECT_NEAR(dominantFrequency(*up), 1000, 3);

    // Stereo 48000 Hz is mixed down to mono 44100 Hz; the tone's frequency and its level are both
    // checked.
    auto down = readPcm(path("stereo.wav"), 44100, 1);
    ASSERT_TRUE(down);
    EXPECT_NEAR(double(down->frames()), 2.0 * 44100, 2);
    EXPECT_NEAR(dominantFrequency(*down), 500, 2);
    EXPECT_NEAR(rms(*down), 0.5 / std::sqrt(2.0), 0.01);

    // A small caller buffer is never overrun, and frames add up.
    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::openForReading(path("mono.wav"), in), status::Ok);
    ASSERT_EQ(in->setClientFormat(22050, 2), status::Ok);
    // Room for 7 stereo frames (14 samples) plus two guard samples set to 0x5A5A; buf[14] is the
    // first guard.
    std::vector<int16_t> buf(2 * 7 + 2, int16_t(0x5A5A));
    int64_t total = 0;
    for (;;) {
        // n goes in as the capacity and comes back as the frames read, and zero marks the end.
        uint32_t n = 7;
        ASSERT_EQ(in->readFrames(buf.data(), n), status::Ok);
        ASSERT_LE(n, 7u);
        EXPECT_EQ(buf[14], int16_t(0x5A5A));
        if (n == 0) break;
        total += n;
    }
    // Frames summed over all reads must match 3 s at 22050 Hz, 66150, within 2.
    EXPECT_NEAR(double(total), 3.0 * 22050, 2);
}

TEST_F(AudioFileTest, ExplicitChannelMapAndErrors) {
    auto pcm = sinePcm(300, 8000, 2, 0.5);
    for (int64_t f = 0; f < pcm.frames(); ++f)
        pcm.samples[f * 2 + 1] = 1234; // right channel constant
    ASSERT_TRUE(writeWav(path("lr.wav"), pcm));

    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::openForReading(path("lr.wav"), in), status::Ok);
    // Channel indices count from zero: {1, 1} sends the right channel to both outputs, and {2}
    // names a channel this two-channel file lacks.
    EXPECT_EQ(in->setChannelMap({1, 1}), status::Ok);
    EXPECT_EQ(in->setChannelMap({2}), status::InvalidChannelMap);
    std::vector<int16_t> buf(200);
    uint32_t n = 100;
    ASSERT_EQ(in->readFrames(buf.data(), n), status::Ok);
    ASSERT_EQ(n, 100u);
    // The first and last samples of 100 stereo frames both hold the constant right channel.
    EXPECT_EQ(buf[0], 1234);
    EXPECT_EQ(buf[199], 1234);
    // Writing to a file opened for reading is refused with a status and nothing is written.
    EXPECT_EQ(in->writeFrames(buf.data(), 1), status::InvalidOperationOrder);

    // More than two channels are reported as they are (the mixer refuses them).
    ASSERT_TRUE(writeWav(path("three.wav"), sinePcm(300, 8000, 3, 0.25)));
    std::unique_ptr<AudioFile> three;
    ASSERT_EQ(AudioFile::openForReading(path("three.wav"), three), status::Ok);
    EXPECT_EQ(three->fileFormat().channelsPerFrame, 3u);
    auto firstTwo = readPcm(path("three.wav"), 8000, 2);
    ASSERT_TRUE(firstTwo);
    // 0.25 s at 8000 Hz is 2000 frames; taking two channels out of three succeeds.
    EXPECT_EQ(firstTwo->frames(), 2000);

    std::unique_ptr<AudioFile> none;
    EXPECT_EQ(AudioFile::openForReading(path("missing.wav"), none), status::FileNotFound);
    std::ofstream(path("junk.wav")) << "not a sound at all, just words";
    // Any failing status passes here, but the out pointer must stay empty.
    EXPECT_NE(AudioFile::openForReading(path("junk.wav"), none), status::Ok);
    EXPECT_FALSE(none);

    std::unique_ptr<AudioFile> out;
    ASSERT_EQ(AudioFile::create(path("o.caf"), AudioFile::FileType::CAF, 11025, 2, out), status::Ok);
    // A writer accepts no client sample rate that differs from the file's 11025 Hz.
    EXPECT_EQ(out->setClientFormat(44100, 2), status::UnsupportedDataFormat);
    // Creating in a folder that does not exist fails with Unspecified rather than FileNotFound.
    EXPECT_EQ(AudioFile::create(path("no/such/dir.caf"), AudioFile::FileType::CAF, 11025, 2, none),
              status::Unspecified);
}

TEST_F(AudioFileTest, ExportCutsTheRangeIntoM4aThatReadsBackAtAnyClientFormat) {
    // 6 s with 440 Hz for the first 3 s and 1000 Hz after.
    auto pcm = sinePcm(440, 44100, 1, 6.0);
    auto high = sinePcm(1000, 44100, 1, 3.0);
    // The 1000 Hz tone overwrites from frame 3 × 44100 = 132300 to the end.
    std::copy(high.samples.begin(), high.samples.end(), pcm.samples.begin() + 3 * 44100);
    ASSERT_TRUE(writeWav(path("scene.wav"), pcm));

    // The first range lies wholly in the 440 Hz part, and the second, 3.5 to 5.5 s, wholly in the
    // 1000 Hz part.
    ASSERT_EQ(exportRange(path("scene.wav"), path("first.m4a"), 0, 2.0), AssetExport::Status::Completed);
    ASSERT_EQ(exportRange(path("scene.wav"), path("later.m4a"), 3.5, 2.0), AssetExport::Status::Completed);

    auto bytes = fileBytes(path("first.m4a"));
    // The file opens with a 4-byte box size, so the ftyp box type starts at byte 4.
    EXPECT_EQ(tagAt(bytes, 4), "ftyp");
    std::unique_ptr<AudioFile> in;
    ASSERT_EQ(AudioFile::openForReading(path("first.m4a"), in), status::Ok);
    EXPECT_EQ(in->fileFormat().formatID, kFormatAAC);
    // Zero bytes per frame marks a compressed format whose frames have no fixed size.
    EXPECT_EQ(in->fileFormat().bytesPerFrame, 0u);

    auto first = readPcm(path("first.m4a"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sampleRate, 44100);
    // The coder's priming and padding are marked in the file and left out.
    EXPECT_EQ(first->frames(), 2 * 44100);
    EXPECT_NEAR(dominantFrequency(*first), 440, 3);
    EXPECT_NEAR(rms(*first), 0.5 / std::sqrt(2.0), 0.03);

    auto later = readPcm(path("later.m4a"), 11025, 2);
    ASSERT_TRUE(later);
    // Two seconds at the requested 11025 Hz give exactly 22050 frames, so the trimmed count holds
    // after resampling too.
    EXPECT_EQ(later->frames(), 2 * 11025);
    EXPECT_EQ(maxChannelDifference(*later, 0, 1), 0);
    EXPECT_NEAR(dominantFrequency(*later), 1000, 3);
}

TEST_F(AudioFileTest, ExportClipsAtTheEndAndFailsWithoutTouchingTheOutput) {
    ASSERT_TRUE(writeSineWav(path("short.wav"), 600, 22050, 2, 1.5));
    // Asking for 6 s of a 1.5 s source succeeds and keeps only what exists: 1.5 × 22050 = 33075
    // frames.
    ASSERT_EQ(exportRange(path("short.wav"), path("cut.m4a"), 0, 6.0), AssetExport::Status::Completed);
    auto cut = readPcm(path("cut.m4a"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->channels, 2);
    EXPECT_EQ(cut->frames(), 33075); // 1.5 s

    // A 7-byte file already stands at the output path; the failing and cancelled exports below
    // must leave it at that size.
    std::ofstream(path("keep.m4a")) << "earlier";
    testsupport::LogCapture log;
    EXPECT_EQ(exportRange(path("missing.wav"), path("keep.m4a"), 0, 1), AssetExport::Status::Failed);
    // Exactly one export line is logged, naming the unreadable source by its full path.
    EXPECT_EQ(log.linesFrom("export: "),
              std::vector<std::string>{"export: cannot read " + path("missing.wav")});
    // A start at 5 s lies past the end of the 1.5 s source, so the export fails.
    EXPECT_EQ(exportRange(path("short.wav"), path("keep.m4a"), 5, 1), AssetExport::Status::Failed);
    EXPECT_EQ(fileBytes(path("keep.m4a")).size(), 7u);

    auto cancelled = AssetExport::create(path("short.wav"));
    cancelled->setOutputPath(path("keep.m4a"));
    // Cancelling before the export starts still brings the callback, with Cancelled, from a worker
    // thread.
    cancelled->cancelExport();
    auto finished = std::make_shared<std::promise<std::thread::id>>();
    auto status = std::make_shared<std::atomic<int>>(-1);
    cancelled->exportAsynchronously([finished, status](AssetExport::Status s) {
        *status = int(s);
        finished->set_value(std::this_thread::get_id());
    });
    EXPECT_EQ(finishedOffTheMainThread(finished->get_future(), *status), AssetExport::Status::Cancelled);
    EXPECT_EQ(fileBytes(path("keep.m4a")).size(), 7u);
    // No temporary files are left beside the output.
    for (auto& e : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(e.path().extension(), e.path().extension() == ".part" ? ".none" : e.path().extension());
}

} // namespace
