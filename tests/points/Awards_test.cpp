/*
 * Tests the award rules of CommentSlove and PendingReward on the points fixture, whose fake clock
 * moves only by advance. An award adds to the balance kept under "adWallScroes" in the defaults,
 * stamps its key with the current date, shows a gain alert and bumps the refresh count. An award
 * that is not due leaves the balance, date and count as they were. The checks cover when a daily
 * or once-ever award is due, which keys may hold an award date, the balance cap, how many defaults
 * writes an award costs and how points from outside are parsed.
 */
#include "platform/core/FileFaults.h"
#include "tests/points/PointsFixture.h"

#include <functional>

namespace {

class AwardsTest : public PointsTest {};

// Exactly 86400 seconds after the stamp the award is still refused, with no alert, and the date
// stays at the first award; only at 86401 does it pay again and move the date to now, so the gap
// must exceed a day.
TEST_F(AwardsTest, DailyAwardComesBackAfter86401Seconds) {
    double first = now();
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
    EXPECT_FLOAT_EQ(balance(), 10);
    expectGainAlert(10);
    EXPECT_EQ(defaults().dateForKey("shareTime-WX"), first);
    EXPECT_EQ(refreshes, 1);

    advance(86400);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
    EXPECT_FLOAT_EQ(balance(), 10);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_EQ(defaults().dateForKey("shareTime-WX"), first);

    advance(1);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
    EXPECT_FLOAT_EQ(balance(), 20);
    expectGainAlert(10);
    EXPECT_EQ(defaults().dateForKey("shareTime-WX"), now());
    EXPECT_EQ(refreshes, 2);
}

// A repeat within the day that carries a message shows that message in a one-button alert instead
// of awarding, so the balance stays at 10.
TEST_F(AwardsTest, RepeatedDailyAwardWithAMessageShowsItAndGivesNothing) {
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-QQ", 10, "");
    expectGainAlert(10);
    advance(3600);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-QQ", 10, "明天再来");
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "明天再来");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_FLOAT_EQ(balance(), 10);
}

TEST_F(AwardsTest, DailyAwardAcrossTheEndOfThe32BitSeconds) {
    // 2^31 s after 1970 falls between the two awards; a 32-bit difference
    // would come out negative and refuse the second one.
    clock->setWallTime(2147483647.0 - 1000);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
    advance(86401);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
    EXPECT_FLOAT_EQ(balance(), 20);
}

// An assess award pays once per key ever: 130.5 + 20 = 150.5 the first time, and 400 days later
// the stamped key still blocks it, with no alert and no second refresh.
TEST_F(AwardsTest, OnceEverAwardIsGivenOnlyTheFirstTime) {
    defaults().setFloat("adWallScroes", 130.5f);
    CommentSlove::sloveScroesWithAssessAndMarks("badAssessTime", 20);
    EXPECT_FLOAT_EQ(balance(), 150.5f);
    expectGainAlert(20);

    advance(400 * 86400.0);
    CommentSlove::sloveScroesWithAssessAndMarks("badAssessTime", 20);
    EXPECT_FLOAT_EQ(balance(), 150.5f);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(AwardsTest, AwardUnderTheAppsOrTheSdksOwnKeysOrNoKeyIsRefused) {
    // Each key the app or its libraries keep in the defaults, and the empty key, is refused by
    // isAwardKeyAllowed and by both award calls, so none of them is read as an award date or
    // overwritten with one.
    const char* reserved[] = {"adWallScroes",
                              "useArray",
                              "AppVersion",
                              "com.corvantis.velnorit.VideoUnlock",
                              "inSoftware",
                              "outSoftware",
                              "showGoodAssesst",
                              "firstLaunchTime",
                              "adServerVideoConfig",
                              "adServerNormalAdConfig",
                              "com.corvantis.tolveksdk.active",
                              "tolveksdkvideoPlat",
                              ""};
    // Real values are planted under some reserved keys so the checks after the loop prove they
    // survive the refused awards unchanged.
    defaults().setFloat("adWallScroes", 42);
    defaults().setObject("useArray", nlohmann::json::array({{{"name", "a"}}}));
    defaults().setInteger("com.corvantis.velnorit.VideoUnlock", 3);
    defaults().setObject("adServerVideoConfig", {{"status", true}});
    auto before = defaults().objectForKey("useArray");
    for (const char* key : reserved) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(CommentSlove::isAwardKeyAllowed(key));
        CommentSlove::sloveScroesWithAssessAndMarks(key, 50);
        CommentSlove::sloveScroesWithCheckAndMarksAndTitle(key, 50, "");
        EXPECT_EQ(alertCount(), 0u);
    }
    EXPECT_FLOAT_EQ(balance(), 42);
    EXPECT_EQ(defaults().objectForKey("useArray"), before);
    EXPECT_EQ(defaults().integerForKey("com.corvantis.velnorit.VideoUnlock"), 3);
    EXPECT_EQ(defaults().objectForKey("adServerVideoConfig"), (nlohmann::json{{"status", true}}));
    // Keys that held nothing must still hold no date: the refusal comes before any write.
    EXPECT_FALSE(defaults().dateForKey("AppVersion"));
    EXPECT_FALSE(defaults().dateForKey("com.corvantis.tolveksdk.active"));
    EXPECT_TRUE(defaults().objectForKey("").is_null());
    EXPECT_EQ(refreshes, 0);
    // Near misses are ordinary award keys.
    EXPECT_TRUE(CommentSlove::isAwardKeyAllowed("adWallScroes2"));
    EXPECT_TRUE(CommentSlove::isAwardKeyAllowed("useArray "));
}

