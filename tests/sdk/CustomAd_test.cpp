/*
 * Exercises how the server center shows a custom ad record according to its showType. Type 0
 * raises a Close/Go alert, type 1 passes the record to the completion, and types 2 and 3 download
 * a picture and show it full screen, caching it under the library's TolvekSDK_AD_IMG folder by URL
 * digest. The fixture waits for the center's all-data-fetched notification, after which each test
 * sets a record by hand and calls show. adShowing marks a show still under way. After an ad is
 * passed on, a Go tap or a close, the center asks the server for a new custom-ad record.
 */
#include "TolvekSDK/TolvekSDKCustomAdImage.h"
#include "TolvekSDK/TolvekSDKCustomAdImageView.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Paths.h"
#include "platform/core/UrlOpener.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "tests/sdk/SdkFixture.h"
#include "tests/support/ScreenshotFolder.h"

using nlohmann::json;
using standins::SdkServerStandIn;

class CustomAdTest : public SdkFixture {
  protected:
    std::shared_ptr<TolvekSDKServerCenter> startedCenter() {
        // Subscribing before the center is created means a notification sent while it starts is
        // still recorded.
        auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
        auto center = TolvekSDKServerCenter::defaultCenter();
        EXPECT_TRUE(pump([&] { return !fetched->empty(); }, 20));
        return center;
    }
    // Shows and reports what the completion got: "none" when it was not called.
    std::string show(TolvekSDKServerCenter& center, bool withCompletion = true) {
        // A completion given a null record dumps it as "null", which is distinct from "none", the
        // value meaning the completion was never called.
        std::string got = "none";
        center.applyCustomAdCloseCompletionHandler(
            "Go", "Close",
            withCompletion ? TolvekSDKServerCenter::CustomAdHandler([&](const json& ad) { got = ad.dump(); })
                           : nullptr);
        return got;
    }
    // PNG bytes of a plain picture of the given pixel size.
    std::string pngOf(int w, int h) {
        auto view = ui::View::make({0, 0, double(w), double(h)});
        // A red background with a white band inside. Rendering at scale 1 makes the PNG's pixel
        // size exactly w by h.
        view->setBackgroundColor(ui::Color{0.9, 0.3, 0.2, 1});
        auto label = ui::View::make({20, 20, double(w) - 40, 80});
        label->setBackgroundColor(ui::Color{1, 1, 1, 1});
        view->addSubview(label);
        auto path = home_.path() / "picture.png";
        EXPECT_TRUE(render::Renderer::renderToPng(view, path, 1));
        return *core::Files::read(path);
    }
    std::filesystem::path screenshotDir() { return testsupport::screenshotFolder(home_.path()); }
};

