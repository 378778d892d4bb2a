/*
 * Checks the ad banner on the recorder screen: where it sits, when its close button becomes
 * usable, how the "CloseADSwitch" online parameter is read, how the full-screen ad affects the
 * status bar, and that a released screen lets its banner go. The fixture's screen is already
 * loaded, so each test serves parameters first and then moves the run loop on to the banner's
 * arrival. A fresh MainViewController is created wherever the switch must be read again, because a
 * screen reads it when its ad arrives.
 */
#include "tests/screen/ScreenFixture.h"

#include "platform/core/Settings.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {

using services::AdMediationService;
using services::AnalyticsService;

// The banner arrives 1 s after the screen loads; the close switch is read then.
class ScreenBannerTest : public ScreenTest {
  protected:
    // Parameters are set before the refresh so that the refresh hands these values to whatever
    // reads them next.
    static void serveCloseSwitch(nlohmann::json params) {
        auto& analytics = AnalyticsService::shared();
        analytics.setOnlineParams(std::move(params));
        analytics.refreshOnlineParams();
    }
    // Returns the child's position in the parent's subviews, e.g. 3 for the fourth subview, or the
    // subview count when the child is absent.
    static size_t indexIn(const std::shared_ptr<ui::View>& parent, const std::shared_ptr<ui::View>& child) {
        const auto& subviews = parent->subviews();
        return size_t(std::find(subviews.begin(), subviews.end(), child) - subviews.begin());
    }
    bool statusBarHidden() const { return ui::Application::shared().isStatusBarHidden(); }
};

TEST_F(ScreenBannerTest, TheAdArrivesWithItsCloseButtonAndTheCloseTakesOnlyTheButtonAway) {
    serveCloseSwitch({{"CloseADSwitch", "1"}});
    auto banner = screen->adView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame(), ui::Rect(0, 64, 320, 50));
    EXPECT_EQ(banner->superview(), screen->view());
    // The banner sits directly beneath noTouchLabel in subview order, e.g. at 4 with the label at
    // 5, so the label stays above it.
    EXPECT_EQ(indexIn(screen->view(), banner) + 1, indexIn(screen->view(), screen->noTouchLabel));
    EXPECT_EQ(AdMediationService::shared().bannerAppKey(banner),
              core::Settings::getString("mediation.appKey"));
    EXPECT_EQ(AdMediationService::shared().log().front(), "createBannerView type 1");
    // Until an ad arrives the close button shows nothing and takes no touches.
    EXPECT_FALSE(screen->adviewCloseButton->backgroundImageForState(ui::ControlState::Normal));
    // A tap before the ad arrives must leave the button in place.
    driver.tap(screen->adviewCloseButton);
    EXPECT_TRUE(screen->adviewCloseButton->superview());

    // One second in, the ad arrives: the banner gains one subview and the switch turns the close
    // button on.
    advance(1.0);
    ASSERT_EQ(banner->subviews().size(), 1u);
    EXPECT_EQ(screen->adviewCloseButton->backgroundImageForState(ui::ControlState::Normal),
              ui::Image::imageNamed("adview_close.png"));
    ASSERT_TRUE(driver.tap(screen->adviewCloseButton));
    EXPECT_FALSE(screen->adviewCloseButton->superview());
    EXPECT_EQ(banner->superview(), screen->view());
}

TEST_F(ScreenBannerTest, TheCloseSwitchReadsTheOnlineParameterAsABoolean) {
    // The cases expect any non-zero number, YES or true to turn the button on, even with a leading
    // space; "0", "NO", an empty string and an absent key leave it off.
    const struct {
        nlohmann::json params;
        bool shown;
    } cases[] = {{{{"CloseADSwitch", "1"}}, true},  {{{"CloseADSwitch", "YES"}}, true},
                 {{{"CloseADSwitch", true}}, true}, {{{"CloseADSwitch", " 02"}}, true},
                 {{{"CloseADSwitch", "0"}}, false}, {{{"CloseADSwitch", "NO"}}, false},
                 {{{"CloseADSwitch", ""}}, false},  {nlohmann::json::object(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.dump());
        serveCloseSwitch(c.params);
        // A new screen for each case, since the fixture's screen has already read the switch.
        auto fresh = MainViewController::create();
        ASSERT_TRUE(fresh->view());
        advance(1.0);
        EXPECT_EQ(bool(fresh->adviewCloseButton->backgroundImageForState(ui::ControlState::Normal)), c.shown);
        EXPECT_EQ(fresh->adviewCloseButton->isUserInteractionEnabled(), c.shown);
    }
}

TEST_F(ScreenBannerTest, TheAdsFullScreenViewHidesTheStatusBarWhileItShows) {
    advance(1.0);
    ASSERT_FALSE(statusBarHidden());
    // Tapping the banner opens the interstitial; the "✕" text closes it and the status bar comes
    // back.
    ASSERT_TRUE(driver.tap(screen->adView()));
    ASSERT_TRUE(AdMediationService::shared().shownInterstitial());
    EXPECT_TRUE(statusBarHidden());
    ASSERT_TRUE(driver.tapText("✕"));
    EXPECT_FALSE(AdMediationService::shared().shownInterstitial());
    EXPECT_FALSE(statusBarHidden());
}

TEST_F(ScreenBannerTest, AScreenThatGoesDetachesAndRemovesItsBanner) {
    auto gone = MainViewController::create();
    ASSERT_TRUE(gone->view());
    std::weak_ptr<ui::View> banner = gone->adView();
    std::weak_ptr<ui::View> root = gone->view();
    // Half a second leaves this screen's ad still pending when the screen goes.
    advance(0.5);
    gone.reset();
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(banner.expired());
    auto log = AdMediationService::shared().log();
    // The delegate is detached exactly once, though both the screen and its banner go.
    EXPECT_EQ(std::count(log.begin(), log.end(), "detachBannerDelegate"), 1);
    // The pending ad arrives for the screen still shown only.
    advance(1.0);
    // At 1.5 s in all, only the fixture's own banner has received its ad subview.
    EXPECT_EQ(screen->adView()->subviews().size(), 1u);
}

} // namespace
