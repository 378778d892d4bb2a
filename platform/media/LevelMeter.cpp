/*
 * Accumulates each channel's peak and sum of squares as samples arrive, and turns them into
 * decibel readings only when update is called, which then clears the accumulators for the next
 * interval.
 */
#include "platform/media/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace media {

namespace {
float decibels(double level) {
    // Zero or negative levels go to the silence floor, because log10 of zero is undefined.
    if (level <= 0) return LevelMeter::kSilence;
    // Clamped between the silence floor and 0 dB; half of full scale gives about -6 dB.
    return float(std::clamp(20.0 * std::log10(level), double(LevelMeter::kSilence), 0.0));
}
} // namespace

void LevelMeter::reset(int channels) {
    channels_ = std::max(channels, 0);
    frames_ = 0;
    peak_.assign(channels_, 0);
    sumSquares_.assign(channels_, 0);
    peakDb_.assign(channels_, kSilence);
    averageDb_.assign(channels_, kSilence);
}

void LevelMeter::add(const int16_t* samples, int64_t frames) {
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels_; ++c) {
            int v = *samples++;
            // The absolute value of -32768 is 32768, so a full negative sample reads as 0 dB.
            peak_[c] = std::max(peak_[c], std::abs(v));
            sumSquares_[c] += double(v) * v;
        }
    frames_ += frames;
}

void LevelMeter::update() {
    if (frames_ == 0) return;
    for (int c = 0; c < channels_; ++c) {
        peakDb_[c] = decibels(peak_[c] / 32768.0);
        // RMS over the interval: the square root of the mean square, divided by 32768 to give a
        // fraction of full scale.
        averageDb_[c] = decibels(std::sqrt(sumSquares_[c] / double(frames_)) / 32768.0);
        peak_[c] = 0;
        sumSquares_[c] = 0;
    }
    frames_ = 0;
}

float LevelMeter::peakPower(int channel) const {
    return channel >= 0 && channel < channels_ ? peakDb_[channel] : kSilence;
}

float LevelMeter::averagePower(int channel) const {
    return channel >= 0 && channel < channels_ ? averageDb_[channel] : kSilence;
}

} // namespace media
