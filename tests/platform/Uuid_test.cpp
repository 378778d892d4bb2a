/*
 * Checks that each of 200 calls to Uuid::make gives an uppercase version-4 text, with the variant
 * digit 8 to B, and that no two repeat.
 */
#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace core;

TEST(UuidTest, RandomVersion4TextsThatDoNotRepeat) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto id = Uuid::make();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}
