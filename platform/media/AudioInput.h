#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

// A source of recorded sound (a microphone, a file played as one, a test's
// script): interleaved 16-bit samples in the device's own rate and channels.
class AudioInput {
  public:
    virtual ~AudioInput() = default;
    virtual std::string name() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Begins capturing; false when the device cannot be opened.
    virtual bool start() = 0;
    // Appends the samples captured since start() or the last read.
    virtual void read(std::vector<int16_t>& out) = 0;
    virtual void stop() = 0;

    // The device recorders use: silence unless the host or a test sets another.
    static std::shared_ptr<AudioInput> defaultInput();
    static void setDefaultInput(std::shared_ptr<AudioInput> input);
};

} // namespace media
