/*
 * Converts in two stages: the channel map first brings each frame to the output channel count,
 * then libswresample changes the rate when the rates differ; with equal rates the mapped frames
 * are appended directly. Invalid arguments or a failed resampler setup leave the converter
 * invalid, and convert then appends nothing.
 */
#include "platform/media/PcmConverter.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace media {

PcmConverter::PcmConverter(int inRate, int inChannels, int outRate, int outChannels)
    : inRate_(inRate), outRate_(outRate), outChannels_(outChannels),
      map_(ChannelMap::standard(inChannels, outChannels)) {
    if (inRate <= 0 || outRate <= 0 || inChannels <= 0 || outChannels <= 0) {
        valid_ = false;
        return;
    }
    // Equal rates need no resampler, so swr_ stays null and convert copies.
    if (inRate == outRate) return;
    // Both sides use the output layout because the channels are mapped before resampling.
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, outChannels);
    int err = swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_S16, outRate, &layout, AV_SAMPLE_FMT_S16,
                                  inRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (err < 0 || swr_init(swr_) < 0) {
        // swr_free also sets swr_ back to null, so convert and the destructor see no resampler.
        swr_free(&swr_);
        valid_ = false;
    }
}

PcmConverter::~PcmConverter() {
    swr_free(&swr_);
}

void PcmConverter::convert(const int16_t* in, int64_t frames, std::vector<int16_t>& out) {
    if (!valid_ || frames <= 0) return;
    const int16_t* mapped = in;
    if (!map_.isIdentity()) {
        // mapped_ is reused across calls, so it keeps the size of the largest batch.
        mapped_.resize(size_t(frames) * outChannels_);
        map_.apply(in, frames, mapped_.data());
        mapped = mapped_.data();
    }
    if (!swr_) {
        out.insert(out.end(), mapped, mapped + frames * outChannels_);
        return;
    }
    resample(mapped, frames, out);
}

void PcmConverter::resample(const int16_t* in, int64_t frames, std::vector<int16_t>& out) {
    // An upper bound on the frames this call can produce, counting what the resampler already
    // holds.
    int capacity = swr_get_out_samples(swr_, int(frames));
    if (capacity <= 0) return;
    size_t old = out.size();
    out.resize(old + size_t(capacity) * outChannels_);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data() + old)};
    const uint8_t* inPlanes[1] = {reinterpret_cast<const uint8_t*>(in)};
    int n = swr_convert(swr_, outPlanes, capacity, in ? inPlanes : nullptr, int(frames));
    // Shrinks back to the frames actually produced; a negative result from swr_convert adds none.
    out.resize(old + size_t(n > 0 ? n : 0) * outChannels_);
}

void PcmConverter::flush(std::vector<int16_t>& out) {
    // Null input drains the samples the resampler holds back; without a resampler nothing is held.
    if (swr_) resample(nullptr, 0, out);
}

} // namespace media
