#pragma once

#include <cstdint>
#include <vector>

namespace media {

// Decoded sound: interleaved signed 16-bit samples.
struct PcmBuffer {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

} // namespace media
