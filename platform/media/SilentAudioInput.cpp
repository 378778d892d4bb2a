/*
 * Renders silence: every sample of the requested frames is set to zero.
 */
#include "platform/media/SilentAudioInput.h"

#include <algorithm>

namespace media {

void SilentAudioInput::render(int16_t* out, int64_t, int64_t frames) {
    std::fill(out, out + frames * channels(), int16_t(0));
}

} // namespace media
