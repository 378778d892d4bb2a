/*
 * Tests the standard defaults store, which keeps values as compact JSON in one file under the
 * preferences folder; resetForTesting drops what is held in memory, so the next read comes from
 * the file. It covers typed getters with their defaults and conversions, removal, values refused
 * for nested nulls or depth, grouped writes measured through FileFaults::operations, text that is
 * not UTF-8, corrupt files moved aside, concurrent writers, and a failed write retried by
 * synchronize.
 */
#include "platform/core/FileFaults.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Plist.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace core;
using json = nlohmann::json;

namespace {

class UserDefaultsTest : public ::testing::Test {
  protected:
    // Resetting before each test drops state left by the previous one; standardUserDefaults keeps
    // returning the same object, so a reference taken before a relaunch still works after it.
    void SetUp() override { UserDefaults::resetForTesting(); }
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    // As after a relaunch: the next read comes from the file.
    void relaunch() { UserDefaults::resetForTesting(); }
    testsupport::TempHome home;
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesARelaunch) {
    auto& d = defaults();
    // One value of each setter's kind; after relaunch every read below must come from the file.
    d.setFloat("adWallScroes", 130.4f);
    d.setInteger("com.corvantis.velnorit.VideoUnlock", 3);
    d.setBool("com.corvantis.tolveksdk.active", true);
    d.setDate("goodAssessTime", 1800000123.5);
    d.setDouble("pi", 3.25);
    ASSERT_TRUE(d.setObject("text", "你好"));
    ASSERT_TRUE(d.setObject("useArray", json::array({{{"name", "a"}, {"mp3", "/x.mp3"}}})));
    ASSERT_TRUE(d.setObject("adServerVideoConfig", {{"open", 1}, {"ids", {"x", "y"}}}));
    relaunch();

    EXPECT_EQ(d.filePath(), Paths::preferences() / "com.corvantis.velnorit.json");
    // Exact float equality holds because the value set from 130.4f reads back as that same float.
    EXPECT_EQ(d.floatForKey("adWallScroes"), 130.4f);
    EXPECT_EQ(d.integerForKey("com.corvantis.velnorit.VideoUnlock"), 3);
    EXPECT_TRUE(d.boolForKey("com.corvantis.tolveksdk.active"));
    EXPECT_EQ(d.dateForKey("goodAssessTime"), 1800000123.5);
    EXPECT_EQ(d.doubleForKey("pi"), 3.25);
    EXPECT_EQ(d.stringForKey("text"), "你好");
    EXPECT_EQ(d.arrayForKey("useArray")[0]["name"], "a");
    EXPECT_EQ(d.dictionaryForKey("adServerVideoConfig")["ids"][1], "y");
    // A date is not a number and not a dictionary.
    EXPECT_EQ(d.doubleForKey("goodAssessTime"), 0.0);
    EXPECT_TRUE(d.dictionaryForKey("goodAssessTime").is_null());
    // pi was stored as a plain double, so it is no date.
    EXPECT_FALSE(d.dateForKey("pi").has_value());
}

TEST_F(UserDefaultsTest, MissingKeysAndWrongTypesGiveTheDefaults) {
    auto& d = defaults();
    EXPECT_TRUE(d.objectForKey("none").is_null());
    EXPECT_EQ(d.integerForKey("none"), 0);
    EXPECT_EQ(d.floatForKey("none"), 0.0f);
    EXPECT_FALSE(d.boolForKey("none"));
    EXPECT_FALSE(d.stringForKey("none").has_value());
    EXPECT_FALSE(d.dateForKey("none").has_value());
    EXPECT_TRUE(d.arrayForKey("none").is_null());
    EXPECT_TRUE(d.dictionaryForKey("none").is_null());

    d.setObject("list", json::array({1}));
    d.setObject("dict", {{"a", 1}});
    // A list and a dictionary do not stand in for each other, and neither reads as a number or
    // text.
    EXPECT_TRUE(d.dictionaryForKey("list").is_null());
    EXPECT_TRUE(d.arrayForKey("dict").is_null());
    EXPECT_EQ(d.integerForKey("list"), 0);
    EXPECT_FALSE(d.stringForKey("dict").has_value());
}

// Each stored shape, read back after a relaunch (the file's reader keeps
// whole numbers from 0 up as unsigned).
TEST_F(UserDefaultsTest, TextsAndNumbersConvertAsOnThePhone) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Integer reads are clamped to kMax and kMin: uint64 max, 2^63 and ±1e300 land there.
    // 9007199254740993 stays exact as an integer but reads as ...992 as a double, which has 53
    // bits of mantissa.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        json value;
        bool asBool;
        int64_t asInt;
        double asDouble;
    };
    // For text the integer is the signed leading digits only, so " -3.9x" gives -3 and "1e3" gives
    // 1, while the double reads the whole decimal prefix with fraction and exponent. The bool is
    // true for a yes-word or a nonzero integer part, so ".5" is false though its double is 0.5;
    // for a stored number it is whether the number is nonzero.
    const Case cases[] = {
        {"YES", true, 0, 0},
        {"yes", true, 0, 0},
        {"true", true, 0, 0},
        {"NO", false, 0, 0},
        {"false", false, 0, 0},
        {"0", false, 0, 0},
        {"007", true, 7, 7},
        {" -3.9x", true, -3, -3.9},
        {"", false, 0, 0},
        {2.75, true, 2, 2.75},
        {-0.0, false, 0, 0},
        {0.5, true, 0, 0.5},
        {true, true, 1, 1},
        {false, false, 0, 0},
        {"12abc", true, 12, 12},
        {"9 lives", true, 9, 9},
        // Words and numbers past a double's range read 0, never NaN or infinity.
        {"nan", false, 0, 0},
        {"NaN", false, 0, 0},
        {"inf", false, 0, 0},
        {"-inf", false, 0, 0},
        {"infinity", false, 0, 0},
        {"1e999", true, 1, 0},
        {"-1e999", true, -1, 0},
        {"1e308", true, 1, 1e308},
        {"1e-999", true, 1, 0},
        // Decimal only, with an exponent; the integer stops at its digits.
        {"1e3", true, 1, 1000},
        {" 2.5e3x", true, 2, 2500},
        {"1e", true, 1, 1},
        {"1e+", true, 1, 1},
        {".5", false, 0, 0.5},
        {"-.5e1", false, 0, -5},
        {"0x1A", false, 0, 0},
        {"+", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        // Integers past the range are held at its ends; inside it, exact.
        {"99999999999999999999", true, kMax, 1e20},
        {"-99999999999999999999", true, kMin, -1e20},
        {"12345678901234567", true, 12345678901234567, 12345678901234567.0},
        {std::numeric_limits<uint64_t>::max(), true, kMax, 18446744073709551615.0},
        {uint64_t(1) << 63, true, kMax, 9223372036854775808.0},
        {kMax, true, kMax, 9223372036854775807.0},
        {kMin, true, kMin, -9223372036854775808.0},
        {9007199254740993, true, 9007199254740993, 9007199254740992.0},
        {9.2e18, true, 9200000000000000000, 9.2e18},
        {-9.2e18, true, -9200000000000000000, -9.2e18},
        {1e300, true, kMax, 1e300},
        {-1e300, true, kMin, -1e300},
    };
    auto& d = defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        ASSERT_TRUE(d.setObject("k", c.value));
        relaunch();
        EXPECT_EQ(d.boolForKey("k"), c.asBool);
        EXPECT_EQ(d.integerForKey("k"), c.asInt);
        EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.asDouble);
        // Floats are only checked to be finite here; FloatsStayFinite pins their values.
        EXPECT_TRUE(std::isfinite(d.floatForKey("k")));
    }
    d.setInteger("n", 42);
    // Reads convert across kinds too: an integer reads as its digits and a text as a float.
    EXPECT_EQ(d.stringForKey("n"), "42");
    d.setObject("s", "3.0");
    EXPECT_EQ(d.floatForKey("s"), 3.0f);
}

