#pragma once

#include "platform/media/ClockedAudioInput.h"
#include "platform/media/PcmBuffer.h"

namespace media {

// A sound file played as the microphone, following the clock; silence after
// the file's end.
class FileAudioInput : public ClockedAudioInput {
  public:
    // nullptr when the file cannot be read.
    static std::shared_ptr<FileAudioInput> open(const std::string& path);
    explicit FileAudioInput(PcmBuffer pcm, std::string label);
    std::string name() const override { return "file:" + label_; }

  protected:
    void render(int16_t* out, int64_t first, int64_t frames) override;

  private:
    PcmBuffer pcm_;
    std::string label_;
};

} // namespace media
