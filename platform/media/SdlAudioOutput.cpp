/*
 * Plays a PCM buffer by opening a new SDL output device for each call, queueing every sample from
 * the start frame to the end at once, then unpausing it. The returned voice owns the device and
 * one SdlAudio user. Destroying the voice closes the device and releases the user, which stops the
 * sound.
 */
#include "platform/media/SdlAudioOutput.h"

#include "platform/media/SdlAudio.h"

#include <SDL.h>

#include <algorithm>

namespace media {

namespace {
class SdlVoice : public AudioOutput::Voice {
  public:
    explicit SdlVoice(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlVoice() override {
        SDL_CloseAudioDevice(device_);
        SdlAudio::release();
    }

  private:
    SDL_AudioDeviceID device_;
};
} // namespace

std::unique_ptr<AudioOutput::Voice> SdlAudioOutput::start(std::shared_ptr<const PcmBuffer> pcm,
                                                          int64_t fromFrame) {
    // Rejects a null buffer, a channel count outside 1..8 and a start at or past the end, so at
    // least one frame is queued.
    if (!pcm || pcm->channels <= 0 || pcm->channels > 8 || fromFrame >= pcm->frames()) return nullptr;
    if (!SdlAudio::acquire()) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = pcm->sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(pcm->channels);
    want.samples = 4096;
    // No changes allowed: SDL converts our format to the device's itself.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SdlAudio::release();
        return nullptr;
    }
    // A negative start plays from frame 0. With 2 channels, fromFrame 100 starts at sample 200.
    const int16_t* from = pcm->samples.data() + std::max<int64_t>(fromFrame, 0) * pcm->channels;
    const size_t bytes = (pcm->samples.size() - size_t(from - pcm->samples.data())) * sizeof(int16_t);
    if (SDL_QueueAudio(device, from, Uint32(bytes)) != 0) {
        SDL_CloseAudioDevice(device);
        SdlAudio::release();
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlVoice>(device);
}

} // namespace media
