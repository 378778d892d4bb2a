#pragma once

#include <cstdint>

namespace media {

// Format codes and flags of a stream description.
inline constexpr uint32_t kFormatLinearPCM = 0x6C70636D; // 'lpcm'
inline constexpr uint32_t kFormatAAC = 0x61616320;       // 'aac '
inline constexpr uint32_t kFormatMP3 = 0x2E6D7033;       // '.mp3'
inline constexpr uint32_t kFormatFlagIsFloat = 1;
inline constexpr uint32_t kFormatFlagIsBigEndian = 2;
inline constexpr uint32_t kFormatFlagIsSignedInteger = 4;
inline constexpr uint32_t kFormatFlagIsPacked = 8;

// Describes a stream of audio: the fields of the phone's stream description,
// plus the length in frames where a file's length is known (-1 otherwise).
struct AudioFormat {
    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0; // 0 for compressed formats
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0; // 0 for compressed formats
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
    int64_t frames = -1;

    // Packed, interleaved, signed 16-bit little-endian integer PCM.
    static AudioFormat pcm16(double rate, uint32_t channels) {
        AudioFormat f;
        f.sampleRate = rate;
        f.formatID = kFormatLinearPCM;
        f.formatFlags = kFormatFlagIsSignedInteger | kFormatFlagIsPacked;
        f.bytesPerPacket = 2 * channels;
        f.framesPerPacket = 1;
        f.bytesPerFrame = 2 * channels;
        f.channelsPerFrame = channels;
        f.bitsPerChannel = 16;
        return f;
    }
    bool isPcm16() const {
        return formatID == kFormatLinearPCM && bitsPerChannel == 16 && !(formatFlags & kFormatFlagIsFloat) &&
               !(formatFlags & kFormatFlagIsBigEndian) && channelsPerFrame > 0 &&
               bytesPerFrame == 2 * channelsPerFrame;
    }
    double seconds() const { return frames >= 0 && sampleRate > 0 ? double(frames) / sampleRate : -1; }
};

} // namespace media
