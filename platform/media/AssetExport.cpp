/*
 * Turns a time range of a sound file into AAC in an MP4 container. Only the first
 * exportAsynchronously call moves the status from Unknown to Waiting; it runs run() on a detached
 * thread that holds a shared_ptr to the object. run checks the settings and has encode write a
 * temporary file beside the output. That file is renamed over the output only when encoding
 * succeeded and no cancel was seen. encode reads 16-bit frames at the encoder's rate, discards the
 * frames before the start and passes blocks of one encoder frame to AacWriter, which converts,
 * encodes and muxes them.
 */
#include "platform/media/AssetExport.h"

#include "platform/core/FileFaults.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioStatus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace media {

namespace {

// Owns the muxer and encoder of one export.
struct AacWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int64_t pts = 0;
    bool headerWritten = false;

    // Frees whatever open() managed to allocate, even when it failed part way. The output file is
    // closed before the muxer context that holds it is freed.
    ~AacWriter() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Keeps the source rate when the encoder lists no rates or lists this one. Any other rate
    // becomes 44100, and encode() then asks the reader for that rate.
    static int pickRate(const AVCodec* aac, int rate) {
        if (!aac->supported_samplerates) return rate;
        int best = 44100;
        for (const int* r = aac->supported_samplerates; *r; ++r)
            if (*r == rate) return rate;
        return best;
    }

    bool open(const std::string& path, int rate, int channels) {
        AudioDecoder::quietLogs();
        const AVCodec* aac = avcodec_find_encoder_by_name("aac");
        if (!aac) return false;
        // The muxer is chosen by the name "ipod", not by the path's extension.
        if (avformat_alloc_output_context2(&format, nullptr, "ipod", path.c_str()) < 0 || !format)
            return false;
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(aac);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!stream || !codec || !frame || !packet) return false;
        av_channel_layout_default(&codec->ch_layout, channels);
        codec->sample_rate = pickRate(aac, rate);
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->bit_rate = channels > 1 ? 128000 : 64000;
        codec->profile = FF_PROFILE_AAC_LOW;
        // One tick per sample, so a frame's pts is the index of its first sample, as encode()
        // counts it.
        codec->time_base = AVRational{1, codec->sample_rate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The fast coder is several times quicker than the default at this bit rate.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "aac_coder", "fast", 0);
        int opened = avcodec_open2(codec, aac, &options);
        av_dict_free(&options);
        if (opened < 0) return false;
        // This must follow avcodec_open2, which fills in the parameters (extradata included) that
        // are copied to the stream.
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0) return false;
        stream->time_base = codec->time_base;
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        if (avformat_write_header(format, nullptr) < 0) return false;
        headerWritten = true;
        return true;
    }

    int rate() const { return codec->sample_rate; }
    // encode() is fed blocks of this many frames; 1024 is used when the encoder reports no frame
    // size.
    int frameSize() const { return codec->frame_size > 0 ? codec->frame_size : 1024; }

    // Writes every packet the encoder has ready. EAGAIN (wants more input) and EOF (flushed) both
    // end the loop as success. Timestamps are converted from the coder's time base to the
    // stream's, which the muxer may change when it writes the header.
    bool drainPackets() {
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0) return false;
        }
    }

    // Encodes `frames` interleaved 16-bit frames (at most frameSize()).
    bool encode(const int16_t* samples, int frames) {
        const int ch = codec->ch_layout.nb_channels;
        av_frame_unref(frame);
        frame->nb_samples = frames;
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0) return false;
        if (av_frame_get_buffer(frame, 0) < 0) return false;
        for (int c = 0; c < ch; ++c) {
            // Planar float: channel c gets every ch-th interleaved sample, scaled so that -32768
            // becomes -1.0.
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            for (int i = 0; i < frames; ++i)
                plane[i] = float(samples[i * ch + c]) * (1.0f / 32768.0f);
        }
        frame->pts = pts;
        pts += frames;
        if (avcodec_send_frame(codec, frame) < 0) return false;
        return drainPackets();
    }

    // A null frame flushes the encoder. Its last packets are written before the trailer, and
    // closing the file last catches a failed final write.
    bool finish() {
        if (avcodec_send_frame(codec, nullptr) < 0) return false;
        if (!drainPackets()) return false;
        if (av_write_trailer(format) < 0) return false;
        return avio_closep(&format->pb) >= 0;
    }
};

} // namespace

std::shared_ptr<AssetExport> AssetExport::create(std::string sourcePath) {
    return std::shared_ptr<AssetExport>(new AssetExport(std::move(sourcePath)));
}

