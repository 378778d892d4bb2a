/*
 * Synthesizes the short sound effects of the built-in voice packs. Each generator takes a sample
 * rate and a Random, builds its clip from Synth primitives and ends in finish, directly or through
 * melody, which sets the peak and fades the edges. voicePacks gathers them into a static table of
 * seven packs. Each pack has a number, a title, an icon name, two hex values and six entries of
 * name, label, icon and generator. Lambdas adapt the parameterised laugh to the two-argument
 * generator shape.
 */
#include "tools/make_resources/VoiceEffects.h"

#include <cmath>

namespace mkres {
namespace {

using Fn = std::function<double(double)>;

// Syllables: each lasts `period`, sounding for `duty` of it.
Fn syllables(double period, double duty, double total) {
    // Example: period 0.22 and duty 0.55 sound for 0.121 s of every 0.22 s, and at t = 0.06 the
    // arc is sin(π·0.496) ≈ 1. Past total the result is silent.
    return [=](double t) {
        if (t > total) return 0.0;
        double s = std::fmod(t, period) / period;
        return s < duty ? std::sin(M_PI * s / duty) : 0.0;
    };
}

Signal finish(Signal s, double peak = 0.85) {
    // Normalizes to peak, 0.85 by default, then adds 10 ms fades at both ends so clips start and
    // stop without clicks.
    normalize(s, peak);
    double len = s.duration();
    gain(s, [=](double t) { return fadeInOut(t, len, 0.01); });
    return s;
}

Signal laugh(int rate, Random& rnd, double f0, int count, double period, char v) {
    double total = count * period;
    return finish(voiced(
        rate, total + 0.2,
        [=](double t) { return f0 * (1.15 - 0.25 * t / total) * (1 + 0.08 * std::sin(t * 40)); },
        [=](double) { return vowel(v); }, syllables(period, 0.55, total), rnd, 0.35));
}

Signal boing(int rate, Random&) {
    // A 180 Hz tone with an 11 Hz, ±90 Hz wobble that dies away with exp(-3t).
    return finish(tone(
        rate, 1.2, [](double t) { return 180 + 90 * std::exp(-t * 3) * std::sin(t * 2 * M_PI * 11); },
        Wave::Sine, [](double t) { return attackDecay(t, 0.005, 0.4); }));
}

Signal burp(int rate, Random& rnd) {
    // rnd is captured by reference, so each sample draws ±10 Hz of pitch jitter from the same
    // generator. The vowel switches from o to u at 0.3 s.
    return finish(voiced(
        rate, 0.9, [&rnd](double t) { return 75 + 15 * std::sin(t * 7) + 10 * rnd.bipolar(); },
        [](double t) { return t < 0.3 ? vowel('o') : vowel('u'); },
        [](double t) { return attackDecay(t, 0.05, 0.35); }, rnd, 0.6));
}

Signal fart(int rate, Random& rnd) {
    // A square at 70 ± 40 Hz with ±25 Hz of per-sample jitter and a ±30% amplitude flutter, then a
    // 700 Hz lowpass and a 300 Hz noise band at half level.
    Signal s = tone(
        rate, 1.3, [&rnd](double t) { return 70 + 40 * std::sin(t * 5) + 25 * rnd.bipolar(); }, Wave::Square,
        [](double t) { return fadeInOut(t, 1.25, 0.06) * (0.7 + 0.3 * std::sin(t * 60)); });
    lowpass(s, 700);
    Signal flutter = whiteNoise(rate, 1.3, rnd);
    bandpass(flutter, 300, 2);
    gain(flutter, [](double t) { return fadeInOut(t, 1.25, 0.06) * 0.5; });
    addAt(s, flutter, 0, 1.0);
    return finish(s);
}

Signal badumTss(int rate, Random& rnd) {
    Signal out(rate, 2.2);
    // Two drum hits 0.25 s apart, each dropping from 190 to 110 Hz, then a high-passed cymbal from
    // 0.55 s.
    for (double at : {0.0, 0.25}) {
        Signal drum = tone(
            rate, 0.4, [](double t) { return 110 + 80 * std::exp(-t * 25); }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.002, 0.12); });
        addAt(out, drum, at, 1.0);
    }
    Signal cym = whiteNoise(rate, 1.6, rnd);
    highpass(cym, 5000);
    gain(cym, [](double t) { return attackDecay(t, 0.002, 0.4); });
    addAt(out, cym, 0.55, 0.7);
    return finish(out);
}

