#pragma once

#include "platform/media/PcmBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace media {

// Where players send their sound. Timing never comes from the device: players
// follow the process clock, the device only renders.
class AudioOutput {
  public:
    // A sound being rendered; destroying it stops the sound.
    class Voice {
      public:
        virtual ~Voice() = default;
    };

    virtual ~AudioOutput() = default;
    virtual std::string name() const = 0;
    // Starts rendering `pcm` from frame `fromFrame`; nullptr when the device
    // cannot play (the player then goes on silently).
    virtual std::unique_ptr<Voice> start(std::shared_ptr<const PcmBuffer> pcm, int64_t fromFrame) = 0;

    // The device new players use: the null device unless the host sets another.
    static std::shared_ptr<AudioOutput> defaultOutput();
    static void setDefaultOutput(std::shared_ptr<AudioOutput> output);
};

} // namespace media
