#pragma once

#include "platform/media/AudioOutput.h"

namespace media {

// The computer's speaker through SDL2: each sound opens its own device and
// queues its samples. Used by the desktop host only.
class SdlAudioOutput : public AudioOutput {
  public:
    std::string name() const override { return "sdl"; }
    std::unique_ptr<Voice> start(std::shared_ptr<const PcmBuffer> pcm, int64_t fromFrame) override;
};

} // namespace media