Signal slideWhistle(int rate, Random&) {
    // Rises from 500 to 1500 Hz over 0.8 s, then falls to 400 Hz by 1.6 s.
    return finish(tone(
        rate, 1.6, [](double t) { return t < 0.8 ? 500 + 1000 * t / 0.8 : 1500 - 1100 * (t - 0.8) / 0.8; },
        Wave::Sine, [](double t) { return fadeInOut(t, 1.6, 0.05) * (1 + 0.1 * std::sin(t * 40)); }));
}

Signal duang(int rate, Random&) {
    Signal out(rate, 1.8);
    for (double ratio : {1.0, 2.01, 2.99, 4.2}) {
        Signal p = tone(
            rate, 1.8,
            [=](double t) {
                // The base glides from 220 toward 176 Hz (220·0.8) with a 0.25 s time constant.
                // Partials at 2.01, 2.99 and 4.2 decay faster (0.6/ratio) and play quieter
                // (1/ratio).
                return ratio * (220 * (1 - 0.2 * (1 - std::exp(-t * 4))) * (1 + 0.03 * std::sin(t * 35)));
            },
            Wave::Sine, [=](double t) { return attackDecay(t, 0.003, 0.6 / ratio); });
        addAt(out, p, 0, 1.0 / ratio);
    }
    return finish(out);
}

Signal meow(int rate, Random& rnd) {
    // The pitch arcs 520 → 780 → 520 Hz over the 1 s clip.
    return finish(voiced(
        rate, 1.0, [](double t) { return 520 + 260 * std::sin(M_PI * t); },
        [](double t) {
            Vowel i = vowel('i'), a = vowel('a'), u = vowel('u');
            double x = t / 1.0;
            auto lerp = [](Vowel p, Vowel q, double k) {
                return Vowel{p.f1 + (q.f1 - p.f1) * k, p.f2 + (q.f2 - p.f2) * k, p.f3 + (q.f3 - p.f3) * k};
            };
            // Formants glide i → a over the first 0.4 s and a → u after that; at 0.2 s they sit
            // halfway, at 550, 1750 and 2750 Hz.
            return x < 0.4 ? lerp(i, a, x / 0.4) : lerp(a, u, (x - 0.4) / 0.6);
        },
        [](double t) { return fadeInOut(t, 0.95, 0.1); }, rnd, 0.1));
}

Signal bark(int rate, Random& rnd) {
    Signal out(rate, 1.3);
    for (double at : {0.0, 0.45}) {
        // Two 0.25 s barks 0.45 s apart with pitch falling 330 → 280 Hz; breath 0.8 roughens the
        // tone.
        Signal b = voiced(
            rate, 0.25, [](double t) { return 330 - 200 * t; }, [](double) { return vowel('a'); },
            [](double t) { return attackDecay(t, 0.01, 0.07); }, rnd, 0.8);
        addAt(out, b, at, 1.0);
    }
    return finish(out);
}

Signal quack(int rate, Random& rnd) {
    Signal out(rate, 1.4);
    for (double at : {0.0, 0.35, 0.7}) {
        // Three quacks 0.35 s apart use fixed formants of their own rather than one from vowel().
        Signal q = voiced(
            rate, 0.25, [](double t) { return 260 - 60 * t; },
            [](double) {
                return Vowel{1000, 1500, 2800};
            },
            [](double t) { return fadeInOut(t, 0.22, 0.02); }, rnd, 0.5);
        addAt(out, q, at, 1.0);
    }
    return finish(out);
}

