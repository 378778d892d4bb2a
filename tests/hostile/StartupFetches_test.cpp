#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "tests/sdk/SdkFixture.h"

#include <chrono>

using nlohmann::json;
using testsupport::ScriptedReply;
using testsupport::SdkServerStandIn;

namespace {

class StartupFetchesTest : public SdkFixture {};

// A server that answers "false" for the review switch and then stalls: the
// false turns review off (the phone reads it as 0), and the stall holds the
// end of the start-up no longer than the sequence's deadline; the fetches
// after it count as failed without a request.
TEST_F(StartupFetchesTest, ReviewFalseTurnsReviewOffAndAStallEndsAtTheDeadline) {
    // Long enough for the first replies on a loaded machine under a sanitizer.
    constexpr double deadline = 4.0;
    TolvekSDKServerCenter::setStartupDeadline(deadline);
    server_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", false}});
    server_.reply(
        SdkServerStandIn::kParameters,
        ScriptedReply::json(SdkServerStandIn::envelope(json::array({{{"name", "a"}, {"value", 1}}})))
            .withDelay(deadline + 10));
    auto allFetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
    auto started = std::chrono::steady_clock::now();
    auto center = TolvekSDKServerCenter::defaultCenter();
    ASSERT_TRUE(pump([&] { return !allFetched->empty(); }, 20));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(took, deadline - 0.1);
    // Well before the stalled reply, with room for a loaded machine.
    EXPECT_LT(took, deadline + 6.0);
    settle();
    EXPECT_FALSE(center->fetchReviewStatus());
    EXPECT_TRUE(center->getOnlineParameterByKey("a").is_null());
    auto paths = server_.paths();
    std::erase(paths, SdkServerStandIn::kInstall);
    EXPECT_EQ(paths, (std::vector<std::string>{SdkServerStandIn::kReview, SdkServerStandIn::kParameters}));
}

} // namespace