// A key that holds anything but a date belongs to something else: an award
// must neither count it as "never given" nor overwrite it.
TEST_F(AwardsTest, AwardWhoseKeyHoldsSomethingOtherThanADateIsRefused) {
    // One value of each non-date JSON kind: string, number, boolean, array and object.
    const nlohmann::json held[] = {"kept text", 7, true, nlohmann::json::array({1}), {{"k", "v"}}};
    for (const auto& value : held) {
        SCOPED_TRACE(value.dump());
        ASSERT_TRUE(defaults().setObject("someOfferName", value));
        CommentSlove::sloveScroesWithAssessAndMarks("someOfferName", 50);
        CommentSlove::sloveScroesWithCheckAndMarksAndTitle("someOfferName", 50, "");
        EXPECT_EQ(defaults().objectForKey("someOfferName"), value);
    }
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FLOAT_EQ(balance(), 0);
}

// Points of zero or below are refused before the key is stamped, so the later award of 5 under
// "offer" still counts as its first.
TEST_F(AwardsTest, AwardOfNoOrNegativePointsIsRefusedAndLeavesTheKeyFree) {
    CommentSlove::sloveScroesWithAssessAndMarks("offer", 0);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-x", -10, "");
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(defaults().dateForKey("offer"));
    EXPECT_FALSE(defaults().dateForKey("shareTime-x"));
    CommentSlove::sloveScroesWithAssessAndMarks("offer", 5);
    EXPECT_FLOAT_EQ(balance(), 5);
}

// An award reaches the disk in one write of the defaults: a kill between the
// points and the award's date would keep the points and pay the award again.
TEST_F(AwardsTest, AnAwardIsOneWriteOfTheBalanceWithItsDate) {
    // The counter's step for one setFloat of the balance is taken as the cost of one defaults
    // write; each award below must cost exactly its number of such writes.
    uint64_t start = core::FileFaults::operations();
    defaults().setFloat("adWallScroes", 120);
    const uint64_t oneWrite = core::FileFaults::operations() - start;
    struct Case {
        const char* key;
        int points;
        std::function<void(const char* key, int points)> award;
        uint64_t writes;
    };
    const Case cases[] = {
        {"shareTime-WX", 10,
         [](const char* key, int points) {
             CommentSlove::sloveScroesWithCheckAndMarksAndTitle(key, points, "");
         },
         1},
        {"badAssessTime", 20,
         [](const char* key, int points) { CommentSlove::sloveScroesWithAssessAndMarks(key, points); }, 1},
        // The return from an offer also notes when it was tested: a write of its own.
        {"星际快跑", 50,
         [](const char* key, int points) {
             // The pending reward must be set before the reach-time award reads it; the extra
             // write counted for this case is the noted test time.
             PendingReward::set(key, points, "");
             CommentSlove::sloveScroesWithIsReachTimeAndMark(key, points);
         },
         2},
    };
    // Running total: 120 + 10 + 20 + 50 = 200 after the three cases.
    float expected = 120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        start = core::FileFaults::operations();
        c.award(c.key, c.points);
        EXPECT_EQ(core::FileFaults::operations() - start, c.writes * oneWrite);
        expected += float(c.points);
        EXPECT_FLOAT_EQ(balance(), expected);
        EXPECT_EQ(defaults().dateForKey(c.key), now());
        expectGainAlert(c.points);
    }
}

