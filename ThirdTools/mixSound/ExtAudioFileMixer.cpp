/*
 * Mixes two sound files into one 16-bit PCM CAF file, and cuts a background track to length before
 * mixing it under a recording. Each input is opened and set to decode to a shared rate and channel
 * count. The inputs are then read block by block into fixed buffers, and mixSample combines them
 * sample by sample. The result is written to a temporary file beside the target, which is renamed
 * over the target only after every step succeeds. The asynchronous entry point first exports the
 * background slice to a fixed path and runs the mix from the export's completion callback.
 */
#include "ThirdTools/mixSound/ExtAudioFileMixer.h"

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/media/AssetExport.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

int sign(int32_t x) {
    return (x > 0) - (x < 0);
}

// Sets an input to decode to the mix's rate and channel count: a mono input
// feeding a stereo mix has its one channel copied to both.
int32_t setClient(media::AudioFile& file, double rate, uint32_t outChannels) {
    media::AudioFormat client;
    ExtAudioFileMixer::_setDefaultAudioFormatFlagsSampleRateNumChannels(client, rate, outChannels);
    int32_t st = file.setClientFormat(client);
    // The channel map is set only after the client format succeeded, and only for a mono input
    // feeding a stereo mix; the first failing status of the two calls is returned.
    if (st == media::status::Ok && file.fileFormat().channelsPerFrame == 1 && outChannels == 2)
        st = file.setChannelMap({0, 0});
    return st;
}

// The temporary file the mix is written to before it replaces `target`.
std::filesystem::path workingPath(const std::filesystem::path& target) {
    return core::TemporaryFiles::beside(target);
}

int32_t mixFiles(const std::string& first, const std::string& second, const std::string& toFile, float rate) {
    std::unique_ptr<media::AudioFile> in1, in2, out;
    int32_t st = media::AudioFile::openForReading(first, in1);
    if (st != media::status::Ok) return st;
    st = media::AudioFile::openForReading(second, in2);
    if (st != media::status::Ok) return st;

    const media::AudioFormat f1 = in1->fileFormat(), f2 = in2->fileFormat();
    // Inputs with more than two channels are refused before any file is created.
    if (f1.channelsPerFrame > 2 || f2.channelsPerFrame > 2) return media::status::InvalidDataFormat;
    const uint32_t outChannels = std::max(f1.channelsPerFrame, f2.channelsPerFrame);
    // A mono and a stereo input give a stereo mix; with rate 0 and inputs at 44100 and 22050 Hz
    // the mix runs at 44100.
    const double mixRate = rate != 0 ? double(rate) : std::max(f1.sampleRate, f2.sampleRate);

    if ((st = setClient(*in1, mixRate, outChannels)) != media::status::Ok) return st;
    if ((st = setClient(*in2, mixRate, outChannels)) != media::status::Ok) return st;

    // The output is built at a temporary path, so a failed mix leaves any existing file at toFile
    // as it was.
    const std::filesystem::path working = workingPath(toFile);
    st = media::AudioFile::create(working.string(), media::AudioFile::FileType::CAF, mixRate,
                                  int(outChannels), out);
    if (st != media::status::Ok) return st;
    media::AudioFormat outFormat;
    ExtAudioFileMixer::_setDefaultAudioFormatFlagsSampleRateNumChannels(outFormat, mixRate, outChannels);
    // This status feeds the loop condition, so a failure here skips reading and goes straight to
    // cleanup.
    st = out->setClientFormat(outFormat);

    // Both inputs decode to the output's frame layout, so one frame count
    // fills each buffer exactly and the inputs stay aligned frame by frame.
    constexpr uint32_t kBytes = ExtAudioFileMixer::kBufferBytes;
    std::vector<int16_t> buf1(kBytes / 2), buf2(kBytes / 2), mixed(kBytes / 2);
    // Example: a stereo frame is 4 bytes, so 2048 frames fill all 4096 samples of a buffer; mono
    // reads 4096 two-byte frames.
    const uint32_t framesPerRead = kBytes / outFormat.bytesPerFrame;
    while (st == media::status::Ok) {
        uint32_t n1 = framesPerRead, n2 = framesPerRead;
        if ((st = in1->readFrames(buf1.data(), n1)) != media::status::Ok) break;
        if ((st = in2->readFrames(buf2.data(), n2)) != media::status::Ok) break;
        // An ended input reads 0 frames while the other keeps going; the mix stops only when both
        // return none.
        if (n1 == 0 && n2 == 0) break;
        const uint32_t maxF = std::max(n1, n2), minF = std::min(n1, n2);
        // Once the shorter input has ended the longer one goes through unchanged.
        const int16_t* longer = n1 == maxF ? buf1.data() : buf2.data();
        // Counts are in samples: with 100 stereo frames from one input and 300 from the other,
        // both = 200 and all = 600.
        const size_t both = size_t(minF) * outChannels, all = size_t(maxF) * outChannels;
        for (size_t i = 0; i < both; ++i)
            mixed[i] = ExtAudioFileMixer::mixSample(buf1[i], buf2[i]);
        std::copy(longer + both, longer + all, mixed.begin() + std::ptrdiff_t(both));
        st = out->writeFrames(mixed.data(), maxF);
    }

    if (st == media::status::Ok) st = out->close();
    // Closing finishes the file, so only after it succeeds is the rename tried; a failed rename is
    // reported as Permissions.
    if (st == media::status::Ok && !core::Files::rename(working, toFile)) st = media::status::Permissions;
    // On any failure the output is closed and the temporary file deleted; the first failing status
    // is returned, not the status of this cleanup.
    if (st != media::status::Ok) {
        out->close();
        core::Files::remove(working);
    }
    return st;
}

} // namespace

