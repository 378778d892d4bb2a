/*
 * Checks the SDK's config lookups against a config file the fixture writes into the bundle, along
 * with its small helpers: localized strings, MD5 digests, a one-button alert, bundle information
 * and two ways of reading numbers. Lookups read the file again at each call, so a writeConfig
 * takes effect at once. integerOf is lenient and turns anything unusable into 0, while
 * wholeNumberOf is strict and reports such values as empty.
 */
#include "TolvekSDK/TolvekSDKUtil.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "tests/sdk/SdkFixture.h"

using nlohmann::json;
using Inner = TolvekSDKUtilInner;

class ConfigTest : public SdkFixture {};

TEST_F(ConfigTest, KeyPathsTable) {
    // One file covers each way a path can end: on a value, on a whole group, on a missing key, on
    // a missing middle step, or on a step that lands on text or on a leaf.
    writeConfig({{"sdk_info", {{"app_Key", "K"}}},
                 {"channel", "C"},
                 {"appid", "ROOT"},
                 {"VideoAds", {{"UnityAds", {{"GameID", "G"}}}}},
                 {"text", "plain"}});
    struct Case {
        std::vector<std::string> path;
        json expected;
    } cases[] = {
        {{"sdk_info", "app_Key"}, "K"},
        {{"sdk_info", "usr"}, nullptr},
        {{"sdk_info"}, {{"app_Key", "K"}}},
        // A missing step gives nothing; its next key is not looked up at the root.
        {{"AppInfo", "channel"}, nullptr},
        {{"VideoAds", "Vungle", "appid"}, nullptr},
        {{"VideoAds", "UnityAds", "GameID"}, "G"},
        {{"text", "app_Key"}, nullptr},
        {{"sdk_info", "app_Key", "deeper"}, nullptr},
    };
    // Each path is followed from the root one key at a time, and any step that does not reach a
    // group ends the lookup with null.
    for (const auto& c : cases)
        EXPECT_EQ(Inner::getValueFromConfig(c.path), c.expected) << c.path.back();
}

TEST_F(ConfigTest, NonDictionaryStepIsLoggedAndGivesNothing) {
    writeConfig({{"sdk_info", "text instead of a group"}});
    // Text where a group is needed is logged exactly once by this lookup, and configString then
    // also gives nothing.
    EXPECT_TRUE(Inner::getValueFromConfig({"sdk_info", "app_Key"}).is_null());
    EXPECT_EQ(logCount("类型不符合读取"), 1u);
    EXPECT_FALSE(Inner::configString({"sdk_info", "app_Key"}));
}

TEST_F(ConfigTest, FileIsReadAtEveryCallAndMissingFileGivesNothing) {
    // No writeConfig has run yet, so the KEY1 already in the file comes from the fixture's setup.
    EXPECT_EQ(Inner::configString({"sdk_info", "app_Key"}), "KEY1");
    writeConfig({{"sdk_info", {{"app_Key", "KEY2"}}}});
    EXPECT_EQ(Inner::configString({"sdk_info", "app_Key"}), "KEY2");
    std::filesystem::remove(bundle_ / "TolvekSDKConfig.plist");
    // A missing file gives null without a log line, unlike the wrong-type step above.
    EXPECT_TRUE(Inner::getValueFromConfig({"sdk_info"}).is_null());
    EXPECT_TRUE(log().empty());
}

TEST_F(ConfigTest, NumberWhereTextExpectedCountsAsMissing) {
    writeConfig({{"sdk_info", {{"app_Key", 12345}}}});
    // The raw lookup returns the number as stored, but configString accepts only text, so the
    // value reads as absent rather than as the text 12345.
    EXPECT_EQ(Inner::getValueFromConfig({"sdk_info", "app_Key"}), 12345);
    EXPECT_FALSE(Inner::configString({"sdk_info", "app_Key"}));
}

