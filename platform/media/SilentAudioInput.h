#pragma once

#include "platform/media/ClockedAudioInput.h"

namespace media {

// A microphone that hears nothing; the default input.
class SilentAudioInput : public ClockedAudioInput {
  public:
    explicit SilentAudioInput(int rate = 44100, int channels = 1) : ClockedAudioInput(rate, channels) {}
    std::string name() const override { return "silence"; }

  protected:
    void render(int16_t* out, int64_t first, int64_t frames) override;
};

} // namespace media
