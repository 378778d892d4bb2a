#pragma once

#include <array>
#include <cstdint>

// The canonical 44-byte little-endian RIFF/WAVE PCM header for `dataLength`
// bytes of sample data. Block align is computed in 16 bits and the byte rate
// from that block align, as the header fields hold them.
std::array<uint8_t, 44> makeWavHeader(uint32_t dataLength, uint16_t channels, uint32_t sampleRate,
                                      uint16_t bitsPerSample);
