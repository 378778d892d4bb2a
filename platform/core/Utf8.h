#pragma once

#include <cstddef>
#include <string_view>

namespace core {

// Reading UTF-8 text from outside or from the keyboard one character at a time.
class Utf8 {
  public:
    // The length in bytes of the well-formed character that starts at `i`,
    // and its code point in `point`; 0 when the bytes there are no character
    // (a stray continuation byte, a cut sequence, an overlong form, a UTF-16
    // surrogate or a value past U+10FFFF).
    static size_t characterAt(std::string_view text, size_t i, char32_t& point);
    static size_t characterAt(std::string_view text, size_t i) {
        char32_t point = 0;
        return characterAt(text, i, point);
    }
    // Whether a byte continues a character (10xxxxxx) rather than starting one.
    static bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
};

} // namespace core
