/*
 * Decodes the audio stream of a file or a byte buffer with FFmpeg into interleaved 16-bit samples
 * at a chosen rate. open and openBytes fill the source description through openInput and hand out
 * the decoder only on success. read takes frames from pending_ and calls decodeMore to refill it.
 * decodeMore feeds packets to the codec, and convert resamples each decoded frame onto the end of
 * pending_. Calling setOutputRate between reads makes the next frame build a new resampler.
 */
#include "platform/media/AudioDecoder.h"

#include "platform/media/AudioStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace media {

// Serves a shared byte vector to FFmpeg's custom I/O, tracking the position in pos. The destructor
// frees io_ in its body, before this member is destroyed.
struct AudioDecoder::MemorySource {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    int64_t pos = 0;

    // Copies up to size bytes starting at pos; at the end it answers AVERROR_EOF rather than 0.
    static int read(void* opaque, uint8_t* buf, int size) {
        auto* m = static_cast<MemorySource*>(opaque);
        int64_t left = int64_t(m->bytes->size()) - m->pos;
        if (left <= 0) return AVERROR_EOF;
        int n = int(std::min<int64_t>(left, size));
        std::memcpy(buf, m->bytes->data() + m->pos, n);
        m->pos += n;
        return n;
    }
    // AVSEEK_SIZE asks only for the length. A target outside [0, size] fails and leaves pos
    // unchanged. With 100 bytes, SEEK_END -10 gives 90, while SEEK_CUR -1 at position 0 gives -1.
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* m = static_cast<MemorySource*>(opaque);
        int64_t size = int64_t(m->bytes->size());
        if (whence & AVSEEK_SIZE) return size;
        whence &= ~AVSEEK_FORCE;
        int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : size + offset;
        if (to < 0 || to > size) return -1;
        m->pos = to;
        return to;
    }
};

namespace {

// PCM codecs are recognised by their "pcm_" name prefix, AAC and MP3 by id; any other codec maps
// to 0.
uint32_t formatIdOf(AVCodecID id) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    if (d && d->name && std::strncmp(d->name, "pcm_", 4) == 0) return kFormatLinearPCM;
    if (id == AV_CODEC_ID_AAC) return kFormatAAC;
    if (id == AV_CODEC_ID_MP3) return kFormatMP3;
    return 0;
}

// Any open error other than a missing file or denied access reads as an unsupported type.
int32_t statusFromOpen(int err) {
    if (err == AVERROR(ENOENT)) return status::FileNotFound;
    if (err == AVERROR(EACCES)) return status::Permissions;
    return status::UnsupportedFileType;
}

} // namespace