Signal cuckoo(int rate, Random&) {
    Signal out(rate, 2.0);
    for (int i = 0; i < 2; ++i) {
        // Two calls 0.9 s apart, each 659.3 Hz and then 523.3 Hz 0.3 s later.
        for (auto [f, at] : {std::pair{659.3, 0.0}, std::pair{523.3, 0.3}}) {
            Signal n = tone(
                rate, 0.3, [=](double) { return f; }, Wave::Sine,
                [](double t) { return attackDecay(t, 0.01, 0.15); });
            addAt(out, n, i * 0.9 + at, 1.0);
        }
    }
    return finish(out);
}

Signal oink(int rate, Random& rnd) {
    Signal out(rate, 1.2);
    for (double at : {0.0, 0.4}) {
        // The pitch jitters ±30 Hz around 110 Hz each sample and breath is 0.9, giving a grunt
        // rather than a tone.
        Signal o = voiced(
            rate, 0.3, [&rnd](double) { return 110 + 30 * rnd.bipolar(); },
            [](double) {
                return Vowel{400, 1000, 2400};
            },
            [](double t) { return fadeInOut(t, 0.28, 0.03); }, rnd, 0.9);
        addAt(out, o, at, 1.0);
    }
    return finish(out);
}

Signal ribbit(int rate, Random&) {
    Signal out(rate, 1.2);
    for (double at : {0.0, 0.5}) {
        // A 180 Hz square gated on for 12 ms of every 30 ms and band-passed at 700 Hz makes the
        // croak rattle.
        Signal r = tone(
            rate, 0.3, [](double) { return 180; }, Wave::Square,
            [](double t) { return (std::fmod(t, 0.03) < 0.012 ? 1.0 : 0.0) * fadeInOut(t, 0.3, 0.02); });
        bandpass(r, 700, 2);
        addAt(out, r, at, 1.0);
    }
    return finish(out);
}

Signal cartoonRun(int rate, Random&) {
    Signal out(rate, 1.5);
    // Fourteen blips 90 ms apart alternate between 1200 Hz (even i) and 900 Hz (odd i). The last
    // starts at 1.17 s, just before the 400 → 1000 Hz zoom at 1.2 s.
    for (int i = 0; i < 14; ++i) {
        double f = i % 2 ? 900 : 1200;
        Signal w = tone(
            rate, 0.06, [=](double) { return f; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.001, 0.015); });
        addAt(out, w, i * 0.09, 1.0);
    }
    Signal zoom = tone(
        rate, 0.3, [](double t) { return 400 + 2000 * t; }, Wave::Sine,
        [](double t) { return fadeInOut(t, 0.3, 0.02); });
    addAt(out, zoom, 1.2, 0.6);
    return finish(out);
}

Signal magic(int rate, Random&) {
    Signal out(rate, 1.8);
    const double notes[] = {523.3, 659.3, 784.0, 1046.5, 1318.5, 1568.0, 2093.0};
    // Seven rising notes 110 ms apart, each with a faster-decaying partial at 2.4 times its pitch
    // mixed in at 0.3.
    for (int i = 0; i < 7; ++i) {
        double f = notes[i];
        Signal b = tone(
            rate, 0.8, [=](double) { return f; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.002, 0.25); });
        Signal b2 = tone(
            rate, 0.8, [=](double) { return f * 2.4; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.002, 0.1); });
        addAt(b, b2, 0, 0.3);
        addAt(out, b, i * 0.11, 1.0);
    }
    return finish(out);
}

Signal wow(int rate, Random& rnd) {
    // The pitch rises from 180 to 300 Hz at 0.55 s and falls back, while the formants glide u → a
    // → o over the 1.1 s.
    return finish(voiced(
        rate, 1.1, [](double t) { return 180 + 120 * std::sin(M_PI * t / 1.1); },
        [](double t) {
            Vowel u = vowel('u'), a = vowel('a'), o = vowel('o');
            double x = t / 1.1;
            auto lerp = [](Vowel p, Vowel q, double k) {
                return Vowel{p.f1 + (q.f1 - p.f1) * k, p.f2 + (q.f2 - p.f2) * k, p.f3 + (q.f3 - p.f3) * k};
            };
            return x < 0.5 ? lerp(u, a, x / 0.5) : lerp(a, o, (x - 0.5) / 0.5);
        },
        [](double t) { return fadeInOut(t, 1.05, 0.08); }, rnd, 0.1));
}

