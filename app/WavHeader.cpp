/*
 * Builds the fixed 44-byte WAV header field by field at fixed offsets, writing every number
 * little-endian through the two local byte writers.
 */
#include "app/WavHeader.h"

#include <cstring>

namespace {

void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

std::array<uint8_t, 44> makeWavHeader(uint32_t dataLength, uint16_t channels, uint32_t sampleRate,
                                      uint16_t bitsPerSample) {
    std::array<uint8_t, 44> h{};
    auto blockAlign = static_cast<uint16_t>((channels * bitsPerSample) / 8);
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 header bytes left plus the
    // data.
    put32(&h[4], dataLength + 36);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(&h[16], 16);
    put16(&h[20], 1);
    put16(&h[22], channels);
    put32(&h[24], sampleRate);
    // Byte rate comes from block align: stereo 16-bit at 44100 Hz gives block align 4 and 176400
    // bytes a second.
    put32(&h[28], sampleRate * blockAlign);
    put16(&h[32], blockAlign);
    put16(&h[34], bitsPerSample);
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], dataLength);
    return h;
}
