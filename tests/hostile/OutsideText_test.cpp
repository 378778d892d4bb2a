#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Text a server sends reaches the log (and the host's output) escaped: no
// character can steer the terminal or reorder the rest of the line, and a
// cut never splits a character or an escape.
TEST(OutsideText, SteeringCharactersAreEscapedAndCutsKeepWholeCharacters) {
    struct Case {
        std::string name, text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"C1 controls", "a\u0085b\u009b", 512, "a\\u0085b\\u009b"},
        {"bidirectional overrides and isolates", "x\u202ey\u202a\u2066\u2069z", 512,
         "x\\u202ey\\u202a\\u2066\\u2069z"},
        {"their neighbours", "\u00a0\u2029\u202f\u2065\u206a", 512, "\u00a0\u2029\u202f\u2065\u206a"},
        // Each range by its ends and the characters just outside them.
        {"the ends of C0 and DEL", std::string("\0\x1f ~\x7f", 5), 512, "\\x00\\x1f ~\\x7f"},
        {"the ends of C1", "\u0080\u009f\u00a0", 512, "\\u0080\\u009f\u00a0"},
        {"bidirectional marks", "\u061b\u061c\u061d\u200d\u200e\u200f\u2010", 512,
         "\u061b\\u061c\u061d\u200d\\u200e\\u200f\u2010"},
        {"the ends of the embeddings and overrides", "\u2029\u202a\u202e\u202f", 512,
         "\u2029\\u202a\\u202e\u202f"},
        {"the ends of the isolates", "\u2065\u2066\u2069\u206a", 512, "\u2065\\u2066\\u2069\u206a"},
        {"an emoji sequence joined and toned", "\U0001F468\u200D\U0001F469\U0001F44D\U0001F3FD", 512,
         "\U0001F468\u200D\U0001F469\U0001F44D\U0001F3FD"},
        {"stray bytes", "\xff\x9b[2J", 512, "\\xff\\x9b[2J"},
        {"a character cut short", "a\xe2\x80", 512, "a\\xe2\\x80"},
        {"an overlong form", "\xc0\x8a", 512, "\\xc0\\x8a"},
        {"an emoji at the limit", "ab\U0001F600", 5, "ab..."},
        {"an emoji just within", "ab\U0001F600", 6, "ab\U0001F600"},
        {"an escape at the limit", "ab\u202e", 7, "ab..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::Log::safeText(c.text, c.max), c.expected) << c.name;
}

} // namespace
