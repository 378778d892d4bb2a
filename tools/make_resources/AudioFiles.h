#pragma once
#include <cstdint>
#include <vector>

namespace mkres {

// Encodes interleaved float samples (-1..1) as a constant-bitrate MP3 without tags.
std::vector<uint8_t> encodeMp3(const std::vector<float>& interleaved, int rate, int channels, int kbps);

// A CAF file of 16-bit little-endian PCM whose sample data begin at byte 4096.
std::vector<uint8_t> encodeCaf(const std::vector<float>& interleaved, int rate, int channels);

} // namespace mkres