// A float holds less than a double: past its range a number reads as the
// largest float of its sign, never as infinity.
TEST_F(UserDefaultsTest, FloatsStayFinite) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    struct Case {
        json value;
        float asFloat;
    };
    // 3.4e38 fits a float and is kept; 1e39 and 1e300 are held at the largest float of their sign,
    // text "1e39" included, while "1e999" is already past a double and reads 0 like nan and -inf.
    // 16777216, which is 2^24, converts exactly.
    const Case cases[] = {
        {130.4, 130.4f},
        {3.4e38, 3.4e38f},
        {1e39, kLargest},
        {-1e39, -kLargest},
        {1e300, kLargest},
        {"1e39", kLargest},
        {"1e999", 0},
        {"nan", 0},
        {"-inf", 0},
        {16777216, 16777216},
        {std::numeric_limits<uint64_t>::max(), 1.8446744e19f},
    };
    auto& d = defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        ASSERT_TRUE(d.setObject("adWallScroes", c.value));
        relaunch();
        EXPECT_EQ(d.floatForKey("adWallScroes"), c.asFloat);
    }
}

// Texts, dates, lists and dictionaries read as their own type only; a
// number is text only as its digits.
TEST_F(UserDefaultsTest, EachReaderTakesOnlyItsOwnShape) {
    struct Case {
        json value;
        std::optional<std::string> asString;
        bool isArray, isDictionary;
        std::optional<double> asDate;
    };
    // Numbers and booleans read as text through their digits, 1 or 0; lists, dictionaries and
    // tagged values never do. A $date object is a date only with a numeric value and no other key,
    // and otherwise reads as a plain dictionary; a $data object is neither, and digits in text
    // stay text.
    const Case cases[] = {
        {"你好", "你好", false, false, std::nullopt},
        {"", "", false, false, std::nullopt},
        {42, "42", false, false, std::nullopt},
        {-7, "-7", false, false, std::nullopt},
        {2.5, "2.5", false, false, std::nullopt},
        {std::numeric_limits<uint64_t>::max(), "18446744073709551615", false, false, std::nullopt},
        {true, "1", false, false, std::nullopt},
        {false, "0", false, false, std::nullopt},
        {json::array(), std::nullopt, true, false, std::nullopt},
        {json::array({"a"}), std::nullopt, true, false, std::nullopt},
        {json::object(), std::nullopt, false, true, std::nullopt},
        {{{"$date", 1800000000.5}}, std::nullopt, false, false, 1800000000.5},
        {{{"$date", 1800000000}}, std::nullopt, false, false, 1800000000.0},
        {{{"$date", "2027-01-15"}}, std::nullopt, false, true, std::nullopt},
        {{{"$date", true}}, std::nullopt, false, true, std::nullopt},
        {{{"$date", 5}, {"x", 1}}, std::nullopt, false, true, std::nullopt},
        {{{"$data", "AAE="}}, std::nullopt, false, false, std::nullopt},
        {"1800000000", "1800000000", false, false, std::nullopt},
    };
    auto& d = defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        ASSERT_TRUE(d.setObject("k", c.value));
        relaunch();
        EXPECT_EQ(d.stringForKey("k"), c.asString);
        EXPECT_EQ(d.arrayForKey("k").is_array(), c.isArray);
        EXPECT_EQ(d.dictionaryForKey("k").is_object(), c.isDictionary);
        EXPECT_EQ(d.dateForKey("k"), c.asDate);
    }
}

