/*
 * Tests StringsTable::parse on comments, escapes, odd keys and broken lines, and how find, which
 * may give nothing, differs from lookup, which falls back to the key.
 */
#include "platform/core/StringsTable.h"

#include <gtest/gtest.h>

using namespace core;

TEST(StringsTableTest, ParsesEntriesCommentsAndEscapes) {
    // The block comment spans a line and hides an entry; a \U surrogate pair joins into one
    // character while an unpaired half becomes U+FFFD; a raw newline inside quotes is kept; an
    // unquoted key is allowed, a lone key maps to itself, and the later of two entries on one line
    // wins.
    auto t = StringsTable::parse("\xEF\xBB\xBF/* header\n   \"Hidden\" = \"no\"; */\n"
                                 "\"NoNetwork\" = \"网络不可用\";  // trailing\n"
                                 "// \"Commented\" = \"no\";\n"
                                 "\"Quote\" = \"say \\\"hi\\\" \\\\ done\";\n"
                                 "\"Lines\"=\"a\\nb\\tc\";\n"
                                 "\"Uni\" = \"\\u4F60\\u4f60\";\n"
                                 "\"Pair\" = \"\\UD83D\\UDE00!\";\n"
                                 "\"LoneHigh\" = \"a\\uD83Db\";\n"
                                 "\"LoneLow\" = \"\\uDE00\";\n"
                                 "\"HighThenOther\" = \"\\uD83D\\u4F60\";\n"
                                 "\"Two\" = \"first\nsecond\";\n"
                                 "Bare = \"word\";\n"
                                 "\"Self\";\n"
                                 "\"Twice\" = \"old\"; \"Twice\" = \"new\";\n");
    const std::pair<const char*, const char*> expected[] = {
        {"NoNetwork", "网络不可用"},
        {"Quote", "say \"hi\" \\ done"},
        {"Lines", "a\nb\tc"},
        {"Uni", "你你"},
        {"Pair", "😀!"},
        {"LoneHigh", "a\uFFFDb"},
        {"LoneLow", "\uFFFD"},
        {"HighThenOther", "\uFFFD你"},
        {"Two", "first\nsecond"},
        {"Bare", "word"},
        {"Self", "Self"},
        {"Twice", "new"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(t.find(key), value) << key;
    EXPECT_FALSE(t.find("Hidden").has_value());
    EXPECT_FALSE(t.find("Commented").has_value());
    // The count proves nothing else got in, such as an entry from inside a comment.
    EXPECT_EQ(t.size(), std::size(expected));
}

TEST(StringsTableTest, MalformedLinesAreSkippedAndMissingKeysFallBack) {
    // A line missing its semicolon or equals sign, or with an open quote, is dropped and parsing
    // goes on, so E is still found.
    auto t = StringsTable::parse("\"A\" = \"1\";\n"
                                 "\"B\" = \"2\"\n" // no semicolon
                                 "\"C\" \"3\";\n"  // no equals sign
                                 "\"D\" = \"unterminated;\n"
                                 "\"E\" = \"5\";\n"
                                 "= \"x\";\n");
    EXPECT_EQ(t.find("A"), "1");
    EXPECT_EQ(t.find("E"), "5");
    for (const char* bad : {"B", "C", "D"})
        EXPECT_FALSE(t.find(bad).has_value()) << bad;
    EXPECT_EQ(t.lookup("AlertTitle"), "AlertTitle");
    EXPECT_EQ(StringsTable::parse("").size(), 0u);
    EXPECT_FALSE(StringsTable::load("/nonexistent/x.strings").has_value());
}
