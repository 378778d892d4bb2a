#pragma once

#include "platform/media/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace media {

// Decodes any sound file FFmpeg reads (wav, caf, mp3, m4a...) to interleaved
// signed 16-bit samples at a chosen rate, keeping the source's channel count.
// Works in whole decoded packets and hands out exactly the frames asked for.
class AudioDecoder {
  public:
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    static int32_t open(const std::string& path, std::unique_ptr<AudioDecoder>& out);
    static int32_t openBytes(std::shared_ptr<const std::vector<uint8_t>> bytes,
                             std::unique_ptr<AudioDecoder>& out);

    // Keeps FFmpeg's chatter (warnings, encoder statistics) out of the log.
    static void quietLogs();

    const AudioFormat& sourceFormat() const { return source_; }
    int channels() const { return int(source_.channelsPerFrame); }
    int outputRate() const { return outRate_; }
    // Sets the rate of the decoded samples (the source's rate by default).
    int32_t setOutputRate(int rate);

    // Decodes up to `maxFrames` frames into `out`; `got` is 0 only at the end.
    int32_t read(int16_t* out, int64_t maxFrames, int64_t& got);
    // Decodes everything that is left.
    int32_t readAll(std::vector<int16_t>& out);

  private:
    AudioDecoder() = default;
    int32_t openInput(const char* url);
    int32_t decodeMore();
    int32_t convert(const AVFrame* frame);
    int32_t drainResampler();
    int32_t makeResampler(const AVFrame* frame);
    size_t pendingFrames() const { return (pending_.size() - pendingPos_) / channels(); }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* swr_ = nullptr;
    int swrInRate_ = 0, swrInFormat_ = -1, swrInChannels_ = 0;
    int stream_ = -1;
    AudioFormat source_;
    int outRate_ = 0;
    // Source frames the stream declares exactly (MP4), 0 when unknown; the
    // frames past it are the coder's padding and are not handed out.
    int64_t endFrame_ = 0;
    int64_t delivered_ = 0; // output frames handed out
    bool demuxDone_ = false, decoderDone_ = false, finished_ = false;
    std::vector<int16_t> pending_;
    size_t pendingPos_ = 0;
    std::vector<int16_t> scratch_;

    struct MemorySource;
    std::unique_ptr<MemorySource> memory_;
};

} // namespace media
