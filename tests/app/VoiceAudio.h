#pragma once

// Small audio helpers of the voice tests: WAV/CAF fixtures, reading WAV and
// MP3 back, and measuring the dominant frequency.

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace voicetest {

inline void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void putBE32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void putBE64(std::vector<uint8_t>& b, uint64_t v) {
    putBE32(b, uint32_t(v >> 32));
    putBE32(b, uint32_t(v));
}
inline void putTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// Interleaved 16-bit samples of a sine at `freq` (0 gives silence) on every channel.
inline std::vector<int16_t> sine(double freq, double seconds, int rate = 44100, int channels = 2,
                                 double amplitude = 0.5) {
    size_t frames = size_t(seconds * rate);
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        auto v = int16_t(std::lrint(amplitude * 32767 * std::sin(2 * M_PI * freq * double(i) / rate)));
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = v;
    }
    return s;
}

inline void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A WAV file as a recorder writes it: a filler chunk of `junk` non-zero bytes
// between "fmt " and "data", so that the samples do not start at byte 44.
inline void writeWav(const std::filesystem::path& p, const std::vector<int16_t>& samples, int rate = 44100,
                     int channels = 2, size_t junk = 1000) {
    std::vector<uint8_t> b;
    uint32_t data = uint32_t(samples.size() * 2);
    putTag(b, "RIFF");
    put32(b, uint32_t(4 + 24 + 8 + junk + 8 + data));
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, uint16_t(channels));
    put32(b, uint32_t(rate));
    put32(b, uint32_t(rate * channels * 2));
    put16(b, uint16_t(channels * 2));
    put16(b, 16);
    if (junk) {
        putTag(b, "FLLR");
        put32(b, uint32_t(junk));
        b.insert(b.end(), junk, 0x7F);
    }
    putTag(b, "data");
    put32(b, data);
    for (int16_t s : samples)
        put16(b, uint16_t(s));
    writeFile(p, b);
}

// A CAF file of little-endian 16-bit samples starting at byte 4096.
inline void writeCaf(const std::filesystem::path& p, const std::vector<int16_t>& samples, int rate,
                     int channels) {
    std::vector<uint8_t> b;
    putTag(b, "caff");
    put16(b, 1);
    put16(b, 0);
    putTag(b, "desc");
    putBE64(b, 32);
    double r = rate;
    uint64_t bits;
    std::memcpy(&bits, &r, 8);
    putBE64(b, bits);
    putTag(b, "lpcm");
    putBE32(b, 2 | 4); // little-endian, packed
    putBE32(b, uint32_t(channels * 2));
    putBE32(b, 1);
    putBE32(b, uint32_t(channels));
    putBE32(b, 16);
    size_t fill = 4096 - b.size() - 12 - 12 - 4; // free and data chunk headers, edit count
    putTag(b, "free");
    putBE64(b, fill);
    b.insert(b.end(), fill, 0x55);
    putTag(b, "data");
    putBE64(b, uint64_t(samples.size() * 2 + 4));
    put32(b, 0); // edit count
    for (int16_t s : samples)
        put16(b, uint16_t(s));
    writeFile(p, b);
}

inline std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// A canonical 44-byte-header WAV file as the transform writes it.
struct Wav {
    uint32_t riffLength = 0, rate = 0, dataLength = 0;
    uint16_t channels = 0, bits = 0;
    size_t fileSize = 0;
    std::vector<int16_t> samples;
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

inline std::optional<Wav> readWav(const std::filesystem::path& p) {
    auto b = readAll(p);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 36, "data", 4)) return {};
    Wav w;
    w.fileSize = b.size();
    w.riffLength = le32(&b[4]);
    w.channels = le16(&b[22]);
    w.rate = le32(&b[24]);
    w.bits = le16(&b[34]);
    w.dataLength = le32(&b[40]);
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(int16_t(le16(&b[i])));
    return w;
}

inline std::vector<double> channel(const std::vector<int16_t>& s, int channels, int which = 0) {
    std::vector<double> out;
    for (size_t i = which; i < s.size(); i += channels)
        out.push_back(s[i] / 32768.0);
    return out;
}

inline double goertzel(const std::vector<double>& x, size_t from, size_t n, double freq, double rate) {
    double w = 2 * M_PI * freq / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = from; i < from + n; ++i) {
        double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Strongest frequency between 60 Hz and 4 kHz in the middle 0.5 s of `x`:
// a Hann-windowed scan in steps of one bin, then a 0.1-Hz refinement.
inline double dominantFrequency(const std::vector<double>& x, double rate) {
    size_t n = std::min(x.size(), size_t(rate / 2));
    size_t from = (x.size() - n) / 2;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = x[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
    double step = rate / double(n), best = 0, bestPower = -1;
    for (double f = 60; f <= 4000; f += step) {
        double pw = goertzel(w, 0, n, f, rate);
        if (pw > bestPower) bestPower = pw, best = f;
    }
    double centre = best;
    for (double f = centre - step; f <= centre + step; f += 0.1) {
        double pw = goertzel(w, 0, n, f, rate);
        if (pw > bestPower) bestPower = pw, best = f;
    }
    return best;
}

// One MPEG audio frame header.
struct Mp3Frame {
    int version = 0; // 1, 2 or 25 (2.5)
    int bitrateKbps = 0;
    int sampleRate = 0;
    int samples = 0; // per frame
    size_t length = 0;
};

inline std::optional<Mp3Frame> mp3Frame(const uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1) return {}; // layer III only
    static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int r1[] = {44100, 48000, 32000, 0};
    int vbits = (h[1] >> 3) & 3;
    if (vbits == 1) return {};
    Mp3Frame f;
    f.version = vbits == 3 ? 1 : vbits == 2 ? 2 : 25;
    int bi = h[2] >> 4, ri = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
    if (ri == 3 || bi == 0 || bi == 15) return {};
    f.bitrateKbps = f.version == 1 ? v1[bi] : v2[bi];
    f.sampleRate = r1[ri] / (f.version == 1 ? 1 : f.version == 2 ? 2 : 4);
    f.samples = f.version == 1 ? 1152 : 576;
    f.length = size_t((f.version == 1 ? 144 : 72) * f.bitrateKbps * 1000 / f.sampleRate + pad);
    return f;
}

// Walks an MP3 file frame by frame from its first byte; empty when it is not one.
inline std::vector<Mp3Frame> mp3Frames(const std::vector<uint8_t>& b) {
    std::vector<Mp3Frame> frames;
    for (size_t at = 0; at + 4 <= b.size();) {
        auto f = mp3Frame(&b[at]);
        if (!f) return {};
        frames.push_back(*f);
        at += f->length;
    }
    return frames;
}

struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<double> left;
};

// Decodes an MP3 with LAME's decoder.
inline Decoded decodeMp3(const std::vector<uint8_t>& bytes) {
    Decoded d;
    hip_t hip = hip_decode_init();
    std::vector<short> l(1152 * 8), r(1152 * 8);
    std::vector<uint8_t> copy(bytes);
    mp3data_struct info{};
    for (size_t at = 0; at < copy.size(); at += 512) {
        size_t n = std::min<size_t>(512, copy.size() - at);
        int got = hip_decode_headers(hip, copy.data() + at, n, l.data(), r.data(), &info);
        while (got > 0) {
            for (int i = 0; i < got; ++i)
                d.left.push_back(l[i] / 32768.0);
            got = hip_decode_headers(hip, copy.data() + at, 0, l.data(), r.data(), &info);
        }
    }
    d.rate = info.samplerate;
    d.channels = info.stereo;
    hip_decode_exit(hip);
    return d;
}

} // namespace voicetest
