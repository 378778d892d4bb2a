#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Text helpers of the app.
class StringUtil {
  public:
    // MD5 of the text's UTF-8 bytes up to the first NUL, as 32 lower-case hex digits.
    static std::string md5Digest(std::string_view text);
    // The first `count` characters (code points) of UTF-8 text; all of it when shorter.
    static std::string prefixCharacters(std::string_view text, size_t count);
    // The text without its first `count` characters (code points).
    static std::string dropCharacters(std::string_view text, size_t count);
    // The number of characters (code points) of UTF-8 text.
    static size_t characterCount(std::string_view text);
    // printf-style formatting of a short text (at most 63 bytes).
    template <typename... Args> static std::string format(const char* fmt, Args... args) {
        char buf[64];
        std::snprintf(buf, sizeof buf, fmt, args...);
        return buf;
    }
};