TEST_F(UserDefaultsTest, RemovingAndRefusedValues) {
    auto& d = defaults();
    d.setInteger("a", 1);
    d.setInteger("b", 2);
    // Both removeObjectForKey and a null value delete the key, so after relaunch both read as
    // null.
    d.removeObjectForKey("a");
    EXPECT_TRUE(d.setObject("b", nullptr)); // null removes, as nil does
    // A null inside a value cannot be stored: refused, the old value stays.
    d.setObject("cfg", {{"x", 1}});
    EXPECT_FALSE(d.setObject("cfg", {{"x", nullptr}}));
    EXPECT_FALSE(d.setObject("cfg", json::array({1, nullptr})));
    relaunch();
    EXPECT_TRUE(d.objectForKey("a").is_null());
    EXPECT_TRUE(d.objectForKey("b").is_null());
    EXPECT_EQ(d.dictionaryForKey("cfg"), json({{"x", 1}}));
}

// The file must always read back: a value nested deeper than the reading
// of outside JSON accepts is refused when stored, not lost at the next launch.
// Values that belong together go to the file in one write, so that a kill
// keeps all of them or none; a null removes its key, and one refused value
// refuses the whole set.
TEST_F(UserDefaultsTest, SeveralValuesAreStoredInOneWrite) {
    auto& d = defaults();
    d.setObject("gone", "x");
    // One setFloat measures the file operations of a single write, which the grouped call below
    // must match exactly.
    uint64_t start = FileFaults::operations();
    d.setFloat("adWallScroes", 120);
    const uint64_t oneWrite = FileFaults::operations() - start;
    ASSERT_GT(oneWrite, 0u);

    start = FileFaults::operations();
    // Three changes, one of them a removal by null, cost what one write costs, so they reach the
    // file together.
    EXPECT_TRUE(
        d.setValues({{"adWallScroes", 170.0}, {"offer", Plist::makeDate(1800000000.0)}, {"gone", nullptr}}));
    EXPECT_EQ(FileFaults::operations() - start, oneWrite);
    start = FileFaults::operations();
    // A set with a nested null and an argument that is no object are both refused before any file
    // operation, and the earlier values stay.
    EXPECT_FALSE(d.setValues({{"adWallScroes", 0.0}, {"bad", json::array({1, nullptr})}}));
    EXPECT_FALSE(d.setValues(json::array({"adWallScroes", 0.0})));
    EXPECT_EQ(FileFaults::operations(), start);
    relaunch();
    EXPECT_EQ(d.floatForKey("adWallScroes"), 170.0f);
    EXPECT_EQ(d.dateForKey("offer"), 1800000000.0);
    EXPECT_TRUE(d.objectForKey("gone").is_null());
    EXPECT_TRUE(d.objectForKey("bad").is_null());
}

