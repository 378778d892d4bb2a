/*
 * Tests the SDK's custom web view card. It covers how the card builds page requests, how its frame
 * image, page and close button are sized for the window's orientation and the screen's scale, how
 * swipes navigate and close it, and how the registered class makes cards. The last test takes a
 * different path: the tools' inner-browser call, which hands only well-formed web links to the
 * system URL opener. The fixture's driver sends touches and swipes, and settle runs queued
 * main-thread work after each step.
 */
#include "TolvekSDK/TolvekSDKCustomWebView.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "tests/sdkside/SdkSideFixture.h"

using nlohmann::json;
using Browser = TolvekSDKCustomWebView;

class InnerBrowserTest : public SdkSideFixture {
  protected:
    // Adds the card to the key window and settles, so the first page load is already recorded when
    // the card is returned.
    std::shared_ptr<Browser> open(const std::string& url, const json& headers = json::object()) {
        auto browser = Browser::initWithURLStringAndHeaders(url, headers);
        window_->addSubview(browser);
        settle();
        return browser;
    }
    // Sets the window and the screen to the same size, so a case's window size also stands as the
    // screen's bounds.
    void useWindow(double width, double height) {
        window_->setFrame({0, 0, width, height});
        ui::Screen::main().setBounds({0, 0, width, height});
    }
    // Passing nullptr converts into window coordinates, so the card's scaling shows in the
    // returned rectangle.
    static ui::Rect onScreen(const std::shared_ptr<ui::View>& part) {
        return part->convertRectTo(part->bounds(), nullptr);
    }
    void swipe(const std::shared_ptr<Browser>& browser, ui::Direction direction) {
        // The swipe goes to the page view, not to the card.
        EXPECT_TRUE(driver_.swipe(browser->contentWeb(), direction));
        settle();
    }
};

TEST_F(InnerBrowserTest, RequestsGetHttpInFrontUnlessTheyAreWebLinks) {
    const std::pair<const char*, const char*> cases[] = {
        {"example.com/a?b=1", "http://example.com/a?b=1"},
        {"http://example.com", "http://example.com"},
        {"https://example.com/x", "https://example.com/x"},
        // Only the exact lower-case prefixes count.
        {"HTTPS://example.com", "http://HTTPS://example.com"},
        {"javascript:alert(1)", "http://javascript:alert(1)"},
        {"file:///etc/hostname", "http://file:///etc/hostname"},
        {"", "http://"},
    };
    for (const auto& [given, expected] : cases) {
        auto request = Browser::makeWebRequestWithHeaders(given, json::object());
        EXPECT_EQ(request.url, expected) << given;
        EXPECT_EQ(request.timeout, 5.0);
        EXPECT_TRUE(request.headers.empty());
    }
    // The headers are exactly the dictionary's text entries.
    auto request = Browser::makeWebRequestWithHeaders("a.example", {{"User-Agent", "iPad"}, {"X-Count", 2}});
    EXPECT_EQ(request.headers, (core::HttpRequest::Pairs{{"User-Agent", "iPad"}}));

    // The card's first load carries the prefixed URL and the given headers, and that URL becomes
    // the page's current URL.
    auto browser = open("a.example/start", {{"Referer", "r"}});
    ASSERT_EQ(browser->contentWeb()->requests().size(), 1u);
    EXPECT_EQ(browser->contentWeb()->requests()[0].url, "http://a.example/start");
    EXPECT_EQ(browser->contentWeb()->requests()[0].headers, (core::HttpRequest::Pairs{{"Referer", "r"}}));
    EXPECT_EQ(browser->contentWeb()->currentURL(), "http://a.example/start");
}