int ExtAudioFileMixer::returnAudioTime(const std::string& path) {
    auto player = media::AudioPlayer::createWithContentsOfFile(path);
    // The duration is cut toward zero: 3.9 seconds reports 3.
    return int(float(player->duration()));
}

std::string ExtAudioFileMixer::slicePath() {
    return (core::Paths::documents() / "getName.m4a").string();
}

void ExtAudioFileMixer::gettimeAndBackMuiscFilePathAndToSaveFilePathAndEndTime(const std::string& recording,
                                                                               const std::string& backMusic,
                                                                               const std::string& toSave,
                                                                               float endTime,
                                                                               Completion done) {
    const std::string slice = slicePath();
    // A slice left by an earlier run is removed before the export writes to the same path.
    core::Files::remove(slice);
    auto exporter = media::AssetExport::create(backMusic);
    exporter->setOutputPath(slice);
    // The range starts at 0 and its length drops the fraction of endTime, so 12.7 keeps the first
    // 12 seconds.
    exporter->setTimeRange(0, std::trunc(double(endTime)));
    exporter->exportAsynchronously([recording, slice, toSave, done](media::AssetExport::Status s) {
        // Any export status other than Completed skips the mix and reports kSliceExportFailed.
        int32_t st = kSliceExportFailed;
        if (s == media::AssetExport::Status::Completed)
            st = mixAudioAndAudioToFilePreferedSampleRate(recording, slice, toSave, kMixSampleRate);
        if (done) done(st);
    });
}

int32_t ExtAudioFileMixer::mixAudioAndAudioToFilePreferedSampleRate(const std::string& first,
                                                                    const std::string& second,
                                                                    const std::string& toFile, float rate) {
    const int32_t st = mixFiles(first, second, toFile, rate);
    if (st != media::status::Ok)
        core::Log::warn("mix: " + std::filesystem::path(toFile).filename().string() + " not mixed: status " +
                        media::status::describe(st));
    return st;
}

void ExtAudioFileMixer::_setDefaultAudioFormatFlagsSampleRateNumChannels(media::AudioFormat& format,
                                                                         double sampleRate,
                                                                         uint32_t numChannels) {
    format.sampleRate = sampleRate;
    format.formatID = media::kFormatLinearPCM;
    format.formatFlags = media::kFormatFlagIsSignedInteger | media::kFormatFlagIsPacked;
    format.bytesPerPacket = 2 * numChannels;
    format.framesPerPacket = 1;
    format.bytesPerFrame = 2 * numChannels;
    format.channelsPerFrame = numChannels;
    format.bitsPerChannel = 16;
    format.reserved = 0;
}

int16_t ExtAudioFileMixer::mixSample(int16_t a16, int16_t b16) {
    const int64_t a = a16, b = b16;
    int64_t m;
    // Example: 16384 and 16384 give 32768 - 8192 = 24576 instead of a sum that would wrap.
    if (sign(a16) == sign(b16)) {
        // Same sign: add, less the product that would push past full scale.
        m = a + b - sign(a16) * ((a * b) >> 15);
        // Full scale reaches this bound: 32767 and 32767 give 65534 - 32766 = 32768, clamped to
        // 32767, and two -32768 samples clamp to -32767.
        if (m >= 32768 || m <= -32768) m = sign(a16) * 32767;
    } else {
        // Opposite signs (or one silent): work on the offset values 0-65535.
        const int64_t ua = a + 32768, ub = b + 32768;
        // Example: -16384 and 16384 become 16384 and 49152, giving 131072 - 24576 - 98304 = 8192;
        // 0 with 1000 gives 1000, so silence passes the other sample through.
        m = 2 * (ua + ub) - ((ua * ub) >> 15) - 98304;
    }
    if (m >= 32768 || m <= -32768) m = m > 0 ? 32767 : -32767;
    return int16_t(m);
}