TEST_F(UserDefaultsTest, DeepValuesAreRefusedAndTheFileIsCompact) {
    // nested(n) wraps "leaf" in n arrays, built from the inside out so building needs no
    // recursion.
    auto nested = [](int levels) {
        json v = "leaf";
        for (int i = 0; i < levels; ++i) {
            json outer = json::array();
            outer.push_back(std::move(v));
            v = std::move(outer);
        }
        return v;
    };
    auto& d = defaults();
    d.setFloat("adWallScroes", 5);
    // 63 array levels are kept and 64 refused; after the refusals the file still reads back, with
    // adWallScroes and deepest intact.
    EXPECT_TRUE(d.setObject("deepest", nested(63)));
    EXPECT_FALSE(d.setObject("tooDeep", nested(64)));
    EXPECT_FALSE(d.setObject("farTooDeep", nested(100000)));
    relaunch();
    EXPECT_EQ(defaults().objectForKey("deepest"), nested(63));
    EXPECT_TRUE(defaults().objectForKey("tooDeep").is_null());
    EXPECT_EQ(defaults().floatForKey("adWallScroes"), 5.0f);
    std::string text = Files::read(defaults().filePath()).value();
    // No newline or tab: the file is written without indentation.
    EXPECT_EQ(text.find_first_of("\n\t"), std::string::npos);
}