Signal cry(int rate, Random& rnd) {
    // A 330 Hz voice with a 5 Hz, ±60 Hz sob, falling 40 Hz per second. It sounds in 0.9 s
    // syllables at 85% duty, cut off at 1.9 s.
    return finish(voiced(
        rate, 2.0, [](double t) { return 330 + 60 * std::sin(t * 2 * M_PI * 5) - 40 * t; },
        [](double) { return vowel('u'); }, syllables(0.9, 0.85, 1.9), rnd, 0.3));
}

Signal siren(int rate, Random&) {
    // Sweeps 400–1100 Hz (750 ± 350) at 0.8 Hz, and finish sets a 0.7 peak.
    return finish(tone(
                      rate, 2.4, [](double t) { return 750 + 350 * std::sin(t * 2 * M_PI * 0.8); },
                      Wave::Square, [](double t) { return fadeInOut(t, 2.4, 0.05) * 0.6; }),
                  0.7);
}

Signal alarm(int rate, Random&) {
    // The tone is on for 80 ms of each 150 ms, but only within the first 0.45 s of each 0.6 s.
    // That leaves three beeps per group, starting near 0, 0.15 and 0.30 s.
    return finish(
        tone(
            rate, 1.8, [](double) { return 2600; }, Wave::Square,
            [](double t) { return std::fmod(t, 0.15) < 0.08 && std::fmod(t, 0.6) < 0.45 ? 0.6 : 0.0; }),
        0.6);
}

Signal heartbeat(int rate, Random&) {
    Signal out(rate, 2.0);
    for (double beatAt : {0.0, 0.9}) {
        for (double off : {0.0, 0.22}) {
            Signal b = tone(
                rate, 0.25, [](double t) { return 60 - 20 * t; }, Wave::Sine,
                [](double t) { return attackDecay(t, 0.01, 0.06); });
            // Each beat is a lub at full level and a dub 0.22 s later at 0.7; the two beats are
            // 0.9 s apart.
            addAt(out, b, beatAt + off, off == 0.0 ? 1.0 : 0.7);
        }
    }
    return finish(out, 0.95);
}

Signal snore(int rate, Random& rnd) {
    Signal n = whiteNoise(rate, 2.6, rnd);
    lowpass(n, 900);
    Signal buzz = tone(
        rate, 2.6, [](double) { return 45; }, Wave::Saw, [](double) { return 0.8; });
    lowpass(buzz, 400);
    addAt(n, buzz, 0, 1.0);
    // A 1.3 s inhale arc at full level, then an exhale arc at 0.35.
    gain(n, [](double t) {
        return t < 1.3 ? std::sin(M_PI * t / 1.3) : 0.35 * std::sin(M_PI * (t - 1.3) / 1.3);
    });
    return finish(n);
}

Signal kiss(int rate, Random& rnd) {
    // A 40 ms noise pop, then from 0.08 s a short voiced u → a at 0.8.
    Signal out(rate, 0.9);
    Signal pop = whiteNoise(rate, 0.04, rnd);
    bandpass(pop, 1500, 1);
    gain(pop, [](double t) { return attackDecay(t, 0.001, 0.008); });
    addAt(out, pop, 0, 1.0);
    Signal wa = voiced(
        rate, 0.5, [](double t) { return 300 - 80 * t; },
        [](double t) { return t < 0.1 ? vowel('u') : vowel('a'); },
        [](double t) { return fadeInOut(t, 0.48, 0.05); }, rnd, 0.2);
    addAt(out, wa, 0.08, 0.8);
    return finish(out);
}

Signal carHorn(int rate, Random&) {
    Signal out(rate, 1.3);
    // Two honks 0.55 s apart, each made of 420 and 530 Hz saws under a 2500 Hz lowpass.
    for (double at : {0.0, 0.55}) {
        Signal a = tone(
            rate, 0.4, [](double) { return 420; }, Wave::Saw,
            [](double t) { return fadeInOut(t, 0.4, 0.02); });
        Signal b = tone(
            rate, 0.4, [](double) { return 530; }, Wave::Saw,
            [](double t) { return fadeInOut(t, 0.4, 0.02); });
        addAt(a, b, 0, 0.8);
        lowpass(a, 2500);
        addAt(out, a, at, 1.0);
    }
    return finish(out);
}

