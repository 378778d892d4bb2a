#pragma once
#include <functional>
#include <vector>

#include "tools/make_resources/Random.h"

namespace mkres {

// Mono signal at a fixed rate, samples in about [-1, 1].
struct Signal {
    int rate = 22050;
    std::vector<float> s;

    Signal() = default;
    Signal(int rate, double seconds) : rate(rate), s(size_t(seconds * rate), 0.0f) {}
    double duration() const { return double(s.size()) / rate; }
    double time(size_t i) const { return double(i) / rate; }
};

enum class Wave { Sine, Saw, Square, Triangle };

// Oscillator whose frequency (Hz) and amplitude follow functions of time.
Signal tone(int rate, double seconds, const std::function<double(double)>& freq, Wave wave,
            const std::function<double(double)>& amp);
Signal whiteNoise(int rate, double seconds, Random& rnd);
Signal brownNoise(int rate, double seconds, Random& rnd);

// Filters (in place).
void lowpass(Signal& x, double cutoff);
void highpass(Signal& x, double cutoff);
void bandpass(Signal& x, double centre, double q);
void gain(Signal& x, const std::function<double(double)>& amp);
void scale(Signal& x, double g);
// Feedback echo, a cheap room.
void echo(Signal& x, double delaySeconds, double feedback, double wet);

// Adds `src` into `dst` starting at `at` seconds (clipped to dst's length).
void addAt(Signal& dst, const Signal& src, double at, double g = 1.0);
// Scales so that the peak is `peak`.
void normalize(Signal& x, double peak);

// Envelope helpers.
double attackDecay(double t, double attack, double decay);
double fadeInOut(double t, double length, double fade);

// A voiced sound: a buzz at pitch f0(t) shaped by two or three formants that may glide.
struct Vowel {
    double f1, f2, f3;
};
Vowel vowel(char v); // 'a', 'e', 'i', 'o', 'u'
Signal voiced(int rate, double seconds, const std::function<double(double)>& f0,
              const std::function<Vowel(double)>& formants, const std::function<double(double)>& amp,
              Random& rnd, double breath = 0.05);

// Stereo pair of mono signals.
struct Stereo {
    Signal left, right;
    Stereo(int rate, double seconds) : left(rate, seconds), right(rate, seconds) {}
    void add(const Signal& src, double at, double g, double pan); // pan -1 (left) .. 1 (right)
    std::vector<float> interleaved() const;
};

} // namespace mkres
