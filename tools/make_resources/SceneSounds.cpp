/*
 * Synthesizes the looping background of each recorder scene from the Synth primitives. makeScene
 * picks a builder by name. Each builder seeds its own Random, lays beds of filtered noise, murmur
 * or music across a Stereo of the requested length, then scatters short events such as cars,
 * clinks, drops or pips over it with Stereo::add. Every draw of a scene comes from that one
 * Random, so adding or reordering a draw shifts all later events. makeScene then limits both
 * channels together and fades the ends.
 */
#include "tools/make_resources/SceneSounds.h"

#include <cmath>

namespace mkres {
namespace {

// Slowly wandering level in [lo, hi], smooth.
std::function<double(double)> drift(Random& rnd, double lo, double hi, double period) {
    // Random phases keep separate drift curves from swelling in step. The sines weigh 0.3 and 0.2,
    // and the second runs at 0.37 of the period, so v stays in [0, 1] and the level stays in [lo,
    // hi]; with lo 0.25, hi 0.45 and v 0.5 the level is 0.35.
    double p1 = rnd.range(0, 6.28), p2 = rnd.range(0, 6.28);
    return [=](double t) {
        double v = 0.5 + 0.3 * std::sin(2 * M_PI * t / period + p1) +
                   0.2 * std::sin(2 * M_PI * t / (period * 0.37) + p2);
        return lo + (hi - lo) * v;
    };
}

// Many voices talking at once: noise through speech formants with syllable-rate bursts.
Signal murmur(int rate, double seconds, Random& rnd, int voices, double brightness) {
    // Each voice is two noise bands, 400–900 Hz and 1200–2200 Hz, both times brightness. A squared
    // syllable sine at 3.5–6 Hz gates them, and so does a slow 4–11 s cycle. That cycle's test sin
    // > -0.3 keeps the voice talking about 60% of the time and at 0.15 otherwise. Voices add at
    // 1/voices and the sum is normalized to 0.8, so the voice count changes density, not loudness.
    Signal out(rate, seconds);
    for (int v = 0; v < voices; ++v) {
        Signal n = whiteNoise(rate, seconds, rnd);
        bandpass(n, rnd.range(400, 900) * brightness, 1.2);
        Signal n2 = whiteNoise(rate, seconds, rnd);
        bandpass(n2, rnd.range(1200, 2200) * brightness, 2.0);
        addAt(n, n2, 0, 0.6);
        double syl = rnd.range(3.5, 6.0), ph = rnd.range(0, 6.28);
        double talkPeriod = rnd.range(4, 11), talkPhase = rnd.range(0, 6.28);
        gain(n, [=](double t) {
            double s = 0.5 + 0.5 * std::sin(2 * M_PI * syl * t + ph + 0.8 * std::sin(t * 1.3 + ph));
            double talking = std::sin(2 * M_PI * t / talkPeriod + talkPhase) > -0.3 ? 1.0 : 0.15;
            return s * s * talking;
        });
        addAt(out, n, 0, 1.0 / voices);
    }
    normalize(out, 0.8);
    return out;
}

Signal beep(int rate, double freq, double length) {
    return tone(
        rate, length, [=](double) { return freq; }, Wave::Sine,
        [=](double t) { return fadeInOut(t, length, 0.01); });
}

Signal clink(int rate, Random& rnd) {
    double f = rnd.range(2500, 5200);
    Signal s(rate, 0.5);
    // Partials sit at 1, 2.76 and 5.4 times a random base, each at 1/ratio level with a 0.08/ratio
    // s decay, so the high ring dies first.
    for (double ratio : {1.0, 2.76, 5.4}) {
        Signal p = tone(
            rate, 0.5, [=](double) { return f * ratio; }, Wave::Sine,
            [=](double t) { return attackDecay(t, 0.001, 0.08 / ratio); });
        addAt(s, p, 0, 1.0 / ratio);
    }
    return s;
}

Signal horn(int rate, double length, double pitch) {
    // Two saws 1.26 apart are softened by a 2200 Hz lowpass and set to a 0.6 peak whatever their
    // length.
    Signal a = tone(
        rate, length, [=](double) { return pitch; }, Wave::Saw,
        [=](double t) { return fadeInOut(t, length, 0.03); });
    Signal b = tone(
        rate, length, [=](double) { return pitch * 1.26; }, Wave::Saw,
        [=](double t) { return fadeInOut(t, length, 0.03); });
    addAt(a, b, 0, 0.8);
    lowpass(a, 2200);
    normalize(a, 0.6);
    return a;
}

Signal carPass(int rate, Random& rnd, double length) {
    Signal n = brownNoise(rate, length, rnd);
    Signal hiss = whiteNoise(rate, length, rnd);
    bandpass(hiss, 900, 0.7);
    addAt(n, hiss, 0, 0.25);
    double engine = rnd.range(45, 80);
    Signal e = tone(
        rate, length, [=](double t) { return engine * (1 + 0.1 * (t / length - 0.5)); }, Wave::Saw,
        [](double) { return 0.3; });
    lowpass(e, 300);
    addAt(n, e, 0, 1.0);
    // The engine pitch rises from 0.95 to 1.05 of its base across the pass. Under this Gaussian, x
    // runs from -2 to 2, so the level is exp(-4) ≈ 0.018 at both ends and 1 mid-pass, and each car
    // fades in and out on its own.
    gain(n, [=](double t) {
        double x = (t / length - 0.5) * 4;
        return std::exp(-x * x);
    });
    return n;
}

Stereo street(int rate, double seconds) {
    Random rnd(101);
    Stereo st(rate, seconds);
    Signal rumble = brownNoise(rate, seconds, rnd);
    lowpass(rumble, 250);
    normalize(rumble, 1.0);
    // Drift periods of 13 and 17 s keep the two rumble beds from swelling together.
    gain(rumble, drift(rnd, 0.25, 0.45, 13));
    st.add(rumble, 0, 0.8, -0.2);
    Signal rumble2 = brownNoise(rate, seconds, rnd);
    lowpass(rumble2, 300);
    normalize(rumble2, 1.0);
    gain(rumble2, drift(rnd, 0.25, 0.45, 17));
    st.add(rumble2, 0, 0.8, 0.2);
    // Cars start every 2–5 s and last 3–6 s, so passes overlap.
    for (double t = 0; t < seconds; t += rnd.range(2.0, 5.0)) {
        double len = rnd.range(3, 6);
        Signal car = carPass(rate, rnd, len);
        normalize(car, 1.0);
        // Pan by splitting the pass in two halves.
        double dir = rnd.uniform() < 0.5 ? -1 : 1;
        // Each copy is zeroed outside its half, so the car jumps from -0.6·dir to +0.6·dir at
        // mid-pass rather than panning smoothly.
        Signal first = car, second = car;
        gain(first, [=](double x) { return x < len / 2 ? 1.0 : 0.0; });
        gain(second, [=](double x) { return x >= len / 2 ? 1.0 : 0.0; });
        st.add(first, t, 0.35, -0.6 * dir);
        st.add(second, t, 0.35, 0.6 * dir);
    }
    for (double t = rnd.range(1, 4); t < seconds - 1; t += rnd.range(4, 10)) {
        double pitch = rnd.range(330, 460);
        int honks = 1 + rnd.below(2);
        for (int k = 0; k < honks; ++k)
            st.add(horn(rate, rnd.range(0.2, 0.6), pitch), t + k * 0.45, 0.25, rnd.range(-0.8, 0.8));
    }
    return st;
}

Stereo supermarket(int rate, double seconds) {
    Random rnd(202);
    Stereo st(rate, seconds);
    st.add(murmur(rate, seconds, rnd, 6, 1.0), 0, 0.35, -0.3);
    st.add(murmur(rate, seconds, rnd, 6, 1.1), 0, 0.35, 0.3);
    // Soft background music: a slow chord pad.
    const double chords[][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    // A chord starts every 4 s but sounds for 4.2 s with 0.6 s fades, so neighbouring chords
    // crossfade for 0.2 s. The last pad may run past the end, where addAt clips it.
    for (int c = 0; c * 4.0 < seconds; ++c) {
        for (double f : chords[c % 4]) {
            Signal pad = tone(
                rate, 4.2, [=](double) { return f; }, Wave::Triangle,
                [](double t) { return fadeInOut(t, 4.2, 0.6); });
            lowpass(pad, 1500);
            st.add(pad, c * 4.0, 0.05, 0);
        }
    }
    // Checkout scanners.
    for (double t = rnd.range(0.5, 2); t < seconds - 1; t += rnd.range(0.6, 3.5))
        st.add(beep(rate, 1850 + rnd.range(-30, 30), 0.11), t, 0.22, rnd.range(-0.9, 0.9));
    // A public-address chime now and then.
    for (double t = 9; t < seconds - 2; t += 25) {
        st.add(beep(rate, 659.3, 0.7), t, 0.2, 0);
        st.add(beep(rate, 523.3, 0.9), t + 0.5, 0.2, 0);
    }
    return st;
}

Stereo restaurant(int rate, double seconds) {
    Random rnd(303);
    Stereo st(rate, seconds);
    st.add(murmur(rate, seconds, rnd, 8, 0.9), 0, 0.45, -0.4);
    st.add(murmur(rate, seconds, rnd, 8, 1.0), 0, 0.45, 0.4);
    for (double t = rnd.range(0.2, 1); t < seconds - 1; t += rnd.range(0.3, 2.0)) {
        Signal c = clink(rate, rnd);
        st.add(c, t, rnd.range(0.08, 0.2), rnd.range(-0.9, 0.9));
        // About three clinks in ten get a second one 50–150 ms later.
        if (rnd.uniform() < 0.3)
            st.add(clink(rate, rnd), t + rnd.range(0.05, 0.15), 0.1, rnd.range(-0.9, 0.9));
    }
    // Occasional laughter from a table.
    for (double t = 6; t < seconds - 2; t += rnd.range(8, 14)) {
        double f = rnd.range(180, 260);
        // The laugh pulses every 0.2 s, sounding for the first 60% of each pulse as a sine arc
        // under an overall exp(-x) decay. Over the 1.2 s its pitch glides from 1.1·f to 0.92·f.
        Signal laugh = voiced(
            rate, 1.2, [=](double x) { return f * (1.1 - 0.15 * x); }, [](double) { return vowel('a'); },
            [](double x) {
                double s = std::fmod(x, 0.2) / 0.2;
                return (s < 0.6 ? std::sin(M_PI * s / 0.6) : 0.0) * std::exp(-x);
            },
            rnd, 0.3);
        st.add(laugh, t, 0.12, rnd.range(-0.7, 0.7));
    }
    return st;
}

Stereo rain(int rate, double seconds) {
    Random rnd(404);
    Stereo st(rate, seconds);
    for (double pan : {-0.5, 0.5}) {
        Signal n = whiteNoise(rate, seconds, rnd);
        highpass(n, 500);
        lowpass(n, 7000);
        normalize(n, 1.0);
        gain(n, drift(rnd, 0.25, 0.4, 9));
        st.add(n, 0, 0.7, pan);
    }
    // Drops on leaves and roofs.
    for (int i = 0; i < int(seconds * 14); ++i) {
        // Each drop is a 50 ms sine chirp rising to 1.3 times its start (1 + 6·0.05) with a 12 ms
        // decay; start times end 0.1 s early so the chirp fits.
        double t = rnd.range(0, seconds - 0.1), f = rnd.range(1200, 4200);
        Signal d = tone(
            rate, 0.05, [=](double x) { return f * (1 + 6 * x); }, Wave::Sine,
            [](double x) { return attackDecay(x, 0.001, 0.012); });
        st.add(d, t, rnd.range(0.05, 0.18), rnd.range(-1, 1));
    }
    // Distant thunder.
    for (double t = 12; t < seconds - 6; t += rnd.range(17, 24)) {
        // Thunder is 5.5 s of noise below 120 Hz with a 0.4 s swell, a 1.4 s decay and a ±30%
        // ripple; starts stop 6 s before the end so it is not cut.
        Signal th = brownNoise(rate, 5.5, rnd);
        lowpass(th, 120);
        normalize(th, 1.0);
        gain(th, [](double x) { return attackDecay(x, 0.4, 1.4) * (0.7 + 0.3 * std::sin(x * 9)); });
        st.add(th, t, 0.6, rnd.range(-0.4, 0.4));
    }
    return st;
}

// The pitch drops from 140 Hz (50 + 90) toward 50 Hz within about 0.1 s.
Signal kick(int rate) {
    return tone(
        rate, 0.35, [](double t) { return 50 + 90 * std::exp(-t * 30); }, Wave::Sine,
        [](double t) { return attackDecay(t, 0.002, 0.12); });
}

Signal snare(int rate, Random& rnd) {
    Signal n = whiteNoise(rate, 0.25, rnd);
    highpass(n, 1200);
    gain(n, [](double t) { return attackDecay(t, 0.001, 0.06); });
    Signal body = tone(
        rate, 0.25, [](double) { return 190; }, Wave::Triangle,
        [](double t) { return attackDecay(t, 0.001, 0.05); });
    addAt(n, body, 0, 0.6);
    return n;
}

Signal hat(int rate, Random& rnd) {
    Signal n = whiteNoise(rate, 0.08, rnd);
    highpass(n, 6000);
    gain(n, [](double t) { return attackDecay(t, 0.001, 0.02); });
    return n;
}

Stereo concert(int rate, double seconds) {
    Random rnd(505);
    Stereo st(rate, seconds);
    // Crowd: broad noise with cheering swells.
    for (double pan : {-0.7, 0.7}) {
        Signal crowd = murmur(rate, seconds, rnd, 10, 1.3);
        Signal roar = whiteNoise(rate, seconds, rnd);
        bandpass(roar, 1100, 0.6);
        normalize(roar, 0.8);
        addAt(crowd, roar, 0, 0.6);
        gain(crowd, [](double t) {
            // The crowd cheers at full level for the first 3 s of every 16 s and sits at 0.45
            // otherwise.
            double cheer = std::fmod(t, 16.0) < 3.0 ? 1.0 : 0.45;
            return cheer;
        });
        st.add(crowd, 0, 0.3, pan);
    }
    // Band: drums and a chord progression at 120 bpm.
    const double beat = 0.5;
    // Kick and hat are rendered once and reused. Each snare is rendered anew, so its noise varies
    // from hit to hit.
    Signal k = kick(rate), h = hat(rate, rnd);
    for (int b = 0; b * beat < seconds; ++b) {
        double t = b * beat;
        if (b % 2 == 0)
            st.add(k, t, 0.55, 0);
        else
            st.add(snare(rate, rnd), t, 0.35, 0.1);
        st.add(h, t + beat / 2, 0.12, 0.4);
        st.add(h, t, 0.08, 0.4);
    }
    const double roots[] = {130.8, 196.0, 220.0, 174.6}; // C G Am F
    for (int bar = 0; bar * 2.0 < seconds; ++bar) {
        double root = roots[bar % 4];
        bool minor = bar % 4 == 2;
        // The ratios give root, third, fifth and octave, and the third is minor (1.189) in the bar
        // where bar % 4 == 2. Example: root 220 gives 220, 261.6, 329.6 and 440 Hz. Fifth and
        // octave (ratio > 1.4) pan right, root and third left.
        for (double ratio : {1.0, minor ? 1.189 : 1.26, 1.498, 2.0}) {
            Signal chord = tone(
                rate, 2.0, [=](double t) { return root * ratio * (1 + 0.003 * std::sin(t * 30)); }, Wave::Saw,
                [](double t) { return fadeInOut(t, 2.0, 0.05); });
            lowpass(chord, 1800);
            st.add(chord, bar * 2.0, 0.07, ratio > 1.4 ? 0.3 : -0.3);
        }
        // The bass is a square an octave below the root, on for 0.4 s of each 0.5 s beat.
        Signal bass = tone(
            rate, 2.0, [=](double) { return root / 2; }, Wave::Square,
            [](double t) { return std::fmod(t, 0.5) < 0.4 ? 1.0 : 0.0; });
        lowpass(bass, 400);
        st.add(bass, bar * 2.0, 0.1, 0);
    }
    // Unequal delays per channel give the two sides different reflections and widen the room.
    echo(st.left, 0.13, 0.35, 0.3);
    echo(st.right, 0.17, 0.35, 0.3);
    return st;
}

Stereo radio(int rate, double seconds) {
    Random rnd(606);
    Stereo st(rate, seconds);
    Signal hiss = whiteNoise(rate, seconds, rnd);
    bandpass(hiss, 2500, 0.5);
    normalize(hiss, 1.0);
    gain(hiss, drift(rnd, 0.15, 0.35, 7));
    // Crackles.
    for (int i = 0; i < int(seconds * 20); ++i) {
        // Each crackle is a single-sample spike of up to about ±0.9. Its time stays below seconds
        // - 0.01, which keeps the index inside the buffer.
        size_t at = size_t(rnd.range(0, seconds - 0.01) * rate);
        hiss.s[at] += float(rnd.bipolar() * 0.9);
    }
    // A distant station: a simple tune through a narrow AM band.
    const double melody[] = {392, 440, 494, 523, 494, 440, 392, 330, 349, 392, 440, 392};
    Signal music(rate, seconds);
    for (int n = 0; n * 0.4 < seconds; ++n) {
        double f = melody[n % 12];
        Signal note = tone(
            rate, 0.38, [=](double) { return f; }, Wave::Square,
            [](double t) { return attackDecay(t, 0.01, 0.2); });
        addAt(music, note, n * 0.4, 0.5);
    }
    bandpass(music, 900, 0.8);
    normalize(music, 1.0);
    // fade has a period of 2π/0.4 ≈ 15.7 s and runs 0..1, so the gain 0.2 + 0.5·fade² spans
    // 0.2..0.7 and the tune never vanishes.
    gain(music, [](double t) {
        double fade = 0.5 + 0.5 * std::sin(t * 0.4);
        return 0.2 + 0.5 * fade * fade;
    });
    // Tuning whistles.
    Signal tuning(rate, seconds);
    for (double t = 4; t < seconds - 3; t += rnd.range(9, 15)) {
        double f0 = rnd.range(600, 1500);
        Signal w = tone(
            rate, 2.0, [=](double x) { return f0 + 500 * std::sin(x * 2); }, Wave::Sine,
            [](double x) { return fadeInOut(x, 2.0, 0.3); });
        addAt(tuning, w, t, 0.25);
    }
    // Time-signal pips.
    for (double t = 20; t < seconds - 2; t += 30)
        for (int p = 0; p < 3; ++p)
            addAt(tuning, beep(rate, 1000, 0.12), t + p, 0.3);
    Signal mono = hiss;
    scale(mono, 0.5);
    addAt(mono, music, 0, 0.5);
    addAt(mono, tuning, 0, 1.0);
    st.add(mono, 0, 1.0, -0.15);
    // The copy enters 3 ms later at 0.9 on the right, against the original slightly left, which
    // spreads the mono mix across both channels.
    Signal other = mono;
    st.add(other, 0.003, 0.9, 0.15);
    return st;
}

void limit(Stereo& st) {
    float m = 0;
    for (float v : st.left.s)
        m = std::max(m, std::fabs(v));
    for (float v : st.right.s)
        m = std::max(m, std::fabs(v));
    if (m > 0) {
        scale(st.left, 0.7 / m);
        scale(st.right, 0.7 / m);
    }
}

} // namespace

Stereo makeScene(const std::string& scene, int rate, double seconds) {
    // Any other name falls through to radio. The limiter runs before the fades, so the fades can
    // only lower the limited peak.
    Stereo st = scene == "street"        ? street(rate, seconds)
                : scene == "supermarket" ? supermarket(rate, seconds)
                : scene == "restaurant"  ? restaurant(rate, seconds)
                : scene == "rain"        ? rain(rate, seconds)
                : scene == "concert"     ? concert(rate, seconds)
                                         : radio(rate, seconds);
    limit(st);
    // Short fades so the loop start and end do not click.
    gain(st.left, [=](double t) { return fadeInOut(t, seconds, 0.05); });
    gain(st.right, [=](double t) { return fadeInOut(t, seconds, 0.05); });
    return st;
}

} // namespace mkres
