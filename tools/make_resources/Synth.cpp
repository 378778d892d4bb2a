/*
 * Provides the signal toolkit the resource generators build on. Oscillators and noise sources
 * create Signal buffers; in-place filters, gains and echo reshape them; and addAt mixes one signal
 * into another at a time offset. Envelope helpers supply the amplitude curves. voiced drives three
 * resonators with a pulse train to make vowel-like sounds, and Stereo::add places a mono signal in
 * both channels with a constant-power pan.
 */
#include "tools/make_resources/Synth.h"

#include <algorithm>
#include <cmath>

namespace mkres {

Signal tone(int rate, double seconds, const std::function<double(double)>& freq, Wave wave,
            const std::function<double(double)>& amp) {
    Signal out(rate, seconds);
    double phase = 0;
    for (size_t i = 0; i < out.s.size(); ++i) {
        double t = out.time(i);
        // The phase is kept in cycles. It advances by freq(t)/rate each sample and wraps to [0,
        // 1), so pitch can glide without jumps. The triangle maps phases 0, 0.25 and 0.5 to -1, 0
        // and 1.
        phase += freq(t) / rate;
        phase -= std::floor(phase);
        double v = 0;
        switch (wave) {
        case Wave::Sine:
            v = std::sin(2 * M_PI * phase);
            break;
        case Wave::Saw:
            v = 2 * phase - 1;
            break;
        case Wave::Square:
            v = phase < 0.5 ? 1 : -1;
            break;
        case Wave::Triangle:
            v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
            break;
        }
        out.s[i] = float(v * amp(t));
    }
    return out;
}

Signal whiteNoise(int rate, double seconds, Random& rnd) {
    Signal out(rate, seconds);
    for (float& v : out.s)
        v = float(rnd.bipolar());
    return out;
}

Signal brownNoise(int rate, double seconds, Random& rnd) {
    Signal out(rate, seconds);
    double y = 0;
    for (float& v : out.s) {
        // Leaky integration of white noise gives a random walk heavy in low frequencies; the 0.995
        // factor stops it drifting away.
        y = 0.995 * y + 0.1 * rnd.bipolar();
        v = float(y);
    }
    normalize(out, 0.9);
    return out;
}

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Filter designs of the well-known audio EQ cookbook.
Biquad design(int kind, double rate, double f, double q) {
    // Clamping to 0.45·rate keeps w below Nyquist; at 22050 Hz a 12 kHz request becomes 9922.5 Hz.
    double w = 2 * M_PI * std::min(f, rate * 0.45) / rate;
    double c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double b0, b1, b2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    if (kind == 0) { // low pass
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
    } else if (kind == 1) { // high pass
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
    } else { // band pass, 0 dB peak
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The Biquad arrives by value, so every call starts with zeroed history.
void run(Signal& x, Biquad f) {
    for (float& v : x.s)
        v = float(f.run(v));
}

} // namespace

void lowpass(Signal& x, double cutoff) {
    run(x, design(0, x.rate, cutoff, 0.707));
}
void highpass(Signal& x, double cutoff) {
    run(x, design(1, x.rate, cutoff, 0.707));
}
void bandpass(Signal& x, double centre, double q) {
    run(x, design(2, x.rate, centre, q));
}

void gain(Signal& x, const std::function<double(double)>& amp) {
    for (size_t i = 0; i < x.s.size(); ++i)
        x.s[i] = float(x.s[i] * amp(x.time(i)));
}

void scale(Signal& x, double g) {
    for (float& v : x.s)
        v = float(v * g);
}

void echo(Signal& x, double delaySeconds, double feedback, double wet) {
    // line holds the input plus the fed-back delay, so each repeat decays by feedback while wet
    // sets how much reaches the output. A delay shorter than one sample leaves the signal
    // unchanged.
    size_t d = size_t(delaySeconds * x.rate);
    if (d == 0) return;
    std::vector<float> line(x.s.size(), 0.0f);
    for (size_t i = 0; i < x.s.size(); ++i) {
        float delayed = i >= d ? line[i - d] : 0.0f;
        line[i] = float(x.s[i] + delayed * feedback);
        x.s[i] = float(x.s[i] + delayed * wet);
    }
}

void addAt(Signal& dst, const Signal& src, double at, double g) {
    // The offset uses dst's rate and truncates. Samples that would land before 0 are skipped, and
    // dst never grows.
    long start = long(at * dst.rate);
    for (size_t i = 0; i < src.s.size(); ++i) {
        long j = start + long(i);
        if (j < 0) continue;
        if (size_t(j) >= dst.s.size()) break;
        dst.s[size_t(j)] += float(src.s[i] * g);
    }
}

void normalize(Signal& x, double peak) {
    float m = 0;
    for (float v : x.s)
        m = std::max(m, std::fabs(v));
    if (m > 0) scale(x, peak / m);
}

double attackDecay(double t, double attack, double decay) {
    if (t < 0) return 0;
    // The envelope rises linearly over attack, then decays exponentially. With attack 0.001 and
    // decay 0.08, t = 0.081 gives exp(-1) ≈ 0.37.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double fadeInOut(double t, double length, double fade) {
    if (t < 0 || t > length) return 0;
    // With length 4.2 and fade 0.6, t = 0.3 gives 0.5 and the middle gives 1.
    return std::min({1.0, t / fade, (length - t) / fade});
}

Vowel vowel(char v) {
    switch (v) {
    case 'a':
        return {800, 1200, 2500};
    case 'e':
        return {500, 1800, 2500};
    case 'i':
        return {300, 2300, 3000};
    case 'o':
        return {500, 850, 2500};
    default:
        return {320, 800, 2400};
    }
}

Signal voiced(int rate, double seconds, const std::function<double(double)>& f0,
              const std::function<Vowel(double)>& formants, const std::function<double(double)>& amp,
              Random& rnd, double breath) {
    Signal out(rate, seconds);
    // Buzz: a band-limited-ish pulse (saw softened) plus a little breath noise.
    double phase = 0;
    struct Resonator {
        double y1 = 0, y2 = 0;
        double run(double x, double f, double bw, double rate) {
            // The bandwidth sets the pole radius: 80 Hz at 22050 Hz gives r ≈ 0.989, a narrow
            // peak.
            double r = std::exp(-M_PI * bw / rate);
            double c = 2 * r * std::cos(2 * M_PI * std::min(f, rate * 0.45) / rate);
            double y = (1 - r) * x + c * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    } r1, r2, r3;
    for (size_t i = 0; i < out.s.size(); ++i) {
        double t = out.time(i);
        double f = f0(t) * (1 + 0.004 * rnd.bipolar());
        phase += f / rate;
        phase -= std::floor(phase);
        // A pulse that is high for the first tenth of each period, minus 0.1, has zero mean, so
        // the resonators get no DC. The pitch is jittered by 0.4%.
        double src = (phase < 0.1 ? 1.0 : 0.0) - 0.1 + breath * rnd.bipolar();
        Vowel v = formants(t);
        double y = r1.run(src, v.f1, 80, rate) * 1.0 + r2.run(src, v.f2, 110, rate) * 0.6 +
                   r3.run(src, v.f3, 160, rate) * 0.3;
        out.s[i] = float(y * amp(t));
    }
    normalize(out, 0.9);
    return out;
}

void Stereo::add(const Signal& src, double at, double g, double pan) {
    // The constant-power pan is scaled by √2. Pan 0 gives 1 per side; pan -1 gives 1.41 left and 0
    // right.
    double l = std::cos((pan + 1) * M_PI / 4), r = std::sin((pan + 1) * M_PI / 4);
    addAt(left, src, at, g * l * M_SQRT2);
    addAt(right, src, at, g * r * M_SQRT2);
}

std::vector<float> Stereo::interleaved() const {
    // This uses left's length; the constructor gives both channels the same size.
    std::vector<float> out(left.s.size() * 2);
    for (size_t i = 0; i < left.s.size(); ++i) {
        out[2 * i] = left.s[i];
        out[2 * i + 1] = right.s[i];
    }
    return out;
}

} // namespace mkres
