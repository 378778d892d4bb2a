/*
 * Checks that Plist::parse turns XML and binary property lists into the same JSON, with dates and
 * raw data as tagged objects made by makeDate and makeData. It also covers rejected input, the
 * nesting cap, and toXml output that parses back to its input.
 */
#include "platform/core/Plist.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace core;
using json = nlohmann::json;

namespace {

const char* kConfigXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>sdk_info</key>
	<dict>
		<key>app_Key</key><string>K &amp; 密钥</string>
		<key>debug</key><false/>
	</dict>
	<key>VideoAds</key>
	<dict>
		<key>UnityAds</key><dict><key>GameID</key><string>G</string></dict>
	</dict>
	<key>numbers</key>
	<array><integer>7</integer><integer>-5</integer><real>2.5</real><true/></array>
	<key>when</key><date>2001-01-01T00:01:00Z</date>
	<key>blob</key><data>AAEC/w==</data>
</dict>
</plist>
)";

// The JSON expected from kConfigXml: integer, real and boolean elements keep their kinds inside
// one array, and the date and data elements become tagged values rather than strings.
json expectedConfig() {
    return {
        {"sdk_info", {{"app_Key", "K & 密钥"}, {"debug", false}}},
        {"VideoAds", {{"UnityAds", {{"GameID", "G"}}}}},
        {"numbers", {7, -5, 2.5, true}},
        {"when", Plist::makeDate(978307260.0)},
        {"blob", Plist::makeData(std::string("\x00\x01\x02\xff", 4))},
    };
}

// Builds the binary form with libplist itself, so the binary input does not come from the code
// under test.
std::string toBinary(const std::string& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    std::string out(bin, length);
    std::free(bin);
    plist_free(root);
    return out;
}

TEST(PlistTest, ReadsXmlAndBinaryIntoTheSameJson) {
    auto fromXml = Plist::parse(kConfigXml);
    ASSERT_TRUE(fromXml.has_value());
    EXPECT_EQ(*fromXml, expectedConfig());
    auto binary = toBinary(kConfigXml);
    // The header check proves the conversion produced binary and not XML again.
    ASSERT_EQ(binary.substr(0, 8), "bplist00");
    auto fromBinary = Plist::parse(binary);
    ASSERT_TRUE(fromBinary.has_value());
    EXPECT_EQ(*fromBinary, expectedConfig());
    EXPECT_EQ(Plist::dataOf((*fromBinary)["blob"]), std::string("\x00\x01\x02\xff", 4));
}

TEST(PlistTest, RejectsWhatIsNotAPropertyList) {
    for (const std::string& bad : {std::string(), std::string("{\"a\":1}"), std::string("bplist00garbage"),
                                   std::string("<plist><dict><key>a</key>")})
        EXPECT_FALSE(Plist::parse(bad).has_value()) << bad;
    EXPECT_FALSE(Plist::readFile("/nonexistent/TolvekSDKConfig.plist").has_value());
}

// Nesting past what the reader walks is cut (read as null there), so no
// later walk of the value goes deeper.
TEST(PlistTest, DeepNestingIsCut) {
    for (int levels : {300, 5000}) {
        SCOPED_TRACE(levels);
        std::string xml = "<plist version=\"1.0\">";
        for (int i = 0; i < levels; ++i)
            xml += "<array>";
        xml += "<true/>";
        for (int i = 0; i < levels; ++i)
            xml += "</array>";
        xml += "</plist>";
        auto value = Plist::parse(xml);
        if (!value) continue; // refused whole: as good
        int depth = 0;
        // Follows first elements down while they are non-empty arrays; a level cut to null ends
        // the walk, so depth counts only the levels kept.
        for (const json* v = &*value; v->is_array() && !v->empty(); v = &v->at(0))
            ++depth;
        EXPECT_LE(depth, 257);
    }
}

TEST(PlistTest, WritesXmlThatReadsBack) {
    json value = expectedConfig();
    value["text"] = "<a> & b";
    auto xml = Plist::toXml(value);
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(Plist::parse(*xml), value);
    // A null has no property list form, so toXml gives no value.
    EXPECT_FALSE(Plist::toXml({{"a", nullptr}}).has_value());
}

TEST(PlistTest, TaggedValuesAreOnlyExactTags) {
    EXPECT_EQ(Plist::dateOf(Plist::makeDate(5)), 5.0);
    // A tag is accepted only as an object with that one key and a value of the right type: a
    // string date, an extra key, a bare number and data text that is not base64 all give nullopt.
    EXPECT_FALSE(Plist::dateOf({{"$date", "x"}}).has_value());
    EXPECT_FALSE(Plist::dateOf({{"$date", 1}, {"other", 2}}).has_value());
    EXPECT_FALSE(Plist::dateOf(5).has_value());
    EXPECT_FALSE(Plist::dataOf({{"$data", "not base64!"}}).has_value());
}

} // namespace
