/*
 * Decodes one UTF-8 character at a byte offset, answering its length in bytes, or 0 for anything
 * ill-formed.
 */
#include "platform/core/Utf8.h"

namespace core {

size_t Utf8::characterAt(std::string_view text, size_t i, char32_t& point) {
    if (i >= text.size()) return 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // A lead byte 0xxxxxxx gives 1 byte, 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4;
    // a continuation byte or any other byte gives 0.
    size_t length = c < 0x80             ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The lead byte keeps 7 - length bits. For example, E2 82 AC gives 0x2, then 0x82, then
    // 0x20AC.
    point = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF are no characters.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
    return length;
}

} // namespace core
