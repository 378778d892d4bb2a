/*
 * Checks the about screen: it loads a page into its web view only when the "aboutUrl1.0" parameter
 * holds an http or https address, its back button pops to the root, and before system 7.0 the web
 * view moves up while keeping its bottom edge. The cases share one fixture, so each one ends by
 * popping back to the root.
 */
#include "tests/side/SideFixture.h"

#include "app/AboutViewController.h"
#include "platform/ui/WebView.h"

namespace {

using About = SideTest;

// The page loads only from a web address in the parameter; anything else
// leaves the web view empty.
TEST_F(About, LoadsOnlyAWebAddressFromTheParameter) {
    struct Case {
        const char* name;
        nlohmann::json param; // null: absent
        bool loads;
    };
    const Case cases[] = {
        {"https page", "https://about.velnorit.invalid/about.html", true},
        {"http page", "http://about.velnorit.invalid/", true},
        {"absent", nullptr, false},
        {"empty", "", false},
        {"no URL", "about us", false},
        {"script", "javascript:alert(1)", false},
        {"local file", "file:///etc/passwd", false},
        {"app scheme", "weixin://dl/officialaccounts", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent case passes an empty object, so the key is missing rather than present with a
        // null value.
        params(c.param.is_null() ? nlohmann::json::object() : nlohmann::json{{"aboutUrl1.0", c.param}});
        auto about = open(AboutViewController::create());
        auto& web = *about->mainWebView;
        if (c.loads) {
            ASSERT_EQ(web.requests().size(), 1u);
            EXPECT_EQ(web.currentURL(), c.param.get<std::string>());
            if (std::string(c.name) == "https page") screenshot("about.png");
        } else {
            EXPECT_TRUE(web.requests().empty());
            EXPECT_EQ(web.currentURL(), "");
        }
        // The frame is the same whether or not anything loaded: 64 + 504 puts the bottom edge at
        // 568.
        EXPECT_EQ(web.frame(), ui::Rect(0, 64, 320, 504));
        // Pops back so the next case's screen is pushed onto the root again.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(About, BackButtonPops) {
    open(AboutViewController::create());
    ASSERT_TRUE(driver.tap(driver.viewWithAction("goBackAction:")));
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

// Before 7.0 everything moves up under the status bar; the page grows
// upwards and keeps its bottom edge.
TEST_F(About, BeforeSystem7TheContentMovesUp) {
    ui::Device::current().setSystemVersion("6.1");
    auto about = open(AboutViewController::create());
    // 44 + 524 = 568, the same bottom edge as the 7.0 layout.
    EXPECT_EQ(about->mainWebView->frame(), ui::Rect(0, 44, 320, 524));
    auto back = driver.viewWithAction("goBackAction:");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame().y(), 0);
}

} // namespace