TEST_F(CustomAdTest, ShowTypeTable) {
    auto center = startedCenter();
    struct Case {
        json record;
        std::string completion;
        size_t alerts;
    };
    // Every row expects the completion to get null, because only type 1 passes its record on. An
    // alert needs showType 0 together with a jumpUrl and text title and content. A non-text title,
    // a missing field, a type given as a string, a type outside 0–3 or no type at all shows
    // nothing.
    std::vector<Case> cases = {
        {{{"showType", 0}, {"jumpUrl", "a.com"}, {"title", "T"}, {"content", "C"}}, "null", 1},
        {{{"showType", 0}, {"jumpUrl", "a.com"}, {"title", 5}, {"content", "C"}}, "null", 0},
        // An alert needs all three: without its jump URL its button would open nothing.
        {{{"showType", 0}, {"title", "T"}, {"content", "C"}}, "null", 0},
        {{{"showType", 0}, {"jumpUrl", "a.com"}, {"content", "C"}}, "null", 0},
        {{{"showType", 0}, {"jumpUrl", "a.com"}, {"title", "T"}}, "null", 0},
        {{{"showType", 4}}, "null", 0},
        {{{"showType", -1}}, "null", 0},
        // Outside 0-3 nothing is shown, whatever fields the record has.
        {{{"showType", 4},
          {"jumpUrl", "a.com"},
          {"title", "T"},
          {"content", "C"},
          {"image", "http://a/x.png"}},
         "null",
         0},
        {{{"showType", -1},
          {"jumpUrl", "a.com"},
          {"title", "T"},
          {"content", "C"},
          {"image", "http://a/x.png"}},
         "null",
         0},
        {{{"showType", "0"}}, "null", 0},
        {{{"jumpUrl", "x"}}, "null", 0},
        {{{"showType", 2}, {"jumpUrl", "a.com"}}, "null", 0},
    };
    // A show type no integer holds is not the alert's 0: nothing is shown.
    // A whole 0.0 is the alert.
    const std::pair<json, size_t> alertShapes[] = {
        {json(0.0), 1},
        {json(1e300), 0},
        {json(-1e300), 0},
        {json::parse("18446744073709551616"), 0}, // 2^64
        {json(9223372036854775808ull), 0},        // 2^63
        {json::parse("-9223372036854775809"), 0},
        {json(nullptr), 0},
        {json("x"), 0},
        {json(""), 0},
        {json::array({0}), 0},
        {json{{"type", 0}}, 0},
    };
    // Each shape is wrapped in an otherwise complete alert record, so the type alone decides
    // whether the alert appears.
    for (const auto& [showType, alerts] : alertShapes)
        cases.push_back({{{"showType", showType}, {"jumpUrl", "a.com"}, {"title", "T"}, {"content", "C"}},
                         "null",
                         alerts});
    for (const auto& c : cases) {
        // Alerts left from the previous row are dismissed so the count checks only this row.
        for (auto& a : ui::AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex(0, false);
        center->setCustomAdData(c.record);
        EXPECT_EQ(show(*center), c.completion) << c.record.dump();
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), c.alerts) << c.record.dump();
        // Nothing is left on screen, so the next show may try again.
        EXPECT_FALSE(center->adShowing) << c.record.dump();
    }
    // Type 1 hands over the whole record, including fields the center does not use, and then
    // requests a new record. A show with no completion reports nothing and still leaves adShowing
    // clear.
    json appDrawn = {{"showType", 1}, {"jumpUrl", "a.com"}, {"extra", 7}};
    center->setCustomAdData(appDrawn);
    server_.server().clearRequests();
    EXPECT_EQ(show(*center), appDrawn.dump());
    EXPECT_TRUE(pump([&] { return server_.server().requestCount() >= 1; }));
    EXPECT_EQ(server_.paths().at(0), SdkServerStandIn::kCustomAd);
    EXPECT_EQ(show(*center, false), "none");
    EXPECT_FALSE(center->adShowing);
}

TEST_F(CustomAdTest, AlertButtonsOpenTheJumpUrlAndReload) {
    auto center = startedCenter();
    center->setCustomAdData({{"showType", 0},
                             {"jumpUrl", "example.com/p"},
                             {"title", "限时推荐"},
                             {"content", "新款变声器上线，快来试试吧！"}});
    show(*center);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The cancel position holds the second text given to show and the next position holds the
    // first.
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Close");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "Go");
    auto shot = screenshotDir() / "custom_ad_alert.png";
    EXPECT_TRUE(render::Renderer::screenshotToPng(shot));
    server_.server().clearRequests();
    core::UrlOpener::shared().clearRequests();
    alerts[0]->clickButtonAtIndex(1);
    ASSERT_EQ(core::UrlOpener::shared().requests().size(), 1u);
    EXPECT_EQ(core::UrlOpener::shared().requests()[0].url, "http://example.com/p");
    EXPECT_TRUE(pump([&] { return server_.server().requestCount() >= 1; }));
}

TEST_F(CustomAdTest, JumpUrlRule) {
    struct Case {
        std::string in, out;
    } cases[] = {{"a.com/x", "http://a.com/x"},
                 {"https://a.com", "https://a.com"},
                 {"http://a.com", "http://a.com"},
                 {"itms-apps://x", "itms-apps://x"},
                 {"weird text ://x", "weird text ://x"}};
    for (const auto& c : cases)
        EXPECT_EQ(TolvekSDKUtilInner::jumpURLText(c.in), c.out);
}

TEST_F(CustomAdTest, CacheFileNames) {
    std::string d = TolvekSDKUtilInner::md5("http://h/a/pic.jpg");
    // The digest covers the whole URL, query included, while the ".jpg" suffix is taken from the
    // path alone.
    EXPECT_EQ(TolvekSDKCustomAdImage::cacheFileName("http://h/a/pic.jpg"), d + ".jpg");
    EXPECT_EQ(TolvekSDKCustomAdImage::cacheFileName("http://h/a/pic.jpg?v=1"),
              TolvekSDKUtilInner::md5("http://h/a/pic.jpg?v=1") + ".jpg");
    // With no extension, a long one, or one that is followed by a slash or contains a dash, the
    // name is the bare digest.
    for (std::string url :
         {"http://h/a/pic", "http://h/a/pic.toolongext", "http://h/a/pic.j/../x", "http://h/p.a-b"})
        EXPECT_EQ(TolvekSDKCustomAdImage::cacheFileName(url), TolvekSDKUtilInner::md5(url)) << url;
}

