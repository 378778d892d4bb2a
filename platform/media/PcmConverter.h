#pragma once

#include "platform/media/ChannelMap.h"

#include <cstdint>
#include <vector>

struct SwrContext;

namespace media {

// Streams interleaved 16-bit frames from one rate and channel count to
// another: channels first (ChannelMap::standard), then the rate (libswresample).
class PcmConverter {
  public:
    PcmConverter(int inRate, int inChannels, int outRate, int outChannels);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    bool isValid() const { return valid_; }
    // Appends the converted frames to `out`.
    void convert(const int16_t* in, int64_t frames, std::vector<int16_t>& out);
    // Appends what the resampler still holds.
    void flush(std::vector<int16_t>& out);

  private:
    void resample(const int16_t* in, int64_t frames, std::vector<int16_t>& out);

    int inRate_, outRate_, outChannels_;
    ChannelMap map_;
    SwrContext* swr_ = nullptr;
    bool valid_ = true;
    std::vector<int16_t> mapped_;
};

} // namespace media
