#pragma once

#include "platform/media/AudioOutput.h"

namespace media {

// Plays nothing; the player's clock-driven timing is all there is.
class NullAudioOutput : public AudioOutput {
  public:
    std::string name() const override { return "null"; }
    std::unique_ptr<Voice> start(std::shared_ptr<const PcmBuffer> pcm, int64_t fromFrame) override;
};

} // namespace media
