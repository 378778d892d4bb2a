/*
 * Builds channel maps and applies them frame by frame to interleaved 16-bit samples, choosing
 * between averaging to mono, fanning one source out, and picking a source per output.
 */
#include "platform/media/ChannelMap.h"

#include <algorithm>

namespace media {

ChannelMap ChannelMap::standard(int inChannels, int outChannels) {
    ChannelMap m;
    // Counts below one are raised to one, so a map from 0 inputs to 0 outputs becomes 1 to 1.
    m.in_ = std::max(inChannels, 1);
    outChannels = std::max(outChannels, 1);
    m.sources_.assign(outChannels, 0);
    m.mixDown_ = outChannels == 1 && m.in_ > 1;
    for (int i = 0; i < outChannels; ++i)
        m.sources_[i] = i % m.in_;
    return m;
}

bool ChannelMap::fromSources(int inChannels, const std::vector<int>& sources, ChannelMap& out) {
    if (inChannels < 1 || sources.empty()) return false;
    for (int s : sources)
        if (s < -1 || s >= inChannels) return false;
    out.in_ = inChannels;
    out.mixDown_ = false;
    out.sources_ = sources;
    return true;
}

bool ChannelMap::isIdentity() const {
    // Identity requires as many outputs as inputs, with each output i reading input i.
    if (mixDown_ || int(sources_.size()) != in_) return false;
    for (int i = 0; i < in_; ++i)
        if (sources_[i] != i) return false;
    return true;
}

void ChannelMap::apply(const int16_t* in, int64_t frames, int16_t* out) const {
    const int outCh = outChannels();
    if (mixDown_) {
        for (int64_t f = 0; f < frames; ++f, in += in_) {
            int32_t sum = 0;
            for (int c = 0; c < in_; ++c)
                sum += in[c];
            *out++ = int16_t(sum / in_);
        }
        return;
    }
    if (in_ == 1) {
        for (int64_t f = 0; f < frames; ++f, ++in)
            for (int c = 0; c < outCh; ++c)
                *out++ = sources_[c] < 0 ? 0 : *in;
        return;
    }
    for (int64_t f = 0; f < frames; ++f, in += in_)
        for (int c = 0; c < outCh; ++c)
            *out++ = sources_[c] < 0 ? 0 : in[sources_[c]];
}

} // namespace media
