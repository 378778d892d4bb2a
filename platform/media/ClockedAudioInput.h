#pragma once

#include "platform/media/AudioInput.h"

#include <mutex>

namespace media {

// An input that produces sound as the process clock moves: after start(), a
// read at clock time t has delivered exactly floor((t - start) x rate) frames.
// Subclasses say what the frames hold.
class ClockedAudioInput : public AudioInput {
  public:
    ClockedAudioInput(int rate, int channels) : rate_(rate), channels_(channels) {}
    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    bool start() override;
    void read(std::vector<int16_t>& out) override;
    void stop() override;

  protected:
    // Fills `frames` frames starting at frame `first` of the capture.
    virtual void render(int16_t* out, int64_t first, int64_t frames) = 0;

  private:
    int rate_, channels_;
    std::mutex mutex_;
    bool running_ = false;
    double startedAt_ = 0;
    int64_t delivered_ = 0;
};

} // namespace media
