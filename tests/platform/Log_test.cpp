#include "platform/core/Log.h"

#include <gtest/gtest.h>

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
