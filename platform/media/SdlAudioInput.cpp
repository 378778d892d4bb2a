/*
 * Captures sound through an SDL capture device: start opens it, read drains its queue into the
 * caller's vector, and stop or the destructor closes it. Each open device holds one SdlAudio user.
 */
#include "platform/media/SdlAudioInput.h"

#include "platform/media/SdlAudio.h"

#include <SDL.h>

namespace media {

SdlAudioInput::~SdlAudioInput() {
    stop();
}

bool SdlAudioInput::start() {
    // Closing any open device first keeps one user per device when start is called twice.
    stop();
    if (!SdlAudio::acquire()) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels_);
    want.samples = 1024;
    // No changes allowed: SDL converts the device's format to ours.
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device_ == 0) {
        SdlAudio::release();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioInput::read(std::vector<int16_t>& out) {
    if (device_ == 0) return;
    const Uint32 frameBytes = Uint32(channels_) * sizeof(int16_t);
    // Rounded down to whole frames: with 2 channels (4-byte frames) and 10 bytes queued, 8 are
    // taken and the rest wait for the next read.
    Uint32 bytes = SDL_GetQueuedAudioSize(device_) / frameBytes * frameBytes;
    if (bytes == 0) return;
    size_t old = out.size();
    out.resize(old + bytes / sizeof(int16_t));
    Uint32 got = SDL_DequeueAudio(device_, out.data() + old, bytes) / frameBytes * frameBytes;
    // Shrinks the vector to what was actually dequeued, again in whole frames.
    out.resize(old + got / sizeof(int16_t));
}

void SdlAudioInput::stop() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SdlAudio::release();
}

} // namespace media
