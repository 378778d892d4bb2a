#include "platform/core/UrlOpener.h"
#include "tests/points/PointsFixture.h"

namespace {

class PendingRewardTest : public PointsTest {
  protected:
    void rate() { PendingReward::set("goodAssessTime", 100, ""); }
    void leaveFor(double seconds) {
        CommentSlove::sloveExitProgramTime();
        advance(seconds);
    }
};

TEST_F(PendingRewardTest, RatingIsRewardedOnlyAfter21SecondsAwayAndOnlyOnce) {
    rate();
    leaveFor(20);
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(PendingReward::isSet());
    EXPECT_EQ(pendingRewardPoints, 100); // the points are kept, the key is not
    EXPECT_EQ(defaults().dateForKey("inSoftware"), now());

    rate();
    leaveFor(21);
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 100);
    expectGainAlert(100);
    EXPECT_FALSE(PendingReward::isSet());

    rate();
    leaveFor(3600);
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 100);
    EXPECT_EQ(alertCount(), 0u);
}

TEST_F(PendingRewardTest, RatingWithoutARecordedLeaveIsRewarded) {
    rate();
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 100);
}

// An offer's reward waits for its app: a return before the install is done
// keeps it; the first return that finds the app gives it, once.
TEST_F(PendingRewardTest, OfferIsRewardedWhenItsSchemeOpensOnAReturn) {
    auto& opener = core::UrlOpener::shared();
    PendingReward::set("Mojo", 50, "mojoapp");
    leaveFor(600);
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_EQ(pendingRewardKey, "Mojo");
    EXPECT_EQ(pendingRewardScheme, "mojoapp");
    EXPECT_EQ(defaults().dateForKey("inSoftware"), now());

    // Installed by the next return: the time away does not matter.
    opener.addInstalledScheme("mojoapp");
    leaveFor(1);
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 50);
    expectGainAlert(50);
    EXPECT_FALSE(PendingReward::isSet());
    EXPECT_TRUE(pendingRewardScheme.empty());

    PendingReward::set("Mojo", 50, "mojoapp");
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 50);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(PendingReward::isSet());
}

TEST_F(PendingRewardTest, OfferNamedLikeTheBalanceIsRefused) {
    core::UrlOpener::shared().addInstalledScheme("evil");
    defaults().setFloat("adWallScroes", 7);
    PendingReward::set("adWallScroes", 1000, "evil");
    becomeActive();
    EXPECT_FLOAT_EQ(balance(), 7);
    EXPECT_FALSE(defaults().dateForKey("adWallScroes"));
    EXPECT_FALSE(PendingReward::isSet());
}

} // namespace
