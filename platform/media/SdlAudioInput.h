#pragma once

#include "platform/media/AudioInput.h"

#include <cstdint>

namespace media {

// The computer's microphone through SDL2 capture. Used by the desktop host
// only; start() returns false when there is no audio device.
class SdlAudioInput : public AudioInput {
  public:
    explicit SdlAudioInput(int rate = 44100, int channels = 1) : rate_(rate), channels_(channels) {}
    ~SdlAudioInput() override;
    std::string name() const override { return "microphone"; }
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    bool start() override;
    void read(std::vector<int16_t>& out) override;
    void stop() override;

  private:
    int rate_, channels_;
    uint32_t device_ = 0;
};

} // namespace media
