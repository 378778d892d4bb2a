#pragma once

#include "platform/media/PcmBuffer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sound made for tests: every channel carries the same signal; amplitude is a
// fraction of full scale.
media::PcmBuffer sinePcm(double frequency, int rate, int channels, double seconds, double amplitude = 0.5);
media::PcmBuffer chirpPcm(double fromHz, double toHz, int rate, int channels, double seconds,
                          double amplitude = 0.5);
media::PcmBuffer silencePcm(int rate, int channels, double seconds);

// Writes a 16-bit PCM WAV file with the standard 44-byte header.
bool writeWav(const std::filesystem::path& path, const media::PcmBuffer& pcm);
bool writeSineWav(const std::filesystem::path& path, double frequency, int rate, int channels, double seconds,
                  double amplitude = 0.5);

// Reads a whole file through media::AudioFile, converted to the given client
// rate and channels (0 keeps the file's own).
std::optional<media::PcmBuffer> readPcm(const std::filesystem::path& path, int rate = 0, int channels = 0);

// The strongest frequency of one channel (FFT with a Hann window over up to
// 2^16 samples from the middle, refined between bins).
double dominantFrequency(const media::PcmBuffer& pcm, int channel = 0);
// Root mean square of one channel (or all when channel < 0), 1.0 = full scale.
double rms(const media::PcmBuffer& pcm, int channel = -1);
// Largest absolute sample difference between two channels.
int maxChannelDifference(const media::PcmBuffer& pcm, int a, int b);

// Raw bytes of a file and little/big-endian numbers inside them.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path);
uint32_t le32(const std::vector<uint8_t>& b, size_t at);
uint16_t le16(const std::vector<uint8_t>& b, size_t at);
uint64_t be64(const std::vector<uint8_t>& b, size_t at);
std::string tagAt(const std::vector<uint8_t>& b, size_t at);

} // namespace testsupport
