#pragma once

#include <cstdint>
#include <vector>

namespace media {

// Peak and average (RMS) power per channel in decibels of full scale, over the
// samples seen since the last update; -160 dB stands for silence.
class LevelMeter {
  public:
    static constexpr float kSilence = -160.0f;

    void reset(int channels);
    void add(const int16_t* samples, int64_t frames);
    // Turns what was added into the readings; with nothing added they stay.
    void update();
    float peakPower(int channel) const;
    float averagePower(int channel) const;

  private:
    int channels_ = 0;
    int64_t frames_ = 0;
    std::vector<int> peak_;
    std::vector<double> sumSquares_;
    std::vector<float> peakDb_, averageDb_;
};

} // namespace media
