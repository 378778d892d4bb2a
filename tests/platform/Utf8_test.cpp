#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each length of character by the ends of its range and the bytes just past
// them: a well-formed character is read whole with its code point, anything
// else is no character (0), so that the log escapes its bytes and the text
// view leaves them out.
TEST(Utf8, CharactersAreReadToTheEndsOfEachRangeAndNoFurther) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t length;
        char32_t point;
    } cases[] = {
        {"NUL", std::string("\0", 1), 1, 0},
        {"the last single byte", "\x7f", 1, 0x7F},
        {"the first of two bytes", "\xc2\x80", 2, 0x80},
        {"the last of two bytes", "\xdf\xbf", 2, 0x7FF},
        {"two bytes, overlong", "\xc1\xbf", 0, 0},
        {"two bytes, overlong NUL", "\xc0\x80", 0, 0},
        {"the first of three bytes", "\xe0\xa0\x80", 3, 0x800},
        {"three bytes, overlong", "\xe0\x9f\xbf", 0, 0},
        {"just below the surrogates", "\xed\x9f\xbf", 3, 0xD7FF},
        {"the first surrogate", "\xed\xa0\x80", 0, 0},
        {"the last surrogate", "\xed\xbf\xbf", 0, 0},
        {"just above the surrogates", "\xee\x80\x80", 3, 0xE000},
        {"the last of three bytes", "\xef\xbf\xbf", 3, 0xFFFF},
        {"the first of four bytes", "\xf0\x90\x80\x80", 4, 0x10000},
        {"four bytes, overlong", "\xf0\x8f\xbf\xbf", 0, 0},
        {"the last character", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"just past the last character", "\xf4\x90\x80\x80", 0, 0},
        {"a lead byte past four", "\xf5\x80\x80\x80", 0, 0},
        {"a five-byte form", "\xf8\x88\x80\x80\x80", 0, 0},
        {"a five-byte lead before four bytes", "\xfb\xbf\xbf\xbf", 0, 0},
        {"a stray continuation byte", "\x80", 0, 0},
        {"the last continuation byte alone", "\xbf", 0, 0},
        {"a byte that never occurs", "\xff", 0, 0},
        {"a character cut at the end", "\xe5\xa3", 0, 0},
        {"an emoji cut at the end", "\xf0\x9f\x98", 0, 0},
        {"a continuation replaced by a letter", "\xe5\x41\xb0", 0, 0},
        {"a continuation replaced by a lead byte", "\xe5\xe5\xb0", 0, 0},
    };
    for (const auto& c : cases) {
        char32_t point = 0;
        EXPECT_EQ(core::Utf8::characterAt(c.bytes, 0, point), c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(point, c.point) << c.name;
        }
    }
}

// Reading starts where it is asked to, and never past the text's end.
TEST(Utf8, ReadsFromAnOffsetWithinTheText) {
    const std::string text = "a文\U0001F600";
    EXPECT_EQ(core::Utf8::characterAt(text, 0), 1u);
    EXPECT_EQ(core::Utf8::characterAt(text, 1), 3u);
    EXPECT_EQ(core::Utf8::characterAt(text, 2), 0u) << "inside a character";
    EXPECT_EQ(core::Utf8::characterAt(text, 4), 4u);
    EXPECT_EQ(core::Utf8::characterAt(text, text.size()), 0u);
    EXPECT_EQ(core::Utf8::characterAt(std::string_view(text).substr(0, 6), 4), 0u) << "cut by the view";
}

} // namespace
