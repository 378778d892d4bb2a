/*
 * Tests CommentSlove's limit of one rating prompt a day, its first-run and big-update checks of
 * the build number, the status bar following its calls by system version, and the daily move of
 * the launch date. Every test runs on the PointsTest manual clock and fresh user defaults.
 * useBuild writes a one-key Info.plist and makes its folder the main bundle, so the version checks
 * read the build from there and compare it with the "AppVersion" float in defaults.
 */
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/ui/Device.h"
#include "tests/points/PointsFixture.h"

#include <fstream>

namespace {

class RatingAndVersionTest : public PointsTest {
  protected:
    // A main bundle whose build number is `version`.
    void useBuild(const std::string& version) {
        // The bundle lives under the test's temporary home, so no test sees another test's build.
        auto dir = home.path() / "Bundle";
        std::filesystem::create_directories(dir);
        // Only CFBundleVersion is written; the version checks read nothing else from the plist.
        std::ofstream(dir / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>CFBundleVersion</key><string>" << version << "</string></dict></plist>\n";
        core::Bundle::setMainBundlePath(dir);
    }
};

// The first call returns true and stamps showGoodAssesst with the current time. One second short
// of 86400 it is still refused. At exactly 86400 it is allowed again, and that success stamps
// anew, so the next call at once is refused.
TEST_F(RatingAndVersionTest, RatingMayBeAskedOncePer86400Seconds) {
    EXPECT_TRUE(CommentSlove::sloveEveryGood());
    EXPECT_EQ(defaults().dateForKey("showGoodAssesst"), now());
    advance(86399);
    EXPECT_FALSE(CommentSlove::sloveEveryGood());
    advance(1);
    EXPECT_TRUE(CommentSlove::sloveEveryGood());
    EXPECT_FALSE(CommentSlove::sloveEveryGood());
}

// With build 12 running, a first run is reported only when nothing is stored or the stored build
// is lower, and then 12 is stored. A higher stored build, 13, is kept as it is.
TEST_F(RatingAndVersionTest, FirstRunOfABuildAgainstTheStoredBuild) {
    useBuild("12");
    struct Case {
        const char* name;
        std::optional<float> stored;
        bool first;
        float storedAfter;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, true, 12},
        {"same build", 12, false, 12},
        {"lower build than stored", 13, false, 13},
        {"higher build than stored", 11, true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults().setFloat("AppVersion", *c.stored);
        else
            defaults().removeObjectForKey("AppVersion");
        EXPECT_EQ(CommentSlove::isFirstUserThisVersion(), c.first);
        EXPECT_FLOAT_EQ(defaults().floatForKey("AppVersion"), c.storedAfter);
        // The first call has already stored the running build, so comparing again finds it equal.
        EXPECT_FALSE(CommentSlove::isFirstUserThisVersion()); // a second look is never the first run
    }
}

// A big update means the stored build's whole part is below the running one's. Against 12.9, both
// 11.5 and 0 count, and so does nothing stored. 12.2 shares the whole part 12 and does not count,
// nor does 13.
TEST_F(RatingAndVersionTest, BigVersionUpdateComparesWholeBuildNumbers) {
    useBuild("12.9");
    struct Case {
        std::optional<float> stored;
        bool big;
    };
    const Case cases[] = {{std::nullopt, true}, {0, true}, {11.5f, true}, {12.2f, false}, {13, false}};
    for (const auto& c : cases) {
        // value_or(-1) labels the case with nothing stored as -1 in the trace.
        SCOPED_TRACE(c.stored.value_or(-1));
        if (c.stored)
            defaults().setFloat("AppVersion", *c.stored);
        else
            defaults().removeObjectForKey("AppVersion");
        EXPECT_EQ(CommentSlove::isBigVersionUpdate(), c.big);
    }
    // A build number with several dots is read up to its second dot.
    useBuild("12.5.3");
    // Removing the stored build makes the next call a first run, so it stores the build as parsed,
    // 12.5.
    defaults().removeObjectForKey("AppVersion");
    EXPECT_TRUE(CommentSlove::isFirstUserThisVersion());
    EXPECT_FLOAT_EQ(defaults().floatForKey("AppVersion"), 12.5f);
}

// From system version 7, hideStatue hides the bar and showStatue shows it. On 6.1.3 neither call
// changes the bar.
TEST_F(RatingAndVersionTest, StatusBarFollowsOnlyFromSystemVersion7) {
    struct Case {
        const char* version;
        bool follows;
    };
    for (const auto& c : {Case{"6.1.3", false}, Case{"7.0", true}, Case{"8.4", true}}) {
        SCOPED_TRACE(c.version);
        ui::Device::current().setSystemVersion(c.version);
        ui::Application::shared().setStatusBarHidden(false);
        CommentSlove::hideStatue();
        EXPECT_EQ(ui::Application::shared().isStatusBarHidden(), c.follows);
        // Hiding with Fade first lets the check below see showStatue set the animation to None.
        ui::Application::shared().setStatusBarHidden(true, ui::StatusBarAnimation::Fade);
        CommentSlove::showStatue();
        EXPECT_EQ(ui::Application::shared().isStatusBarHidden(), !c.follows);
        if (c.follows) {
            EXPECT_EQ(ui::Application::shared().lastStatusBarAnimation(), ui::StatusBarAnimation::None);
        }
    }
}

// sloveScroesWithEveryDay moves firstLaunchTime forward by whole days only. After 3 days and 86399
// seconds it moves 3 × 86400 and drops the part-day. A second call right after finds less than a
// day and leaves the date alone.
TEST_F(RatingAndVersionTest, EveryDayMovesTheLaunchDateByWholeDaysAndAwardsNothing) {
    CommentSlove::sloveLauchTime();
    double launch = now();
    advance(3 * 86400.0 + 86399);
    CommentSlove::sloveScroesWithEveryDay();
    EXPECT_EQ(defaults().dateForKey("firstLaunchTime"), launch + 3 * 86400.0);
    CommentSlove::sloveScroesWithEveryDay();
    EXPECT_EQ(defaults().dateForKey("firstLaunchTime"), launch + 3 * 86400.0);
    EXPECT_FLOAT_EQ(balance(), 0);
    EXPECT_EQ(alertCount(), 0u);
}

} // namespace