TEST_F(CustomAdTest, FullScreenImageIsShownCentredAndClosed) {
    ui::Screen::main().setBounds({0, 0, 320, 568});
    ui::Screen::main().setScale(2);
    // A 600×800 picture and a reply that is no picture at all, both with status 200.
    server_.reply("/ad.png", standins::ScriptedReply(200, pngOf(600, 800), "image/png"));
    server_.reply("/bad.png", standins::ScriptedReply(200, "not a picture"));
    auto center = startedCenter();
    std::string url = server_.baseUrl() + "/ad.png";
    center->setCustomAdData(
        {{"showType", 2}, {"jumpUrl", "example.com"}, {"image", url}, {"projectKey", "pk"}});
    // First show: no cache folder yet, so it is created and nothing is shown.
    show(*center);
    EXPECT_TRUE(pump([&] { return !center->adShowing; }));
    EXPECT_TRUE(core::Files::isFolder(core::Paths::library() / "TolvekSDK_AD_IMG"));
    // Counting the window's subviews first lets the ad's container be recognised as the one added
    // next.
    size_t before = window_->subviews().size();
    EXPECT_EQ(show(*center), "null");
    ASSERT_TRUE(pump([&] { return window_->subviews().size() > before; }));
    EXPECT_FALSE(center->adShowing);
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    auto container = window_->subviews().back();
    EXPECT_EQ(container->frame().size.width, 320);
    std::shared_ptr<TolvekSDKCustomAdImageView> imageView;
    for (const auto& v : container->subviews())
        if (auto iv = std::dynamic_pointer_cast<TolvekSDKCustomAdImageView>(v)) imageView = iv;
    ASSERT_TRUE(imageView);
    // 600×800 pixels on a scale-2 screen give 300×400 points, centred on the 320×568 screen at
    // (160, 284).
    EXPECT_EQ(imageView->bounds().size.width, 300);
    EXPECT_EQ(imageView->bounds().size.height, 400);
    EXPECT_EQ(imageView->center().x, 160);
    EXPECT_EQ(imageView->center().y, 284);
    auto buttonIn = [](const std::shared_ptr<ui::View>& parent) {
        std::shared_ptr<ui::Button> found;
        for (const auto& v : parent->subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) found = b;
        return found;
    };
    auto tapArea = buttonIn(imageView);
    ASSERT_TRUE(tapArea);
    // The close button sits inside the tap area, square, with its right edge on the image's right
    // edge at 300.
    auto closeButton = buttonIn(tapArea);
    ASSERT_TRUE(closeButton);
    EXPECT_GT(closeButton->frame().size.width, 0);
    EXPECT_EQ(closeButton->frame().size.width, closeButton->frame().size.height);
    EXPECT_EQ(closeButton->frame().maxX(), 300);
    EXPECT_TRUE(core::Files::exists(core::Paths::library() / "TolvekSDK_AD_IMG" /
                                    TolvekSDKCustomAdImage::cacheFileName(url)));
    auto shot = screenshotDir() / "custom_ad_fullscreen.png";
    EXPECT_TRUE(render::Renderer::screenshotToPng(shot));

    server_.server().clearRequests();
    // Touch-down alone closes the ad: the container is gone at once and a new record is requested.
    closeButton->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_EQ(window_->subviews().size(), before);
    EXPECT_TRUE(pump([&] { return server_.server().requestCount() >= 1; }));
    EXPECT_EQ(server_.paths().at(0), SdkServerStandIn::kCustomAd);

    // Bytes that are no picture are neither shown nor cached, and the next show may try again.
    std::string bad = server_.baseUrl() + "/bad.png";
    center->setCustomAdData({{"showType", 3}, {"jumpUrl", "x"}, {"image", bad}});
    show(*center);
    EXPECT_TRUE(pump([&] { return !center->adShowing; }));
    EXPECT_EQ(window_->subviews().size(), before);
    EXPECT_FALSE(core::Files::exists(core::Paths::library() / "TolvekSDK_AD_IMG" /
                                     TolvekSDKCustomAdImage::cacheFileName(bad)));
    // Only http(s) pictures are fetched.
    center->setCustomAdData({{"showType", 2}, {"jumpUrl", "x"}, {"image", "file:///etc/passwd"}});
    show(*center);
    EXPECT_TRUE(pump([&] { return !center->adShowing; }));
    EXPECT_EQ(window_->subviews().size(), before);
}

