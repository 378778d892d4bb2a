/*
 * UTF-8 helpers that count and cut text by code points, telling lead bytes from continuation
 * bytes, plus an MD5 hex digest wrapper.
 */
#include "app/StringUtil.h"

#include "platform/core/Md5.h"
#include "platform/core/Utf8.h"

std::string StringUtil::md5Digest(std::string_view text) {
    return core::Md5::hexOfText(text);
}

namespace {

// Byte length of the first `count` code points (continuation bytes follow their lead byte).
size_t bytesOfCharacters(std::string_view text, size_t count) {
    // Each step takes one lead byte and its continuation bytes; for "añb" with count 2 it stops at
    // byte 3.
    size_t at = 0;
    for (size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && core::Utf8::isContinuation(text[at]))
            ++at;
    }
    return at;
}

} // namespace

std::string StringUtil::prefixCharacters(std::string_view text, size_t count) {
    // A count past the end gives the whole text, since the byte length stops at the text's size.
    return std::string(text.substr(0, bytesOfCharacters(text, count)));
}

std::string StringUtil::dropCharacters(std::string_view text, size_t count) {
    return std::string(text.substr(bytesOfCharacters(text, count)));
}

size_t StringUtil::characterCount(std::string_view text) {
    size_t count = 0;
    // Counts every byte that is not a continuation byte: "añb" has 4 bytes but 3 characters.
    for (char c : text)
        count += !core::Utf8::isContinuation(c);
    return count;
}