TEST_F(InnerBrowserTest, TheCardFollowsTheWindowsOrientationAndTheScreensScale) {
    struct Case {
        const char* name;
        ui::Size window;
        double scale;
        bool pad;
        const char* folder;
        ui::Size frame, page;
        double pageDrop, shown;
    };
    // Each case gives the window size, the frame picture's folder as the resource path spells it,
    // the frame and page sizes in points, how far the page's centre sits below the frame's centre,
    // and the factor the card is shown at. Only that factor changes with scale and device: 0.5 on
    // a phone at two pixels a point, 0.75 at three, 1.0 on a tablet.
    const Case cases[] = {
        {"portrait phone", {320, 568}, 2, false, "Protrait", {500, 760}, {465, 617}, 50, 0.5},
        {"landscape phone", {568, 320}, 2, false, "Landscape", {720, 480}, {690, 362}, 45, 0.5},
        {"portrait, three pixels a point",
         {414, 736},
         3,
         false,
         "Protrait",
         {500, 760},
         {465, 617},
         50,
         0.75},
        {"landscape tablet", {1024, 768}, 2, true, "Landscape", {720, 480}, {690, 362}, 45, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useWindow(c.window.width, c.window.height);
        ui::Screen::main().setScale(c.scale);
        ui::Device::current().setUserInterfaceIdiom(c.pad ? ui::UserInterfaceIdiom::Pad
                                                          : ui::UserInterfaceIdiom::Phone);

        auto browser = open("https://a.example/");
        auto frame = browser->backGroudImage();
        ASSERT_TRUE(frame && frame->image());
        EXPECT_NE(frame->image()->name().find(std::string("/") + c.folder + "/more_frame"), std::string::npos)
            << frame->image()->name();
        EXPECT_EQ(browser->bounds().size, c.frame);
        EXPECT_EQ(browser->center(), (ui::Point{c.window.width / 2, c.window.height / 2}));
        EXPECT_TRUE(frame->isUserInteractionEnabled());
        auto page = browser->contentWeb();
        EXPECT_EQ(page->bounds().size, c.page);
        EXPECT_EQ(page->superview(), frame);
        EXPECT_EQ(page->center(), (ui::Point{c.frame.width / 2, c.frame.height / 2 + c.pageDrop}));
        auto close = browser->closeButton();
        ASSERT_TRUE(close->backgroundImageForState(ui::ControlState::Normal));
        // The close button is 56x56, 5 points in from the frame's top and right edges, for example
        // at x = 500 - 5 - 56 = 439 in portrait.
        EXPECT_EQ(close->frame(), (ui::Rect{c.frame.width - 5 - 56, 5, 56, 56}));
        // The whole card is scaled about the window's centre.
        ui::Rect shown = onScreen(frame);
        EXPECT_DOUBLE_EQ(shown.width(), c.frame.width * c.shown);
        EXPECT_DOUBLE_EQ(shown.midX(), c.window.width / 2);
        EXPECT_DOUBLE_EQ(shown.midY(), c.window.height / 2);

        // Screenshots are taken only for the two phone cases at scale 2, one for each orientation.
        if (c.scale == 2 && !c.pad)
            screenshot(std::string("inner_browser_") +
                       (c.window.width > c.window.height ? "landscape" : "portrait") + ".png");
        // Each card is closed, so the next case's window holds only its own card.
        browser->closeSelf();
    }
}

// A right swipe goes back and a left swipe goes forward, and a left swipe with nothing ahead
// changes nothing. A right swipe on the first page removes the card, its gesture recognizers, the
// page, the close button and the frame.
TEST_F(InnerBrowserTest, SwipesGoBackAndForwardAndARightSwipeOnTheFirstPageCloses) {
    auto browser = open("https://a.example/1");
    auto page = browser->contentWeb();
    page->loadRequest(core::HttpRequest::get("https://a.example/2"));
    settle();
    ASSERT_EQ(page->currentURL(), "https://a.example/2");

    swipe(browser, ui::Direction::Left); // nothing ahead
    EXPECT_EQ(page->currentURL(), "https://a.example/2");
    swipe(browser, ui::Direction::Right);
    EXPECT_EQ(page->currentURL(), "https://a.example/1");
    swipe(browser, ui::Direction::Left);
    EXPECT_EQ(page->currentURL(), "https://a.example/2");
    swipe(browser, ui::Direction::Right);
    EXPECT_EQ(page->currentURL(), "https://a.example/1");
    EXPECT_TRUE(browser->superview());

    swipe(browser, ui::Direction::Right);
    EXPECT_FALSE(browser->superview());
    EXPECT_TRUE(browser->gestureRecognizers().empty());
    EXPECT_FALSE(page->superview());
    EXPECT_FALSE(browser->closeButton()->superview());
    EXPECT_FALSE(browser->backGroudImage()->superview());
}

TEST_F(InnerBrowserTest, TheCloseButtonClosesOnRelease) {
    auto browser = open("https://a.example/");
    auto close = browser->closeButton();
    // The close button acts on touch-up: after touch-down alone the card is still shown.
    driver_.touchDown(close);
    EXPECT_TRUE(browser->superview());
    driver_.touchUp();
    EXPECT_FALSE(browser->superview());
}

TEST_F(InnerBrowserTest, TheRegisteredClassMakesCards) {
    // The class name is absent until registerClass runs. perform then builds a card and hands it
    // back as a view wrapped in a block, which casts to the browser type, and its URL gets the
    // same http prefix as a direct call.
    EXPECT_FALSE(core::ClassRegistry::shared().lookup("TolvekSDKCustomWebView"));
    Browser::registerClass();
    auto cls = core::ClassRegistry::shared().lookup("TolvekSDKCustomWebView");
    ASSERT_TRUE(cls);
    auto made = cls->perform("initWithURLStringAndHeaders",
                             {core::Value(json("b.example")), core::Value(json::object())});
    auto view = made.blockAs<std::shared_ptr<ui::View>>();
    ASSERT_TRUE(view && *view);
    auto browser = std::dynamic_pointer_cast<Browser>(*view);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->contentWeb()->requests().at(0).url, "http://b.example");
}

// The tools' inner browser hands web links to the system as they stand.
TEST_F(InnerBrowserTest, TheToolsOpenOnlyWebLinksInTheSystemBrowser) {
    auto sdk = startSDK();
    // Only absolute http or https links with a host and no spaces are opened, each exactly as
    // given. Links without a scheme, other schemes, a space, an empty host and nil open nothing,
    // with or without headers.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"https://a.example/p?q=1", true},
        {"http://a.example", true},
        {"a.example/p", false},
        {"weixin://dl/chat", false},
        {"javascript:alert(1)", false},
        {"http://a example", false},
        {"https://", false},
        {std::nullopt, false},
    };
    for (const auto& [url, opens] : cases) {
        for (const json& headers : {json::object(), json{{"User-Agent", "iPad"}}}) {
            core::UrlOpener::shared().clearRequests();
            sdk->openInnerBrowserWithUrlStringWithHeaders(url, headers);
            EXPECT_EQ(openedURLs(), opens ? std::vector<std::string>{*url} : std::vector<std::string>{})
                << url.value_or("nil") << " " << headers.dump();
        }
    }
    // The facade's recommend page goes the same way.
    core::UrlOpener::shared().clearRequests();
    sdk->openRecommendWebView();
    auto opened = openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with(server_.baseUrl() + "/api/getRecommendsWeb/?")) << opened[0];
}