TEST_F(CustomAdTest, EarlyRequestIsShownWhenTheRecordArrives) {
    // The custom-ad reply is scripted before the center starts, so the record arrives only after
    // the first show.
    server_.succeed(SdkServerStandIn::kCustomAd,
                    {{"showType", 0}, {"jumpUrl", "a"}, {"title", "T"}, {"content", "C"}});
    auto center = TolvekSDKServerCenter::defaultCenter();
    // Asked before the record arrived: the completion gets null at once.
    EXPECT_EQ(show(*center), "null");
    // needShow remembers the early request, and the alert appears once the record lands, which
    // clears the flag again.
    EXPECT_TRUE(center->needShow);
    EXPECT_TRUE(pump([&] { return ui::AlertView::visibleAlerts().size() == 1; }, 20));
    EXPECT_FALSE(center->needShow);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->buttonTitleAtIndex(1), "Go");
}

TEST_F(CustomAdTest, RequestsWhileThePictureDownloadsAreIgnored) {
    // The half-second delay keeps the download running across the second show.
    server_.reply("/slow.png", standins::ScriptedReply(200, pngOf(200, 300), "image/png").withDelay(0.5));
    // The cache folder is made first, so the first show downloads the picture instead of only
    // creating the folder.
    ASSERT_TRUE(core::Files::createFolder(core::Paths::library() / "TolvekSDK_AD_IMG"));
    auto center = startedCenter();
    std::string url = server_.baseUrl() + "/slow.png";
    center->setCustomAdData({{"showType", 2}, {"jumpUrl", "example.com"}, {"image", url}});
    size_t before = window_->subviews().size();
    EXPECT_EQ(show(*center), "null");
    EXPECT_TRUE(center->adShowing);
    // The second request finds the first under way: no completion, no second ad.
    EXPECT_EQ(show(*center), "none");
    EXPECT_TRUE(center->adShowing);
    ASSERT_TRUE(pump([&] { return window_->subviews().size() > before; }));
    settle();
    // Exactly one container is added, so the ignored request shows no second ad.
    EXPECT_EQ(window_->subviews().size(), before + 1);
    EXPECT_FALSE(center->adShowing);
    EXPECT_EQ(server_.server().requestsTo("/slow.png").size(), 1u);
    // Once the ad is up, the next request shows it again from the cache.
    EXPECT_EQ(show(*center), "null");
    ASSERT_TRUE(pump([&] { return window_->subviews().size() > before + 1; }));
    EXPECT_FALSE(center->adShowing);
    EXPECT_EQ(server_.server().requestsTo("/slow.png").size(), 1u);
}

TEST_F(CustomAdTest, PictureIsTakenOnlyFromASuccessfulReplyWithinTheSizeCap) {
    std::string png = pngOf(100, 100);
    // A valid PNG followed by enough zero bytes to exceed kMaxPictureBytes, while the 404 reply
    // carries a valid PNG body.
    std::string huge = png + std::string(TolvekSDKCustomAdImage::kMaxPictureBytes, '\0');
    server_.reply("/missing.png", standins::ScriptedReply(404, png, "image/png"));
    server_.reply("/huge.png", standins::ScriptedReply(200, huge, "image/png"));
    ASSERT_TRUE(core::Files::createFolder(core::Paths::library() / "TolvekSDK_AD_IMG"));
    auto center = startedCenter();
    size_t before = window_->subviews().size();
    for (std::string path : {"/missing.png", "/huge.png"}) {
        std::string url = server_.baseUrl() + path;
        center->setCustomAdData({{"showType", 2}, {"jumpUrl", "x"}, {"image", url}});
        show(*center);
        EXPECT_TRUE(pump([&] { return !center->adShowing; })) << path;
        // Each picture is requested once and, after a refusal, is neither shown nor cached nor
        // fetched again.
        ASSERT_EQ(server_.server().requestsTo(path).size(), 1u) << path;
        EXPECT_EQ(window_->subviews().size(), before) << path;
        EXPECT_FALSE(core::Files::exists(core::Paths::library() / "TolvekSDK_AD_IMG" /
                                         TolvekSDKCustomAdImage::cacheFileName(url)))
            << path;
    }
}
