#pragma once

#include <cstdint>
#include <vector>

namespace media {

// Rearranges interleaved 16-bit frames from one channel count to another.
// The standard map copies a mono source to every output channel, mixes (averages)
// every source channel into a mono output, and otherwise takes channel i for
// output i (wrapping when the source has fewer). An explicit map names the source
// channel of each output channel (-1 for silence).
class ChannelMap {
  public:
    static ChannelMap standard(int inChannels, int outChannels);
    // Returns false (map unchanged) when an entry names no source channel.
    static bool fromSources(int inChannels, const std::vector<int>& sources, ChannelMap& out);

    int inChannels() const { return in_; }
    int outChannels() const { return int(sources_.size()); }
    bool isIdentity() const;

    // Writes `frames` frames of outChannels() samples to `out`.
    void apply(const int16_t* in, int64_t frames, int16_t* out) const;

  private:
    int in_ = 1;
    bool mixDown_ = false;
    std::vector<int> sources_{0};
};

} // namespace media