// io_'s buffer is freed through io_ before the context, because freeing the context does not free
// it.
AudioDecoder::~AudioDecoder() {
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int32_t AudioDecoder::open(const std::string& path, std::unique_ptr<AudioDecoder>& out) {
    // out is set only on success; otherwise the half-built decoder is freed here.
    std::unique_ptr<AudioDecoder> d(new AudioDecoder());
    int32_t st = d->openInput(path.c_str());
    if (st == status::Ok) out = std::move(d);
    return st;
}

int32_t AudioDecoder::openBytes(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                std::unique_ptr<AudioDecoder>& out) {
    if (!bytes || bytes->empty()) return status::InvalidFile;
    std::unique_ptr<AudioDecoder> d(new AudioDecoder());
    d->memory_ = std::make_unique<MemorySource>();
    d->memory_->bytes = std::move(bytes);
    constexpr int kIoBuffer = 64 * 1024;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
    if (!buffer) return status::Unspecified;
    d->io_ = avio_alloc_context(buffer, kIoBuffer, 0, d->memory_.get(), &MemorySource::read, nullptr,
                                &MemorySource::seek);
    if (!d->io_) {
        // Until avio_alloc_context takes ownership, the buffer must be freed by hand.
        av_free(buffer);
        return status::Unspecified;
    }
    d->format_ = avformat_alloc_context();
    if (!d->format_) return status::Unspecified;
    d->format_->pb = d->io_;
    // With this flag set, closing the input leaves io_ for the destructor to free.
    d->format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    int32_t st = d->openInput(nullptr);
    if (st == status::Ok) out = std::move(d);
    return st;
}

void AudioDecoder::quietLogs() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

int32_t AudioDecoder::openInput(const char* url) {
    quietLogs();
    // On failure avformat_open_input frees the context it was given.
    int err = avformat_open_input(&format_, url, nullptr, nullptr);
    if (err < 0) return statusFromOpen(err);
    if (avformat_find_stream_info(format_, nullptr) < 0) return status::InvalidFile;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream_ < 0) return status::UnsupportedFileType;
    AVStream* st = format_->streams[stream_];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return status::UnsupportedDataFormat;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0) return status::Unspecified;
    codec_->pkt_timebase = st->time_base;
    if (avcodec_open2(codec_, codec, nullptr) < 0) return status::UnsupportedDataFormat;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return status::Unspecified;
    // Other streams are discarded in the demuxer, but decodeMore still checks each packet's
    // stream.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;

    const int rate = codec_->sample_rate, channels = codec_->ch_layout.nb_channels;
    // Without a rate and a channel count, nothing can be resampled.
    if (rate <= 0 || channels <= 0) return status::InvalidFile;
    source_.sampleRate = rate;
    source_.channelsPerFrame = uint32_t(channels);
    source_.formatID = formatIdOf(codec_->codec_id);
    if (source_.formatID == kFormatLinearPCM) {
        int bits = av_get_bits_per_sample(codec_->codec_id);
        source_.bitsPerChannel = uint32_t(bits);
        // For 16-bit stereo PCM: 16 / 8 * 2 = 4 bytes per frame, with one frame per packet.
        source_.bytesPerFrame = uint32_t(bits / 8 * channels);
        source_.bytesPerPacket = source_.bytesPerFrame;
        source_.framesPerPacket = 1;
        const AVSampleFormat sf = codec_->sample_fmt;
        bool isFloat = sf == AV_SAMPLE_FMT_FLT || sf == AV_SAMPLE_FMT_DBL;
        source_.formatFlags =
            kFormatFlagIsPacked | (isFloat ? kFormatFlagIsFloat : kFormatFlagIsSignedInteger);
        const AVCodecDescriptor* desc = avcodec_descriptor_get(codec_->codec_id);
        if (desc && std::strstr(desc->name, "be")) source_.formatFlags |= kFormatFlagIsBigEndian;
    } else {
        // Compressed formats give only bit depth and frame size, each 0 when unknown.
        source_.bitsPerChannel = uint32_t(std::max(0, st->codecpar->bits_per_raw_sample));
        source_.framesPerPacket = uint32_t(std::max(0, codec_->frame_size));
    }
    // An MP4 stream's length is exact (its edit list leaves out the coder's
    // priming and padding); FFmpeg trims the priming but not the padding.
    if (std::strstr(format_->iformat->name, "mp4") && st->duration != AV_NOPTS_VALUE && st->duration > 0)
        endFrame_ = av_rescale_q(st->duration, st->time_base, AVRational{1, rate});
    // The frame count comes from the PCM container's own count, else the stream's duration, else
    // the file's duration in microseconds. For example, 2.5 s at 48000 Hz is av_rescale(2500000,
    // 48000, 1000000) = 120000.
    if (source_.formatID == kFormatLinearPCM && st->nb_frames > 0)
        source_.frames = st->nb_frames; // the container's exact count (CAF)
    else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        source_.frames = av_rescale_q(st->duration, st->time_base, AVRational{1, rate});
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        source_.frames = av_rescale(format_->duration, rate, AV_TIME_BASE);
    outRate_ = rate;
    return status::Ok;
}

int32_t AudioDecoder::setOutputRate(int rate) {
    if (rate <= 0 || rate > 768000) return status::UnsupportedDataFormat;
    if (rate == outRate_) return status::Ok;
    outRate_ = rate;
    swr_free(&swr_); // rebuilt on the next decoded frame
    // -1 matches no frame format, so the next frame builds a new resampler.
    swrInFormat_ = -1;
    return status::Ok;
}

// Resamples from the frame's own rate and sample format to interleaved 16-bit at outRate_, using a
// default layout of the same channel count on both sides. The input settings are kept so that
// convert can tell when to rebuild.
int32_t AudioDecoder::makeResampler(const AVFrame* frame) {
    swr_free(&swr_);
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels());
    int err = swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_S16, outRate_, &layout,
                                  AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (err < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return status::UnsupportedDataFormat;
    }
    swrInRate_ = frame->sample_rate;
    swrInFormat_ = frame->format;
    swrInChannels_ = frame->ch_layout.nb_channels;
    return status::Ok;
}

int32_t AudioDecoder::convert(const AVFrame* frame) {
    // A frame whose channel count differs from the stream's is refused, not remixed.
    if (frame->ch_layout.nb_channels != channels()) return status::InvalidFile;
    if (!swr_ || frame->sample_rate != swrInRate_ || frame->format != swrInFormat_ ||
        frame->ch_layout.nb_channels != swrInChannels_) {
        int32_t st = makeResampler(frame);
        if (st != status::Ok) return st;
    }
    // capacity bounds the output for this input plus whatever the resampler holds back. pending_
    // grows by that much, then shrinks to the n frames actually produced.
    int capacity = swr_get_out_samples(swr_, frame->nb_samples);
    if (capacity <= 0) return status::Ok;
    size_t old = pending_.size();
    pending_.resize(old + size_t(capacity) * channels());
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(pending_.data() + old)};
    int n = swr_convert(swr_, outPlanes, capacity, const_cast<const uint8_t**>(frame->extended_data),
                        frame->nb_samples);
    if (n < 0) {
        pending_.resize(old);
        return status::InvalidFile;
    }
    pending_.resize(old + size_t(n) * channels());
    return status::Ok;
}