// A name taken from an archive can be in another encoding: it is stored with
// replacement characters, and writing the whole file neither throws nor
// loses the other values.
TEST_F(UserDefaultsTest, TextThatIsNotUtf8IsStoredWithReplacements) {
    auto& d = defaults();
    d.setFloat("adWallScroes", 7);
    // These bytes are not UTF-8 text; setObject still takes them and synchronize must write the
    // file.
    ASSERT_TRUE(d.setObject("useArray", json::array({{{"name", "\xC4\xE3\xBA\xC3"}}})));
    EXPECT_TRUE(d.synchronize());
    relaunch();
    std::string name = defaults().arrayForKey("useArray")[0]["name"].get<std::string>();
    // After relaunch the name holds U+FFFD in place of the raw bytes, and the float beside it is
    // kept.
    EXPECT_NE(name.find("\uFFFD"), std::string::npos);
    EXPECT_EQ(name.find('\xC4'), std::string::npos);
    EXPECT_EQ(defaults().floatForKey("adWallScroes"), 7.0f);
}

TEST_F(UserDefaultsTest, CorruptFileIsMovedAsideAndReadingStartsEmpty) {
    Files::createFolder(Paths::preferences());
    auto file = Paths::preferences() / "com.corvantis.velnorit.json";
    // Cut-off JSON and JSON that is not an object are both read as empty, and a write after that
    // must succeed and read back.
    for (const char* bad : {"{\"adWallScroes\": 10", "[1,2]"}) {
        ASSERT_TRUE(Files::writeAtomic(file, std::string(bad)));
        relaunch();
        auto& d = defaults();
        EXPECT_EQ(d.floatForKey("adWallScroes"), 0.0f) << bad;
        d.setFloat("adWallScroes", 5);
        relaunch();
        EXPECT_EQ(defaults().floatForKey("adWallScroes"), 5.0f);
    }
    // Each corrupt file is moved aside under a fresh name, .corrupt and then .corrupt-2, so the
    // second does not overwrite the first, which keeps its bad text.
    auto names = Files::list(Paths::preferences());
    EXPECT_EQ(names,
              (std::vector<std::string>{"com.corvantis.velnorit.json", "com.corvantis.velnorit.json.corrupt",
                                        "com.corvantis.velnorit.json.corrupt-2"}));
    EXPECT_EQ(Files::read(Paths::preferences() / "com.corvantis.velnorit.json.corrupt").value(),
              "{\"adWallScroes\": 10");
}

TEST_F(UserDefaultsTest, WritesAreWholeAndLeaveNoTemporaries) {
    auto& d = defaults();
    std::vector<std::thread> threads;
    // Four threads write 25 keys each at once; all 100 must reach one whole file.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 25; ++i)
                d.setInteger("t" + std::to_string(t) + "-" + std::to_string(i), i);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(d.synchronize());
    // Only the store's file remains: no temporary file from any write is left beside it.
    EXPECT_EQ(Files::list(Paths::preferences()), std::vector<std::string>{"com.corvantis.velnorit.json"});
    auto doc = json::parse(Files::read(d.filePath()).value(), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 100u);
    // t3-24 is the last key the last thread wrote.
    EXPECT_EQ(doc["t3-24"], 24);
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedBySynchronizeAndRetried) {
    auto& d = defaults();
    d.setInteger("a", 1);
    // Replace the preferences folder by a file: writes cannot land.
    Files::remove(Paths::preferences());
    Files::writeAtomic(Paths::preferences(), std::string("x"));
    d.setInteger("b", 2);
    // The write of b cannot land while the path is a file, so synchronize reports false; once the
    // path is free the next synchronize writes a and b.
    EXPECT_FALSE(d.synchronize());
    Files::remove(Paths::preferences());
    EXPECT_TRUE(d.synchronize());
    relaunch();
    EXPECT_EQ(defaults().integerForKey("a"), 1);
    EXPECT_EQ(defaults().integerForKey("b"), 2);
}

} // namespace
