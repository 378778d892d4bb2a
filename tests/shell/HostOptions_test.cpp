#include "shell/HostOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool parse(std::vector<const char*> args, HostOptions& o, std::string& error) {
    args.insert(args.begin(), "velnorit");
    return HostOptions::parse(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(HostOptions, ReadsTheHeadlessScriptLine) {
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--script", "a.script", "--mic", "s.wav", "--fast", "--home", "h",
                       "--out", "o", "--resources", "r", "--screenshot", "x.png"},
                      o, error));
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fast);
    EXPECT_EQ(o.script, "a.script");
    EXPECT_EQ(o.mic, "s.wav");
    EXPECT_EQ(o.home, "h");
    EXPECT_EQ(o.out, "o");
    EXPECT_EQ(o.resources, "r");
    EXPECT_EQ(o.screenshot, "x.png");
}

TEST(HostOptions, RefusesBadLinesSayingWhy) {
    const std::pair<std::vector<const char*>, std::string> table[] = {
        {{"--window"}, "unknown option --window"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--home", ""}, "--home needs a value"},
        {{"--script", "a.script"}, "--script runs only with --headless"},
        {{"--headless", "--fast"}, "--fast and --out go with --script"},
        {{"--headless", "--out", "o"}, "--fast and --out go with --script"},
    };
    for (const auto& [args, message] : table) {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error)) << message;
        EXPECT_EQ(error, message);
    }
}

} // namespace
