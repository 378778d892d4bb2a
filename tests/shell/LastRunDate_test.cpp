#include "platform/core/Files.h"
#include "shell/LastRunDate.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The latest date a defaults file holds, wherever it sits; anything that is
// not a whole date, or a file that is no JSON object, gives none.
TEST(LastRunDate, IsTheLatestDateTheDefaultsHold) {
    testsupport::TempHome home;
    const auto file = home.path() / "defaults.json";
    const std::pair<std::string, std::optional<double>> table[] = {
        {R"({"adWallScroes": 50})", std::nullopt},
        {R"({"shareDay": {"$date": 1800000000}})", 1800000000},
        {R"({"a": {"$date": 1800000000}, "b": {"$date": 1800086467.5}, "c": {"$date": 1700000000}})",
         1800086467.5},
        {R"({"useArray": [{"sent": {"$date": 1800090000}}], "a": {"$date": 1800000000}})", 1800090000},
        {R"({"a": {"$date": "1900000000"}, "b": {"$date": 1900000000, "x": 1}, "c": {"$date": 1800000000}})",
         1800000000},
        {R"([{"$date": 1800000000}])", std::nullopt},
        {R"({"a": {"$date": 1800)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, latest] : table) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(core::Files::writeAtomic(file, text));
        EXPECT_EQ(LastRunDate::in(file), latest);
    }
    EXPECT_EQ(LastRunDate::in(home.path() / "missing.json"), std::nullopt);
}

} // namespace
