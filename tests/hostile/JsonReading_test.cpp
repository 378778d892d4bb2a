/*
 * Checks that core::Json::read refuses text nested deeper than 64 levels or longer than its byte
 * cap, and reads anything within both. It also checks that services::JsonReader::parseJson gives
 * null for too-deep text and the parsed value otherwise.
 */
#include "platform/core/Json.h"
#include "platform/services/JsonReader.h"
#include "tests/hostile/HostileInput.h"

#include <gtest/gtest.h>

using hostile::nestedArrays;

// Depth and size are refused before the text is parsed, so nothing later
// (a copy, a comparison, a storable check) walks a value deeper than 64.
TEST(JsonReading, RefusesDeepOrLargeTextAndReadsTheRest) {
    // Sixty-five objects around 1, one level past the limit, show that objects count toward the
    // depth just as arrays do.
    std::string objects;
    for (int i = 0; i < 65; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(65, '}');
    struct Case {
        std::string name, text;
        size_t maxBytes;
        bool read;
    } cases[] = {
        {"64 levels", nestedArrays(64), 1u << 20, true},
        {"65 levels", nestedArrays(65), 1u << 20, false},
        {"100000 levels", nestedArrays(100000), 1u << 20, false},
        {"objects 65 levels", objects, 1u << 20, false},
        {"brackets inside texts", R"(["[[[[{{{{\"]]]]", "\\"])", 1u << 20, true},
        {"an escaped quote, then 100000 levels", R"(["\"", )" + nestedArrays(100000) + "]", 1u << 20, false},
        {"an escaped backslash, then 100000 levels", R"(["\\", )" + nestedArrays(100000) + "]", 1u << 20,
         false},
        {"over the cap", R"({"a":"0123456789"})", 10, false},
        {"at the cap", R"({"a":"0123"})", 12, true},
        {"not JSON", "{\"a\":", 1u << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A text of exactly maxBytes is read: {"a":"0123"} is 12 bytes and passes a cap of 12,
        // while the 18-byte text fails a cap of 10.
        auto value = core::Json::read(c.text, c.maxBytes);
        EXPECT_EQ(value.has_value(), c.read);
    }
    // Brackets inside strings add no depth, and the escaped quote stays part of the string.
    EXPECT_EQ(core::Json::read(R"(["[[[[{{{{\"]]]]", "\\"])")->at(0), "[[[[{{{{\"]]]]");
    // The services' reader is the same reading.
    EXPECT_TRUE(services::JsonReader::parseJson(nestedArrays(100000)).is_null());
    // Text within the limit reads the same as nlohmann::json::parse.
    EXPECT_EQ(services::JsonReader::parseJson(nestedArrays(3)), nlohmann::json::parse("[[[0]]]"));
}