Signal coin(int rate, Random&) {
    Signal out(rate, 0.7);
    Signal a = tone(
        rate, 0.08, [](double) { return 988; }, Wave::Square, [](double) { return 0.5; });
    Signal b = tone(
        rate, 0.6, [](double) { return 1319; }, Wave::Square,
        [](double t) { return attackDecay(t, 0.002, 0.2) * 0.5; });
    // The 988 Hz blip lasts 80 ms, and the 1319 Hz ring starts as it ends.
    addAt(out, a, 0, 1.0);
    addAt(out, b, 0.08, 1.0);
    return finish(out, 0.6);
}

Signal jump(int rate, Random&) {
    // Rises from 300 to 1200 Hz (300 + 900) over 0.45 s.
    return finish(tone(
                      rate, 0.45, [](double t) { return 300 + 900 * t / 0.45; }, Wave::Square,
                      [](double t) { return fadeInOut(t, 0.45, 0.02) * 0.5; }),
                  0.6);
}

Signal powerUp(int rate, Random&) {
    Signal out(rate, 1.2);
    for (int i = 0; i < 12; ++i) {
        // Each step is a sixth of an octave: i = 6 gives 524 Hz and i = 11 about 934 Hz. Notes
        // last 0.09 s and start every 0.08 s, so they overlap by 10 ms.
        double f = 262 * std::pow(2.0, i / 6.0);
        Signal n = tone(
            rate, 0.09, [=](double) { return f; }, Wave::Square, [](double) { return 0.5; });
        addAt(out, n, i * 0.08, 1.0);
    }
    return finish(out, 0.6);
}

Signal gameOver(int rate, Random&) {
    Signal out(rate, 2.0);
    const double notes[] = {494, 466, 440, 415};
    for (int i = 0; i < 4; ++i) {
        // Four falling notes 0.35 s apart; only the last one lasts 0.9 s and wavers by 2%.
        double f = notes[i], len = i == 3 ? 0.9 : 0.35;
        Signal n = tone(
            rate, len, [=](double t) { return f * (i == 3 ? 1 + 0.02 * std::sin(t * 35) : 1); },
            Wave::Triangle, [=](double t) { return fadeInOut(t, len, 0.02); });
        addAt(out, n, i * 0.35, 1.0);
    }
    return finish(out);
}

Signal laser(int rate, Random&) {
    Signal out(rate, 1.0);
    // Three zaps 0.3 s apart, each falling from 2400 Hz (2200 + 200) toward 200 Hz.
    for (double at : {0.0, 0.3, 0.6}) {
        Signal z = tone(
            rate, 0.25, [](double t) { return 2200 * std::exp(-t * 9) + 200; }, Wave::Square,
            [](double t) { return fadeInOut(t, 0.25, 0.01) * 0.5; });
        addAt(out, z, at, 1.0);
    }
    return finish(out, 0.6);
}

Signal explosion(int rate, Random& rnd) {
    Signal n = brownNoise(rate, 2.2, rnd);
    Signal crack = whiteNoise(rate, 2.2, rnd);
    lowpass(crack, 3000);
    gain(crack, [](double t) { return attackDecay(t, 0.002, 0.15); });
    addAt(n, crack, 0, 0.6);
    // The whole mix passes a 1200 Hz lowpass after the crack joins, and then one 0.6 s decay
    // shapes it.
    lowpass(n, 1200);
    gain(n, [](double t) { return attackDecay(t, 0.005, 0.6); });
    return finish(n, 0.95);
}

Signal applause(int rate, Random& rnd) {
    Signal out(rate, 2.6);
    for (int i = 0; i < 260; ++i) {
        Signal clap = whiteNoise(rate, 0.03, rnd);
        bandpass(clap, rnd.range(900, 2500), 1.2);
        gain(clap, [](double t) { return attackDecay(t, 0.001, 0.006); });
        double at = rnd.range(0, 2.5);
        // Each clap's level follows its start time. fadeInOut(at, 2.5, 0.4) gives 0.5 at 0.2 s and
        // 1 mid-clip, so the applause swells and then dies.
        addAt(out, clap, at, fadeInOut(at, 2.5, 0.4));
    }
    return finish(out);
}