TEST_F(ConfigTest, LocalizedStringsAndDigest) {
    EXPECT_EQ(Inner::getSDKLocalizeString("SDK_WARN"), "警告");
    // A key with no translation comes back unchanged as its own text.
    EXPECT_EQ(Inner::getSDKLocalizeString("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(Inner::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Inner::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The input is seven bytes with a NUL in the middle, yet the expected digest is the one for
    // "abc", so hashing stops at the NUL.
    EXPECT_EQ(Inner::md5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(ConfigTest, AlertHasOneLocalizedButton) {
    Inner::showAlertWithTitleAndMessage("T", "M");
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "T");
    EXPECT_EQ(alerts[0]->message(), "M");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "知道了");
}

TEST_F(ConfigTest, BundleInformation) {
    EXPECT_EQ(TolvekSDKUtil::getBundleIdentifer(), "com.corvantis.velnorit");
    EXPECT_EQ(TolvekSDKUtil::getAppShortVersion(), "1.0");
}

// Server numbers as whole numbers: out-of-range values must not reach a cast.
TEST_F(ConfigTest, IntegerReadingOfServerValues) {
    using nlohmann::json;
    // Doubles are cut toward zero, strings give their leading digits ("7x" gives 7), and booleans
    // give 1 or 0. Anything outside long long's range, such as ±1e300 or 2^64−1, and anything with
    // no number at all gives 0.
    const std::pair<json, long long> cases[] = {
        {json(2), 2},       {json(2.7), 2},     {json(-1), -1},    {json("42"), 42},
        {json("7x"), 7},    {json(1e300), 0},   {json(-1e300), 0}, {json(18446744073709551615ull), 0},
        {json(nullptr), 0}, {json::array(), 0}, {json(true), 1},   {json(false), 0},
        {json("abc"), 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(TolvekSDKUtilInner::integerOf(value), expected) << value.dump();
}

// A record's whole number: anything that is not one, or that no 64-bit
// integer holds, reads as malformed (and its record is skipped), never as 0.
TEST_F(ConfigTest, WholeNumbersOfARecord) {
    using nlohmann::json;
    const std::optional<long long> malformed;
    // Fractions are cut toward zero (−1.5 gives −1). Text must be an optional sign followed only
    // by digits, so " 7", "7x", "+-7" and "1.5" are malformed. The range is exactly long long's:
    // 2^63−1 and −2^63 pass, while 2^63, 2^64 and −2^63−1 fail, whether given as numbers or as
    // text.
    const std::pair<json, std::optional<long long>> cases[] = {
        {json(2), 2},
        {json(-7), -7},
        {json(1.5), 1},
        {json(-1.5), -1},
        {json(true), 1},
        {json(false), 0},
        {json("42"), 42},
        {json("-42"), -42},
        {json("+42"), 42},
        {json(9223372036854775807ll), 9223372036854775807ll},
        {json(-9223372036854775807ll - 1), -9223372036854775807ll - 1},
        {json(1e300), malformed},
        {json(-1e300), malformed},
        {json::parse("18446744073709551616"), malformed}, // 2^64
        {json(18446744073709551615ull), malformed},
        {json(9223372036854775808ull), malformed}, // 2^63
        {json::parse("-9223372036854775809"), malformed},
        {json("9223372036854775808"), malformed},
        {json("x"), malformed},
        {json(""), malformed},
        {json("7x"), malformed},
        {json(" 7"), malformed},
        {json("+"), malformed},
        {json("+-7"), malformed},
        {json("1.5"), malformed},
        {json(nullptr), malformed},
        {json::array({1}), malformed},
        {json{{"n", 1}}, malformed},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(TolvekSDKUtilInner::wholeNumberOf(value), expected) << value.dump();

    json record = {{"n", 3}, {"bad", "x"}};
    // A missing field falls back to the default 9. A field that is present but malformed is empty
    // rather than the default, and so is any field of a record that is not an object.
    EXPECT_EQ(TolvekSDKUtilInner::wholeNumberField(record, "n", 9), 3);
    EXPECT_EQ(TolvekSDKUtilInner::wholeNumberField(record, "missing", 9), 9);
    EXPECT_EQ(TolvekSDKUtilInner::wholeNumberField(record, "bad", 9), malformed);
    EXPECT_EQ(TolvekSDKUtilInner::wholeNumberField(json::array(), "n", 9), malformed);
}
