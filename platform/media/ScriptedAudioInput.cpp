/*
 * Fills the clocked base class's requests with 16-bit interleaved samples by calling the generator
 * with each frame's time in seconds and its channel. The sine factory copies frequency and
 * amplitude into its generator, giving every channel the same wave.
 */
#include "platform/media/ScriptedAudioInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace media {

ScriptedAudioInput::ScriptedAudioInput(int rate, int channels, Generator generator)
    : ClockedAudioInput(rate, channels), generator_(std::move(generator)) {}

std::shared_ptr<ScriptedAudioInput> ScriptedAudioInput::sine(double frequency, double amplitude, int rate,
                                                             int channels) {
    return std::make_shared<ScriptedAudioInput>(rate, channels, [=](double t, int) {
        return amplitude * std::sin(2 * std::numbers::pi * frequency * t);
    });
}

void ScriptedAudioInput::render(int16_t* out, int64_t first, int64_t frames) {
    const int ch = channels();
    for (int64_t f = 0; f < frames; ++f) {
        // Time comes from the absolute frame index, so at rate 44100 frame 44100 is t = 1.0
        // whatever the block size.
        const double t = double(first + f) / sampleRate();
        for (int c = 0; c < ch; ++c) {
            double v = generator_ ? generator_(t, c) : 0.0;
            // A non-finite value becomes silence and others are clamped, so 1.5 gives 32767 and
            // never overflows int16.
            v = std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
            *out++ = int16_t(std::lround(v * 32767.0));
        }
    }
}

} // namespace media
