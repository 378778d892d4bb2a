#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "tests/sdk/SdkFixture.h"

#include <chrono>

using nlohmann::json;
using standins::ScriptedReply;
using standins::SdkServerStandIn;

namespace {

class StartupFetchesTest : public SdkFixture {};

// The phone's JSON reader gives a boolean as a number: "false" turns review off.
TEST_F(StartupFetchesTest, ReviewFalseTurnsReviewOff) {
    server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", false}});
    auto allFetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto center = TolvekSDKServerCenter::defaultCenter();
    ASSERT_TRUE(pump([&] { return !allFetched->empty(); }, 20));
    settle();
    EXPECT_FALSE(center->fetchReviewStatus());
}

// A server that stalls on the first fetch holds the end of the start-up no
// longer than the sequence's deadline; the fetches after it count as failed
// without a request. No reply has to beat the deadline, so a loaded machine
// cannot tip it.
TEST_F(StartupFetchesTest, AStallEndsAtTheDeadline) {
    constexpr double deadline = 4.0;
    TolvekSDKServerCenter::setStartupDeadline(deadline);
    server_.reply(
        SdkServerStandIn::kReview,
        ScriptedReply::json(SdkServerStandIn::envelope({{"isInReviewing", 0}})).withDelay(deadline + 60));
    auto allFetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto started = std::chrono::steady_clock::now();
    auto center = TolvekSDKServerCenter::defaultCenter();
    ASSERT_TRUE(pump([&] { return !allFetched->empty(); }, 20));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(took, deadline - 0.1);
    // Below the stalled request's own time-out, which a sequence without a deadline would wait out.
    EXPECT_LT(took, TolvekSDKUtilInner::kRequestTimeout);
    settle();
    EXPECT_TRUE(center->fetchReviewStatus());
    auto paths = server_.paths();
    std::erase(paths, SdkServerStandIn::kInstall);
    EXPECT_EQ(paths, (std::vector<std::string>{SdkServerStandIn::kReview}));
}

// A review switch no integer can hold is garbled, not zero: the custom ad
// stays hidden.
TEST_F(StartupFetchesTest, AReviewNumberOutOfRangeKeepsTheReviewOn) {
    struct Case {
        const char* name;
        json value;
        bool review;
    } cases[] = {
        {"1e300", 1e300, true},
        {"-1e300", -1e300, true},
        {"past the 64-bit range", 18446744073709551615u, true},
        {"0", 0, false},
        {"0.5", 0.5, false},
        {"-0.0", -0.0, false},
        {"2", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TolvekSDKServerCenter::resetForTesting();
        server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", c.value}});
        auto switched = recordNotifications(TolvekSDKReviewSwitchNotification);
        auto allFetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
        auto center = TolvekSDKServerCenter::defaultCenter();
        ASSERT_TRUE(pump([&] { return !allFetched->empty(); }, 20));
        settle();
        EXPECT_EQ(switched->size(), 1u);
        EXPECT_EQ(center->fetchReviewStatus(), c.review);
    }
}

// An online parameter is stored only under a text name, with a value: a
// number, a null or a structure as its name is skipped, and the start-up
// goes on. An empty list changes nothing; a list of nothing usable stores
// an empty dictionary.
TEST_F(StartupFetchesTest, ParametersWithoutATextNameAreSkipped) {
    struct Case {
        const char* name;
        json data, stored;
    } cases[] = {
        {"names of every kind",
         json::parse(R"([
            {"name": 5, "value": "number"}, {"name": null, "value": "null"},
            {"name": {"a": 1}, "value": "object"}, {"name": ["a"], "value": "array"},
            {"name": "a", "value": 1}, {"name": "5", "value": "text"}, {"name": "novalue"}])"),
         {{"a", 1}, {"5", "text"}}},
        {"an empty list", json::array(), nullptr},
        {"nothing usable", json::array({"x", 5, json::array()}), json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TolvekSDKServerCenter::resetForTesting();
        server_.succeed(SdkServerStandIn::kParameters, c.data);
        auto allFetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
        auto center = TolvekSDKServerCenter::defaultCenter();
        ASSERT_TRUE(pump([&] { return !allFetched->empty(); }, 20));
        EXPECT_EQ(center->onlineParameters(), c.stored);
    }
}

} // namespace
