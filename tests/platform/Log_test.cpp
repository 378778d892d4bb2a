#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace core;

TEST(LogTest, SinkGetsLinesAtOrAboveTheLevel) {
    std::vector<std::pair<Log::Level, std::string>> lines;
    Log::setSink([&](Log::Level l, const std::string& text) { lines.emplace_back(l, text); });
    Log::setLevel(Log::Level::Info);
    Log::debug("hidden");
    Log::info("TolvekSDKServerError:{\n\tcode:1\n}");
    Log::setLevel(Log::Level::Warn);
    Log::info("hidden too");
    Log::warn("w");
    Log::error("e");
    Log::setSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(Log::Level::Info, std::string("TolvekSDKServerError:{\n\tcode:1\n}")));
    EXPECT_EQ(lines[1].first, Log::Level::Warn);
    EXPECT_EQ(lines[2], std::make_pair(Log::Level::Error, std::string("e")));
}

// Text from a server reaches the log as one bounded line: no raw control
// character can end the line or fake another, and a cut keeps whole characters.
TEST(LogTest, OutsideTextIsEscapedAndCut) {
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"plain 文字", 512, "plain 文字"},
        {"a\nb\r\tc", 512, "a\\nb\\r\\tc"},
        {"\x1b[31mred\x7f", 512, "\\x1b[31mred\\x7f"},
        {std::string("nul\0end", 7), 512, "nul\\x00end"},
        {"abcdef", 4, "abcd..."},
        {"ab文字", 4, "ab..."}, // "文" is three bytes: it does not fit in the two left
        {"ab\ncd", 3, "ab..."}, // nor does half of an escape
        {"", 512, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::safeText(c.text, c.max), c.expected) << c.text;

    std::string flood(1u << 20, '\n');
    std::string line = Log::safeText("x" + flood);
    EXPECT_LE(line.size(), Log::kMaxOutsideBytes + 3);
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(LogTest, AnnouncedLinesReachStderrEvenWithASink) {
    std::vector<std::string> lines;
    Log::setSink([&](Log::Level, const std::string& text) { lines.push_back(text); });
    testing::internal::CaptureStderr();
    Log::announce(Log::Level::Warn, "settings: broken");
    std::string err = testing::internal::GetCapturedStderr();
    Log::setSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"settings: broken"});
    EXPECT_EQ(err, "[warn] settings: broken\n");
}
