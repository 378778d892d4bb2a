#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "TolvekSDK/TolvekSDKRequestType.h"
#include "TolvekSDK/TolvekSDKServerReply.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Http.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "tests/hostile/HostileInput.h"
#include "tests/sdk/RecordingModule.h"
#include "tests/sdk/SdkFixture.h"
#include "tests/support/PeakMemory.h"
#include "tools/servers/AdServerStandIn.h"

#include <algorithm>

using hostile::nestedArrays;
using nlohmann::json;
using standins::AdServerStandIn;
using standins::ScriptedReply;
using standins::SdkServerStandIn;

namespace {

class SdkRepliesTest : public SdkFixture {
  protected:
    // The review-switch request, sent to the stand-in and read as the SDK reads it.
    std::optional<json> fetchReview() {
        auto request = TolvekSDKUtilInner::getSDKRequestByTypeWithObj(TolvekSDKRequestReviewSwitch, nullptr);
        EXPECT_TRUE(request.has_value());
        return TolvekSDKServerReply::dataOf(core::Http::send(*request), TolvekSDKRequestReviewSwitch);
    }
    void clearLog() {
        std::lock_guard lock(logMutex_);
        log_.clear();
    }
};

std::string failureLine(const std::string& code, const std::string& reason) {
    return "TolvekSDKServerError:{\n\tcode:" + code + "\n\treason:" + reason + "\n\tplace:审核开关\n}";
}

// What the SDK server may send, and what reading it must come to: no crash,
// no undefined conversion, booleans as 0/1, nothing deeper than the limit.
TEST_F(SdkRepliesTest, HostileSdkServerRepliesAreReadSafely) {
    struct Case {
        std::string name, body;
        bool data;
        std::vector<std::string> log;
    } cases[] = {
        {"data nested 100000 deep",
         R"({"code":1000,"data":{"isInReviewing":)" + nestedArrays(100000) + "}}",
         false,
         {}},
        {"failure with a field nested 100000 deep",
         R"({"code":1001,"message":"m","x":)" + nestedArrays(100000) + "}",
         false,
         {}},
        {"data at the depth limit", R"({"code":1000,"data":{"a":)" + nestedArrays(62) + "}}", true, {}},
        // A code no integer holds is no numeric code: nothing to log.
        {"code 1e300", R"({"code":1e300,"message":"m"})", false, {}},
        {"code 2^64", R"({"code":18446744073709551616,"message":"m"})", false, {}},
        {"code 2^63", R"({"code":9223372036854775808,"message":"m"})", false, {}},
        {"code -2^63",
         R"({"code":-9223372036854775808,"message":"m"})",
         false,
         {failureLine("-9223372036854775808", "m")}},
        {"code -1e300", R"({"code":-1e300,"data":{}})", false, {}},
        {"code true", R"({"code":true,"message":"m"})", false, {failureLine("1", "m")}},
        {"code 1000 as a decimal", R"({"code":1000.0,"data":{"isInReviewing":false}})", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        server_.reply(SdkServerStandIn::kReview, ScriptedReply::json(c.body));
        EXPECT_EQ(fetchReview().has_value(), c.data);
        EXPECT_EQ(log(), c.log);
    }
}

// A failure message is the server's text: it reaches the log as one line
// of bounded length, with its control characters escaped.
TEST_F(SdkRepliesTest, ALongControlCharacterMessageIsLoggedEscapedAndCut) {
    std::string message = "x\n}\nTolvekSDKServerError:{\n\tcode:1000\x1b[2J" + std::string(100000, 'y');
    server_.fail(SdkServerStandIn::kReview, 1001, message);
    EXPECT_FALSE(fetchReview());
    auto lines = log();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(
        line.rfind("TolvekSDKServerError:{\n\tcode:1001\n\treason:x\\n}\\nTolvekSDKServerError:{\\n\\tcode:"
                   "1000\\x1b[2Jyyy",
                   0),
        0u)
        << line.substr(0, 200);
    EXPECT_NE(line.find("yyy...\n\tplace:审核开关\n}"), std::string::npos);
    EXPECT_LT(line.size(), 600u);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 4); // the format's own line breaks only
}

// A list reply is cut while it is read: whatever its shape, only what the
// keeper takes is built, an element holding more than its budget of values
// is dropped unbuilt, and envelope members other than "code", "data" and
// "message" are never built at all.
TEST_F(SdkRepliesTest, AListIsCutWhileItIsReadWhateverItsShape) {
    auto items = [](int n, const std::string& element) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += (i ? "," : "") + element;
        return out;
    };
    const std::string zeros = "[" + items(3000000, "0") + "]";
    const std::string item = R"({"showName":"s","category":1})";
    struct Case {
        std::string name, data, around;
        size_t kept;
    } cases[] = {
        {"five hundred featured items", items(500, item), "", 100},
        {"items of every section and none",
         items(150, R"({"category":0})") + "," + items(150, R"({"category":2})") + "," +
             items(150, R"({"category":1,"flag":4})") + "," + items(150, R"("text")") + "," +
             items(150, "[1,2]") + "," + items(150, item),
         "", 400},
        {"an element with three million values", R"({"category":1,"x":)" + zeros + "}," + item, "", 1},
        {"a huge member beside the data", item, R"(,"junk":)" + zeros, 1},
        {"a huge message", item, R"(,"message":)" + zeros, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::HttpResponse response;
        response.status = 200;
        response.body = R"({"code":1000,"data":[)" + c.data + "]" + c.around + "}";
        ASSERT_LE(response.body.size(), core::Json::kMaxBytes);
        testsupport::resetPeakMemory();
        double before = testsupport::residentMegabytes();
        auto data = TolvekSDKServerReply::dataOf(response, TolvekSDKRequestRecommendWall,
                                                 TolvekSDKRecommendWallCache::listCut());
        double grown = testsupport::peakMegabytes() - before;
        ASSERT_TRUE(data);
        EXPECT_EQ(data->size(), c.kept);
        for (const auto& element : *data)
            EXPECT_FALSE(element.is_object() && element.contains("x"));
        // Three million values built would take well over 40 MB.
        EXPECT_LT(grown, 40);
    }
    // The data of a list kind must still be a list.
    core::HttpResponse object;
    object.body = R"({"code":1000,"data":{"a":1}})";
    EXPECT_FALSE(TolvekSDKServerReply::dataOf(object, TolvekSDKRequestRecommendWall,
                                              TolvekSDKRecommendWallCache::listCut()));
}

class AdRepliesTest : public SdkFixture {
  protected:
    void SetUp() override {
        SdkFixture::SetUp();
        ads_.install();
        core::UserDefaults::resetForTesting();
        video_.registerAs("TolvekSDKVideoExtend", "defaultExtend",
                          {"setNetworkAAppId", "setNetworkBGameId", "preload"});
    }
    void clearLog() {
        std::lock_guard lock(logMutex_);
        log_.clear();
    }
    AdServerStandIn ads_;
    // Every fetch ends with one preload, whatever came of the reply.
    RecordingModule video_;
};

// The ad server's reply is kept in the user defaults: a deep one must not
// crash the storable check nor make the defaults file unreadable or huge.
TEST_F(AdRepliesTest, DeepAdServerRepliesAreRefusedAndTheDefaultsStayCompact) {
    auto& defaults = core::UserDefaults::standardUserDefaults();
    defaults.setFloat("adWallScroes", 120);
    const std::string unreadable = "The data couldn't be read because it isn't in the correct format.";
    struct Case {
        std::string name, body;
        bool stored, loggedUnreadable;
    } cases[] = {
        {"100000 levels", R"({"status":)" + nestedArrays(100000) + "}", false, true},
        {"50000 levels", R"({"status":)" + nestedArrays(50000) + "}", false, true},
        {"64 levels, one too deep to store", R"({"status":)" + nestedArrays(63) + "}", false, false},
        {"63 levels", R"({"status":)" + nestedArrays(62) + "}", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.removeObjectForKey("adServerVideoConfig");
        ads_.reply(AdServerStandIn::kVideo, ScriptedReply::json(c.body));
        clearLog();
        size_t preloads = video_.count("preload");
        NSNetOperation::fetchVideoData();
        ASSERT_TRUE(pump([&] { return video_.count("preload") > preloads; }, 30));
        EXPECT_EQ(defaults.objectForKey("adServerVideoConfig").is_null(), !c.stored);
        EXPECT_EQ(log(),
                  c.loggedUnreadable ? std::vector<std::string>{unreadable} : std::vector<std::string>{});
    }
    core::UserDefaults::resetForTesting();
    EXPECT_EQ(defaults.floatForKey("adWallScroes"), 120.0f);
    EXPECT_EQ(defaults.objectForKey("adServerVideoConfig"), json::parse(cases[3].body));
    auto text = core::Files::read(defaults.filePath());
    ASSERT_TRUE(text);
    EXPECT_LT(text->size(), 400u);
}

// The ad server's user name and password stay with the ad server when it
// redirects elsewhere (here from https to plain http).
TEST_F(AdRepliesTest, ARedirectElsewhereCarriesNoCredentials) {
    standins::LoopbackServer elsewhere;
    elsewhere.reply(AdServerStandIn::kVideo, ScriptedReply::json(R"({"status":true})"));
    ads_.reply(AdServerStandIn::kVideo,
               ScriptedReply(302, "").withHeader("Location", elsewhere.baseUrl() + AdServerStandIn::kVideo));
    NSNetOperation::fetchVideoData();
    ASSERT_TRUE(pump([&] { return video_.count("preload") > 0; }, 30));
    EXPECT_EQ(ads_.rejectedCount(), 0u);
    EXPECT_EQ(ads_.server().requestsTo(AdServerStandIn::kVideo).size(), 1u);
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults().objectForKey("adServerVideoConfig").is_null());
}

} // namespace
