#pragma once

#include <cstdint>
#include <string>

// Status codes of the audio-file layer: 0 for success, else a negative number
// or a four-character code, as the phone's audio toolbox reports them.
namespace media::status {

constexpr int32_t fourCC(const char (&c)[5]) {
    return int32_t(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 |
                   uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3])));
}

inline constexpr int32_t Ok = 0;
inline constexpr int32_t FileNotFound = -43;
inline constexpr int32_t Permissions = -54;
inline constexpr int32_t Unspecified = fourCC("wht?");
inline constexpr int32_t UnsupportedFileType = fourCC("typ?");
inline constexpr int32_t UnsupportedDataFormat = fourCC("fmt?");
inline constexpr int32_t InvalidFile = fourCC("dta?");
inline constexpr int32_t InvalidProperty = -66561;
inline constexpr int32_t InvalidChannelMap = -66564;
inline constexpr int32_t InvalidOperationOrder = -66565;
inline constexpr int32_t InvalidDataFormat = -66566;

// A status for the log: its four characters where it is a four-character code.
inline std::string describe(int32_t st) {
    const char c[4] = {char(uint32_t(st) >> 24), char(uint32_t(st) >> 16), char(uint32_t(st) >> 8), char(st)};
    for (char ch : c)
        if (ch < 0x20 || ch > 0x7E) return std::to_string(st);
    return "'" + std::string(c, 4) + "'";
}

} // namespace media::status