Signal register_(int rate, Random& rnd) {
    Signal out(rate, 1.3);
    Signal drawer = whiteNoise(rate, 0.25, rnd);
    bandpass(drawer, 700, 1);
    gain(drawer, [](double t) { return fadeInOut(t, 0.25, 0.03); });
    addAt(out, drawer, 0, 0.5);
    // Bell partials at 2100, 5670 and 10710 Hz enter at 0.25 s, after the drawer noise.
    for (double ratio : {1.0, 2.7, 5.1}) {
        Signal bell = tone(
            rate, 1.0, [=](double) { return 2100 * ratio; }, Wave::Sine,
            [=](double t) { return attackDecay(t, 0.001, 0.35 / ratio); });
        addAt(out, bell, 0.25, 1.0 / ratio);
    }
    return finish(out);
}

Signal buzzer(int rate, Random&) {
    Signal s = tone(
        rate, 0.9, [](double) { return 140; }, Wave::Square,
        [](double t) { return fadeInOut(t, 0.9, 0.02); });
    Signal s2 = tone(
        rate, 0.9, [](double) { return 147; }, Wave::Saw, [](double t) { return fadeInOut(t, 0.9, 0.02); });
    // The 140 Hz square and the 147 Hz saw beat against each other 7 times a second.
    addAt(s, s2, 0, 0.8);
    lowpass(s, 2000);
    return finish(s, 0.6);
}

Signal correct(int rate, Random&) {
    Signal out(rate, 1.2);
    // A rising pair, 1046.5 Hz and then 1568 Hz 0.15 s later, both ringing within the 1.2 s clip.
    for (auto [f, at] : {std::pair{1046.5, 0.0}, std::pair{1568.0, 0.15}}) {
        Signal n = tone(
            rate, 0.9, [=](double) { return f; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.002, 0.3); });
        addAt(out, n, at, 1.0);
    }
    return finish(out);
}

Signal doorbell(int rate, Random&) {
    Signal out(rate, 2.0);
    for (auto [f, at] : {std::pair{659.3, 0.0}, std::pair{523.3, 0.6}}) {
        Signal n = tone(
            rate, 1.3, [=](double) { return f; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.005, 0.45); });
        Signal h = tone(
            rate, 1.3, [=](double) { return f * 3; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.005, 0.15); });
        // Each chime carries a third harmonic at 0.3 that fades faster; the second chime comes at
        // 0.6 s.
        addAt(n, h, 0, 0.3);
        addAt(out, n, at, 1.0);
    }
    return finish(out);
}

Signal knock(int rate, Random& rnd) {
    Signal out(rate, 1.3);
    // Five knocks, three 0.18 s apart and then two from 0.8 s, each a 350 Hz noise band plus a 160
    // Hz thud.
    for (double at : {0.0, 0.18, 0.36, 0.8, 0.98}) {
        Signal k = whiteNoise(rate, 0.1, rnd);
        bandpass(k, 350, 3);
        gain(k, [](double t) { return attackDecay(t, 0.001, 0.02); });
        Signal body = tone(
            rate, 0.1, [](double) { return 160; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.001, 0.03); });
        addAt(k, body, 0, 0.6);
        addAt(out, k, at, 1.0);
    }
    return finish(out);
}

Signal firecrackers(int rate, Random& rnd) {
    Signal out(rate, 2.5);
    // Forty bangs at random times up to 2.3 s, with random levels of 0.5–1 and random lowpass
    // cutoffs of 2–5 kHz.
    for (int i = 0; i < 40; ++i) {
        Signal bang = whiteNoise(rate, 0.08, rnd);
        lowpass(bang, rnd.range(2000, 5000));
        gain(bang, [](double t) { return attackDecay(t, 0.001, 0.015); });
        addAt(out, bang, rnd.range(0, 2.3), rnd.range(0.5, 1.0));
    }
    return finish(out, 0.95);
}