void AssetExport::setOutputPath(std::string path) {
    output_ = std::move(path);
}

void AssetExport::setTimeRange(double start, double duration) {
    start_ = start;
    duration_ = duration;
}

std::string AssetExport::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void AssetExport::fail(std::string message) {
    std::lock_guard lock(mutex_);
    error_ = std::move(message);
}

// Any later call, even after an export has ended, fails the exchange and returns without running.
void AssetExport::exportAsynchronously(Completion completion) {
    Status expected = Status::Unknown;
    if (!status_.compare_exchange_strong(expected, Status::Waiting)) return;
    auto self = shared_from_this();
    core::Thread::detach(
        [self, completion = std::move(completion)] {
            Status s = self->run();
            // The status is stored before the completion runs, so status() read inside the
            // completion is already final.
            self->status_ = s;
            if (s == Status::Failed) core::Log::warn("export: " + self->error());
            if (completion) completion(s);
        },
        "media.export");
}

AssetExport::Status AssetExport::run() {
    status_ = Status::Exporting;
    if (output_.empty()) {
        fail("no output path");
        return Status::Failed;
    }
    // The negated test also refuses a NaN start. A negative duration means the whole file, and a
    // duration of 0 is refused.
    if (!(start_ >= 0) || (duration_ >= 0 && !(duration_ > 0))) {
        fail("empty time range");
        return Status::Failed;
    }
    const std::string temp = core::TemporaryFiles::beside(output_).string();
    bool ok = encode(temp);
    std::error_code ec;
    // A cancel seen after encoding succeeded still discards the result.
    if (ok && !cancelled_) {
        // FileFaults can turn the rename into an I/O error, which is handled like a real one.
        if (!core::FileFaults::allow(core::FileFaults::Op::Rename))
            ec = std::make_error_code(std::errc::io_error);
        if (!ec) std::filesystem::rename(temp, output_, ec);
        if (!ec) return Status::Completed;
        fail("cannot move the export into place: " + ec.message());
    }
    // On failure or cancel the partial file is removed, and the output path keeps whatever it held
    // before.
    std::filesystem::remove(temp, ec);
    return cancelled_ ? Status::Cancelled : Status::Failed;
}

bool AssetExport::encode(const std::string& tempPath) {
    std::unique_ptr<AudioFile> in;
    if (AudioFile::openForReading(source_, in) != status::Ok) {
        fail("cannot read " + source_);
        return false;
    }
    const int channels = std::min<int>(int(in->fileFormat().channelsPerFrame), 2);
    AacWriter out;
    // The encoder opens first because it picks the sample rate that the reader is then asked for.
    if (!out.open(tempPath, int(in->fileFormat().sampleRate), channels)) {
        fail("cannot start the AAC encoder");
        return false;
    }
    if (in->setClientFormat(out.rate(), channels) != status::Ok) {
        fail("cannot convert " + source_);
        return false;
    }
    // Counted in frames at the encoder's rate: a start of 1.5 s at 44100 Hz skips 66150 frames.
    const int64_t skip = std::llround(start_ * out.rate());
    const int64_t wanted = duration_ < 0 ? INT64_MAX : std::llround(duration_ * out.rate());
    const uint32_t block = uint32_t(out.frameSize());
    std::vector<int16_t> buffer(size_t(block) * channels);

    // The start is skipped by reading blocks into the buffer; getting no frames here means the
    // start lies past the end.
    for (int64_t skipped = 0; skipped < skip;) {
        uint32_t n = uint32_t(std::min<int64_t>(block, skip - skipped));
        if (in->readFrames(buffer.data(), n) != status::Ok || n == 0) {
            fail("the time range starts after the end of the sound");
            return false;
        }
        skipped += n;
    }
    int64_t written = 0;
    while (written < wanted) {
        // Cancellation is checked once per block.
        if (cancelled_) return false;
        uint32_t n = uint32_t(std::min<int64_t>(block, wanted - written));
        if (in->readFrames(buffer.data(), n) != status::Ok) {
            fail("cannot decode " + source_);
            return false;
        }
        // The end of the sound cuts a longer range short.
        if (n == 0) break;
        if (!out.encode(buffer.data(), int(n))) {
            fail("the AAC encoder failed");
            return false;
        }
        written += n;
    }
    // A range that starts exactly at the end reads nothing, so it fails rather than writing an
    // empty file.
    if (written == 0) {
        fail("the time range holds no sound");
        return false;
    }
    if (!out.finish()) {
        fail("cannot write " + output_);
        return false;
    }
    return true;
}

} // namespace media