// After the decoder's end, converts with no input until the resampler yields nothing, so its
// held-back tail reaches pending_.
int32_t AudioDecoder::drainResampler() {
    if (!swr_) return status::Ok;
    for (;;) {
        int capacity = swr_get_out_samples(swr_, 0);
        if (capacity <= 0) return status::Ok;
        size_t old = pending_.size();
        pending_.resize(old + size_t(capacity) * channels());
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(pending_.data() + old)};
        int n = swr_convert(swr_, outPlanes, capacity, nullptr, 0);
        pending_.resize(old + size_t(std::max(n, 0)) * channels());
        if (n <= 0) return status::Ok;
    }
}

// Feeds packets to the decoder until some frames come out or the stream ends.
int32_t AudioDecoder::decodeMore() {
    // Receives before sending: a frame still in the decoder comes out first, and a packet is read
    // only on EAGAIN. A frame that the resampler holds back entirely gives no output, so the loop
    // goes on.
    while (!finished_) {
        int r = avcodec_receive_frame(codec_, frame_);
        if (r == 0) {
            int32_t st = convert(frame_);
            av_frame_unref(frame_);
            if (st != status::Ok) return st;
            if (pendingFrames() > 0) return status::Ok;
            continue;
        }
        // The flushed decoder is empty, so the stream ends and the resampler's tail is appended.
        if (r == AVERROR_EOF) {
            decoderDone_ = true;
            finished_ = true;
            return drainResampler();
        }
        if (r != AVERROR(EAGAIN)) return status::InvalidFile;
        if (demuxDone_) return status::InvalidFile; // the flushed decoder must end with EOF
        r = av_read_frame(format_, packet_);
        // An I/O error at the end of the input counts as its end. A null packet then flushes the
        // decoder, which answers with its last frames and then EOF.
        if (r == AVERROR_EOF || (r == AVERROR(EIO) && avio_feof(format_->pb))) {
            demuxDone_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (r < 0) return status::InvalidFile;
        if (packet_->stream_index == stream_) {
            r = avcodec_send_packet(codec_, packet_);
            // A damaged packet is skipped, as players do.
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                av_packet_unref(packet_);
                return status::InvalidFile;
            }
        }
        // The packet is unreferenced on every path, so each av_read_frame starts with an empty
        // packet.
        av_packet_unref(packet_);
    }
    return status::Ok;
}

// Unless an error returns early, got falls short of maxFrames only at the end of the stream or at
// the trimmed end.
int32_t AudioDecoder::read(int16_t* out, int64_t maxFrames, int64_t& got) {
    got = 0;
    const int ch = channels();
    if (endFrame_ > 0) {
        // The same end at the output rate: nothing of the padding comes out.
        const int64_t end = av_rescale(endFrame_, outRate_, int64_t(source_.sampleRate));
        maxFrames = std::clamp<int64_t>(end - delivered_, 0, maxFrames);
    }
    while (got < maxFrames) {
        if (pendingFrames() == 0) {
            // The used buffer is emptied before refilling, so pending_ never keeps consumed
            // samples.
            pending_.clear();
            pendingPos_ = 0;
            if (finished_) break;
            int32_t st = decodeMore();
            if (st != status::Ok) return st;
            continue;
        }
        int64_t n = std::min<int64_t>(maxFrames - got, int64_t(pendingFrames()));
        std::memcpy(out + got * ch, pending_.data() + pendingPos_, size_t(n) * ch * sizeof(int16_t));
        pendingPos_ += size_t(n) * ch;
        got += n;
    }
    delivered_ += got;
    return status::Ok;
}

// Appends in blocks of 65536 frames, each cut back to what read gave. On an error, the frames
// appended before it stay.
int32_t AudioDecoder::readAll(std::vector<int16_t>& out) {
    const int ch = channels();
    if (source_.frames > 0) {
        // The reserve scales the source length to the output rate and adds 4096 frames. For
        // example, 120000 frames going from 48000 to 44100 Hz reserve 110250 + 4096.
        double scale = double(outRate_) / source_.sampleRate;
        out.reserve(out.size() + size_t(double(source_.frames) * scale + 4096) * ch);
    }
    constexpr int64_t kBlock = 65536;
    for (;;) {
        size_t old = out.size();
        out.resize(old + size_t(kBlock) * ch);
        int64_t got = 0;
        int32_t st = read(out.data() + old, kBlock, got);
        out.resize(old + size_t(got) * ch);
        if (st != status::Ok) return st;
        if (got == 0) return status::Ok;
    }
}

} // namespace media