Signal firework(int rate, Random& rnd) {
    Signal out(rate, 2.6);
    // A whistle rises 900 → 2300 Hz over the first second, a boom lands at 1.0 s, and thirty
    // sparkles follow between 1.2 and 2.5 s.
    Signal whistle = tone(
        rate, 1.0, [](double t) { return 900 + 1400 * t; }, Wave::Sine,
        [](double t) { return fadeInOut(t, 1.0, 0.05) * 0.4; });
    addAt(out, whistle, 0, 1.0);
    Signal boom = brownNoise(rate, 1.5, rnd);
    lowpass(boom, 800);
    gain(boom, [](double t) { return attackDecay(t, 0.005, 0.4); });
    addAt(out, boom, 1.0, 1.0);
    for (int i = 0; i < 30; ++i) {
        Signal sp = whiteNoise(rate, 0.03, rnd);
        highpass(sp, 4000);
        gain(sp, [](double t) { return attackDecay(t, 0.001, 0.008); });
        addAt(out, sp, rnd.range(1.2, 2.5), 0.3);
    }
    return finish(out);
}

Signal melody(int rate, const std::vector<std::pair<double, double>>& notes, double beat) {
    double total = 0;
    for (auto& n : notes)
        total += n.second * beat;
    Signal out(rate, total + 0.6);
    double at = 0;
    for (auto [f, beats] : notes) {
        // Each pair in notes is a frequency and a length in beats. Every note rings 0.3 s past its
        // slot and overlaps the next, and the clip adds 0.6 s of tail.
        double len = beats * beat + 0.3;
        Signal n = tone(
            rate, len, [=](double) { return f; }, Wave::Triangle,
            [](double t) { return attackDecay(t, 0.005, 0.3); });
        Signal bell = tone(
            rate, len, [=](double) { return f * 2; }, Wave::Sine,
            [](double t) { return attackDecay(t, 0.002, 0.12); });
        addAt(n, bell, 0, 0.4);
        addAt(out, n, at, 1.0);
        at += beats * beat;
    }
    return finish(out);
}

Signal birthday(int rate, Random&) {
    const double G = 392, A = 440, C = 523.3, B = 493.9;
    // The beats sum to 6, so 0.4 s beats give 2.4 s plus the 0.6 s tail, a 3.0 s clip.
    return melody(rate, {{G, 0.75}, {G, 0.25}, {A, 1}, {G, 1}, {C, 1}, {B, 2}}, 0.4);
}

Signal jingle(int rate, Random&) {
    const double E = 659.3, G = 784, C = 523.3, D = 587.3;
    // The beats sum to 14; at 0.2 s each that is 2.8 s plus the 0.6 s tail.
    return melody(
        rate, {{E, 1}, {E, 1}, {E, 2}, {E, 1}, {E, 1}, {E, 2}, {E, 1}, {G, 1}, {C, 1.5}, {D, 0.5}, {E, 2}},
        0.2);
}

Signal gong(int rate, Random&) {
    Signal out(rate, 3.0);
    // Five inharmonic partials of 110 Hz start 5% sharp and settle. Higher partials decay faster
    // (1.2/ratio s) and sit at 1/√ratio.
    for (double ratio : {1.0, 1.47, 2.09, 2.56, 3.1}) {
        Signal p = tone(
            rate, 3.0, [=](double t) { return 110 * ratio * (1 + 0.05 * std::exp(-t * 2)); }, Wave::Sine,
            [=](double t) { return attackDecay(t, 0.01, 1.2 / ratio) * (1 + 0.2 * std::sin(t * 6)); });
        addAt(out, p, 0, 1.0 / std::sqrt(ratio));
    }
    return finish(out);
}

