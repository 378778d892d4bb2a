/*
 * Returns a default Voice and ignores the buffer and start frame.
 */
#include "platform/media/NullAudioOutput.h"

namespace media {

std::unique_ptr<AudioOutput::Voice> NullAudioOutput::start(std::shared_ptr<const PcmBuffer>, int64_t) {
    return std::make_unique<Voice>();
}

} // namespace media
