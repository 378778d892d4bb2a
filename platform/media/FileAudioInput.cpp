/*
 * Decodes a whole sound file into memory up front, then serves it through the clocked input,
 * copying the requested frame range and filling with zeros past the file's end.
 */
#include "platform/media/FileAudioInput.h"

#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioStatus.h"

#include <algorithm>
#include <cstring>

namespace media {

std::shared_ptr<FileAudioInput> FileAudioInput::open(const std::string& path) {
    std::unique_ptr<AudioDecoder> decoder;
    // A failed open or decode gives nullptr rather than a partly filled input.
    if (AudioDecoder::open(path, decoder) != status::Ok) return nullptr;
    PcmBuffer pcm;
    pcm.sampleRate = decoder->outputRate();
    pcm.channels = decoder->channels();
    if (decoder->readAll(pcm.samples) != status::Ok) return nullptr;
    return std::make_shared<FileAudioInput>(std::move(pcm), path);
}

FileAudioInput::FileAudioInput(PcmBuffer pcm, std::string label)
    : ClockedAudioInput(pcm.sampleRate, pcm.channels), pcm_(std::move(pcm)), label_(std::move(label)) {}

void FileAudioInput::render(int16_t* out, int64_t first, int64_t frames) {
    const int ch = channels();
    // Frames still stored from `first`, clamped to 0..frames: with 100 frames stored, first 90 and
    // frames 20, have is 10, and the remaining 10 frames are zeroed.
    const int64_t have = std::clamp<int64_t>(pcm_.frames() - first, 0, frames);
    if (have > 0) std::memcpy(out, pcm_.samples.data() + first * ch, size_t(have) * ch * sizeof(int16_t));
    std::fill(out + have * ch, out + frames * ch, int16_t(0));
}

} // namespace media