Signal cheer(int rate, Random& rnd) {
    Signal out(rate, 2.6);
    for (int v = 0; v < 8; ++v) {
        double f = rnd.range(160, 380);
        // Eight voices cycle the vowels a, e and o, start up to 0.3 s apart, swell 30% in pitch
        // and mix at 1/8, over applause at half level.
        char vw = "aeo"[v % 3];
        Signal y = voiced(
            rate, 2.2, [=](double t) { return f * (1 + 0.3 * std::sin(M_PI * t / 2.2)); },
            [=](double) { return vowel(vw); }, [](double t) { return fadeInOut(t, 2.2, 0.3); }, rnd, 0.4);
        addAt(out, y, rnd.range(0, 0.3), 1.0 / 8);
    }
    Signal clap = applause(rate, rnd);
    addAt(out, clap, 0, 0.5);
    return finish(out);
}

} // namespace

const std::vector<VoicePackDef>& voicePacks() {
    // The function-local static is built on the first call only, and every call returns that same
    // vector.
    static const std::vector<VoicePackDef> packs = {
        {1,
         "爆笑音效",
         "smile",
         0xFFB74D,
         0xF57C00,
         {{"haha", "哈哈大笑", "smile", [](int r, Random& g) { return laugh(r, g, 240, 6, 0.22, 'a'); }},
          {"burp", "打个饱嗝", "smile", burp},
          {"fart", "尴尬的屁", "smile", fart},
          {"badum", "抖个包袱", "note", badumTss},
          {"whistle", "滑稽口哨", "note", slideWhistle},
          {"duang", "Duang", "star", duang}}},
        {2,
         "动物世界",
         "rabbit",
         0xAED581,
         0x558B2F,
         {{"meow", "小猫喵喵", "girl", meow},
          {"bark", "小狗汪汪", "smile", bark},
          {"quack", "鸭子嘎嘎", "smile", quack},
          {"cuckoo", "布谷鸟", "note", cuckoo},
          {"oink", "小猪哼哼", "smile", oink},
          {"ribbit", "青蛙呱呱", "turtle", ribbit}}},
        {3,
         "卡通配音",
         "star",
         0x81D4FA,
         0x0277BD,
         {{"boing", "弹簧跳", "star", boing},
          {"run", "溜了溜了", "rabbit", cartoonRun},
          {"magic", "变身魔法", "star", magic},
          {"wow", "哇哦", "smile", wow},
          {"cry", "呜呜呜", "smile", cry},
          {"evil", "坏笑", "cool", [](int r, Random& g) { return laugh(r, g, 110, 5, 0.3, 'o'); }}}},
        {4,
         "整蛊专用",
         "umbrella",
         0xF48FB1,
         0xC2185B,
         {{"siren", "警车来了", "car", siren},
          {"alarm", "起床闹钟", "note", alarm},
          {"heart", "怦然心跳", "smile", heartbeat},
          {"snore", "呼噜震天", "turtle", snore},
          {"kiss", "么么哒", "woman", kiss},
          {"horn", "汽车喇叭", "car", carHorn}}},
        {5,
         "游戏音效",
         "coin",
         0xB39DDB,
         0x4527A0,
         {{"coin", "吃金币", "coin", coin},
          {"jump", "跳一跳", "rabbit", jump},
          {"powerup", "升级啦", "star", powerUp},
          {"gameover", "游戏结束", "smile", gameOver},
          {"laser", "激光枪", "alien", laser},
          {"boom", "大爆炸", "star", explosion}}},
        {6,
         "生活百态",
         "cart",
         0x80CBC4,
         0x00695C,
         {{"applause", "热烈鼓掌", "smile", applause},
          {"register", "收银到账", "coin", register_},
          {"wrong", "答错了", "close", buzzer},
          {"right", "答对了", "star", correct},
          {"doorbell", "门铃响了", "note", doorbell},
          {"knock", "咚咚敲门", "smile", knock}}},
        {7,
         "节日欢乐",
         "micstand",
         0xEF9A9A,
         0xC62828,
         {{"crackers", "噼里啪啦", "star", firecrackers},
          {"firework", "放烟花", "star", firework},
          {"birthday", "生日快乐", "note", birthday},
          {"jingle", "铃儿响叮当", "note", jingle},
          {"gong", "恭喜发财", "coin", gong},
          {"cheer", "欢呼", "micstand", cheer}}},
    };
    return packs;
}

} // namespace mkres
