#pragma once

#include "platform/media/ClockedAudioInput.h"

#include <functional>

namespace media {

// A test microphone: a function gives each sample (-1..1) from the time in
// seconds since the capture began and the channel.
class ScriptedAudioInput : public ClockedAudioInput {
  public:
    using Generator = std::function<double(double seconds, int channel)>;

    ScriptedAudioInput(int rate, int channels, Generator generator);
    // A steady sine on every channel.
    static std::shared_ptr<ScriptedAudioInput> sine(double frequency, double amplitude, int rate = 44100,
                                                    int channels = 1);
    std::string name() const override { return "scripted"; }

  protected:
    void render(int16_t* out, int64_t first, int64_t frames) override;

  private:
    Generator generator_;
};

} // namespace media
