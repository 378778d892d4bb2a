#pragma once

// Audio fixtures of the voice tests beside tests/support/AudioFixtures: WAV
// files whose samples do not start at byte 44, CAF files with their samples
// at byte 4096, and MP3 frame headers.

#include "platform/media/PcmBuffer.h"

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

inline void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A WAV file as a recorder writes it: a filler chunk of `junk` non-zero bytes
// between "fmt " and "data", so that the samples do not start at byte 44.
inline void writeWav(const std::filesystem::path& p, const media::PcmBuffer& pcm, size_t junk = 1000) {
    const auto& samples = pcm.samples;
    const int rate = pcm.sampleRate, channels = pcm.channels;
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
inline void writeCaf(const std::filesystem::path& p, const media::PcmBuffer& pcm) {
    const auto& samples = pcm.samples;
    const int rate = pcm.sampleRate, channels = pcm.channels;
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

} // namespace voicetest