// The balance is a float: it stops at 2^24, below which it holds every whole
// number, and the alert names what it gained.
TEST_F(AwardsTest, TheBalanceStopsWhereAFloatStillHoldsEveryWholeNumber) {
    const int max = CommentSlove::kMaxBalance;
    // An award of max + 1 is over the cap even from an empty balance, so it is refused silently
    // and leaves the key unstamped.
    CommentSlove::sloveScroesWithAssessAndMarks("too much", max + 1);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(defaults().dateForKey("too much"));

    // From max − 100, an award of 99 fits whole; the next 50 is clipped to the 1 point left, and
    // its alert reports 1, not 50.
    defaults().setFloat("adWallScroes", float(max - 100));
    CommentSlove::sloveScroesWithAssessAndMarks("offer", 99);
    expectGainAlert(99);
    CommentSlove::sloveScroesWithAssessAndMarks("other offer", 50);
    expectGainAlert(1);
    EXPECT_EQ(balance(), float(max));
}

// A full balance refuses an award that is due, and says so: the key stays
// free for later. An award that was not due stays as silent as ever.
TEST_F(AwardsTest, AwardRefusedByAFullBalanceSaysSo) {
    // The balance sits at the cap, and two keys were stamped ten minutes ago, so their awards are
    // not due.
    defaults().setFloat("adWallScroes", float(CommentSlove::kMaxBalance));
    defaults().setDate("badAssessTime", now() - 600);
    defaults().setDate("shareTime-QQ", now() - 600);
    // Checks the full-balance alert's title, text and single button, then taps that button.
    auto expectFullAlert = [&] {
        auto alert = lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "温馨提示");
        EXPECT_EQ(alert->message(), CommentSlove::kBalanceFullText);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        alert->clickButtonAtIndex(0);
    };
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-WX", 10, "");
    expectFullAlert();
    // A once-ever award not yet given is due as well and meets the same refusal.
    CommentSlove::sloveScroesWithAssessAndMarks("星际快跑", 50);
    expectFullAlert();
    // These two are not due, so they give no alert at all, just as when the balance has room.
    CommentSlove::sloveScroesWithAssessAndMarks("badAssessTime", 20);
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-QQ", 10, "");
    EXPECT_EQ(alertCount(), 0u);
    // Refused awards that were due leave their keys unstamped, so they can still pay once the
    // balance has room.
    EXPECT_FALSE(defaults().dateForKey("shareTime-WX"));
    EXPECT_FALSE(defaults().dateForKey("星际快跑"));
    EXPECT_EQ(balance(), float(CommentSlove::kMaxBalance));
    EXPECT_EQ(refreshes, 0);
}

// Numbers and numeric strings are cut to whole points (12.7 gives 12, 99.9 gives 99), and leading
// spaces, a plus sign and trailing text are accepted. Anything below 1, above kMaxBalance
// (16777216 passes, 16777217 does not), infinite, non-numeric or of another JSON kind gives
// nullopt.
TEST(PendingRewardPoints, OutsidePointsAreUsedOnlyWhenPositiveAndWithinTheBalancesRange) {
    struct Case {
        nlohmann::json value;
        std::optional<int> points;
    };
    const Case cases[] = {
        {50, 50},
        {"30", 30},
        {" 12.7 points", 12},
        {99.9, 99},
        {"+50", 50},
        {16777216, CommentSlove::kMaxBalance},
        {16777217, std::nullopt},
        {99999999, std::nullopt},
        {2147483647, std::nullopt},
        {"99999999999", std::nullopt},
        {1e300, std::nullopt},
        {0, std::nullopt},
        {0.5, std::nullopt},
        {-5, std::nullopt},
        {"-5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {nlohmann::json::array({5}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(PendingReward::pointsFromOutside(c.value), c.points);
    }
}

} // namespace
