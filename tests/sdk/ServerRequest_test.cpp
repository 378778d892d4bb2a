#include "TolvekSDK/TolvekSDKServerReply.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Http.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "tests/sdk/SdkFixture.h"
#include <set>

using nlohmann::json;
using Inner = TolvekSDKUtilInner;
using standins::SdkServerStandIn;

// Adds helpers for sending one request and for comparing its query keys without regard to their
// order.
class ServerRequestTest : public SdkFixture {
  protected:
    // Sends the request of a kind to the stand-in and returns what it received.
    std::optional<standins::RecordedRequest> sent(int type, const json& obj = nullptr) {
        auto request = Inner::getSDKRequestByTypeWithObj(type, obj);
        if (!request) return std::nullopt;
        // The record is cleared first, so the one request found afterwards is this one. Any count
        // other than one gives nullopt, which callers check with ASSERT_TRUE.
        server_.server().clearRequests();
        core::Http::send(*request);
        auto all = server_.server().requests();
        if (all.size() != 1) return std::nullopt;
        return all[0];
    }
    // Collects the query parameter names in the order the recorded request holds them.
    static std::vector<std::string> keys(const standins::RecordedRequest& r) {
        std::vector<std::string> k;
        for (const auto& [key, value] : r.params)
            k.push_back(key);
        return k;
    }
    // Takes its argument by value, so callers can pass a temporary list and compare sorted copies.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Every known kind is sent with "ACT1" as its object; only kind 0 reads it, as adkey. Each case
// lists the query keys the default configuration gives. All kinds share the phone User-Agent, a
// 36-character deviceId header and the GET method.
TEST_F(ServerRequestTest, PathsQueryKeysAndHeadersPerKind) {
    struct Case {
        int type;
        std::string path;
        std::vector<std::string> keys;
    } cases[] = {
        {0, SdkServerStandIn::kInstall, {"adkey"}},
        {1, SdkServerStandIn::kReview, {"appKey", "versionName", "channelKey", "appSecret"}},
        {2, SdkServerStandIn::kParameters, {"appKey", "versionName", "channelKey", "appSecret"}},
        {3,
         SdkServerStandIn::kCustomAd,
         {"appKey", "width", "height", "channelKey", "versionName", "appSecret"}},
        {4, SdkServerStandIn::kPlatformConfig, {"appKey", "appSecret", "versionName", "channelKey"}},
        {5,
         SdkServerStandIn::kRecommends,
         {"projectKey", "userKey", "appKey", "appSecret", "channelKey", "versionName"}},
        {8,
         SdkServerStandIn::kRecommendsWeb,
         {"appKey", "appSecret", "channelKey", "versionName", "isHorizontal"}},
    };
    for (const auto& c : cases) {
        auto r = sent(c.type, "ACT1");
        ASSERT_TRUE(r) << c.type;
        EXPECT_EQ(r->path, c.path);
        EXPECT_EQ(sorted(keys(*r)), sorted(c.keys)) << c.type;
        EXPECT_EQ(r->header("User-Agent"), "iPhone");
        EXPECT_EQ(r->header("deviceId")->size(), 36u);
        EXPECT_EQ(r->method, "GET");
    }
    // Kind 5 needs no object. Its app key, secret, user and channel are the values written by
    // defaultConfig.
    auto r = sent(5);
    EXPECT_EQ(r->param("projectKey"), "com.corvantis.velnorit");
    EXPECT_EQ(r->param("userKey"), "usr1");
    EXPECT_EQ(r->param("appKey"), "KEY1");
    EXPECT_EQ(r->param("appSecret"), "SEC1");
    EXPECT_EQ(r->param("channelKey"), "chan");
    EXPECT_EQ(r->param("versionName"), "1.0");
    EXPECT_EQ(sent(0, "ACT1")->param("adkey"), "ACT1");
    // The default configuration has every key, so none of these requests may raise an alert.
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(ServerRequestTest, UnknownKindsAndBadInstallObjectGiveNothing) {
    for (int type : {-1, 6, 7, 9, 100})
        EXPECT_FALSE(Inner::getSDKRequestByTypeWithObj(type, nullptr)) << type;
    // Kind 0 needs a string object: both null and the number 5 give no request.
    EXPECT_FALSE(Inner::getSDKRequestByTypeWithObj(0, nullptr));
    EXPECT_FALSE(Inner::getSDKRequestByTypeWithObj(0, 5));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// With the secret and all of AppInfo gone, each kind drops the secret and every pair after it in
// that kind's own order, and keeps the pairs before it. For example, kind 4 orders appKey,
// appSecret, so only appKey is left, while kind 1 has appSecret last and keeps three keys.
TEST_F(ServerRequestTest, MissingSecretCutsTheFollowingPairs) {
    auto config = defaultConfig();
    config["sdk_info"].erase("appSerect");
    config.erase("AppInfo");
    writeConfig(config);
    EXPECT_EQ(sorted(keys(*sent(1))), sorted({"appKey", "versionName", "channelKey"}));
    EXPECT_EQ(sorted(keys(*sent(3))), sorted({"appKey", "width", "height", "channelKey", "versionName"}));
    EXPECT_EQ(keys(*sent(4)), std::vector<std::string>{"appKey"});
    EXPECT_EQ(keys(*sent(8)), std::vector<std::string>{"appKey"});
    EXPECT_EQ(sorted(keys(*sent(5))), sorted({"projectKey", "userKey", "appKey"}));
    // Without AppInfo the channel falls back to "appstore".
    EXPECT_EQ(sent(1)->param("channelKey"), "appstore");
}

// A non-string app_Key counts as missing. No request is built and nothing reaches the server. Each
// attempt opens its own alert, so two attempts leave two alerts, and the first has the title and
// message checked below.
TEST_F(ServerRequestTest, MissingAppKeyGivesNothingAndAnAlertEachTime) {
    auto config = defaultConfig();
    config["sdk_info"]["app_Key"] = 42; // a number is no key
    writeConfig(config);
    EXPECT_FALSE(Inner::getSDKRequestByTypeWithObj(1, nullptr));
    EXPECT_FALSE(Inner::getSDKRequestByTypeWithObj(2, nullptr));
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->title(), "警告");
    EXPECT_EQ(alerts[0]->message(), "TolvekSDKConfig 配置无效：缺少 app_Key");
    EXPECT_EQ(server_.server().requestCount(), 0u);
}

// Without usr, kind 5 keeps only projectKey: userKey and everything after it are dropped, and one
// alert names the missing key.
TEST_F(ServerRequestTest, MissingUsrAlertsAndSendsProjectKeyOnly) {
    auto config = defaultConfig();
    config["sdk_info"].erase("usr");
    writeConfig(config);
    auto r = sent(5);
    ASSERT_TRUE(r);
    EXPECT_EQ(keys(*r), std::vector<std::string>{"projectKey"});
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "TolvekSDKConfig 配置缺少 usr");
}

TEST_F(ServerRequestTest, ValuesArePercentEncodedAndDecodedByTheServer) {
    auto config = defaultConfig();
    config["sdk_info"]["app_Key"] = "a&b=c d/é";
    writeConfig(config);
    auto r = sent(1);
    EXPECT_EQ(r->param("appKey"), "a&b=c d/é");
    EXPECT_EQ(r->target.find("a&b"), std::string::npos);
}

// The screen is 320x480 points at scale 2. Width and height are sent in pixels, 640x960, and
// swapped to 960x640 for either landscape status-bar orientation.
TEST_F(ServerRequestTest, ScreenSizeAndHorizontalWindow) {
    ui::Screen::main().setBounds({0, 0, 320, 480});
    ui::Screen::main().setScale(2);
    struct Case {
        ui::InterfaceOrientation o;
        std::string w, h;
    } cases[] = {{ui::InterfaceOrientation::Portrait, "640", "960"},
                 {ui::InterfaceOrientation::PortraitUpsideDown, "640", "960"},
                 {ui::InterfaceOrientation::LandscapeLeft, "960", "640"},
                 {ui::InterfaceOrientation::LandscapeRight, "960", "640"}};
    for (const auto& c : cases) {
        ui::Application::shared().setStatusBarOrientation(c.o);
        auto r = sent(3);
        EXPECT_EQ(r->param("width"), c.w);
        EXPECT_EQ(r->param("height"), c.h);
    }
    // getScreenSizeForOriented reports points, not pixels: 320 here.
    EXPECT_EQ(Inner::getScreenSizeForOriented(0).width, 320);
    // isHorizontal follows the key window's frame, not the status bar. The window is still
    // portrait here, and only the 480x320 frame below turns it to "1".
    EXPECT_EQ(sent(8)->param("isHorizontal"), "0");
    window_->setFrame({0, 0, 480, 320});
    EXPECT_EQ(sent(8)->param("isHorizontal"), "1");
    // The device idiom alone decides the User-Agent.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(sent(1)->header("User-Agent"), "iPad");
}

// createQueryStringAssignSplit always starts with "/?". With empty separators it joins pairs with
// = and &, skips non-string values such as n:2, and writes a space as %20. ordered_json keeps the
// insertion order in the text. The ":" and ";" arguments take the place of = and &.
TEST_F(ServerRequestTest, QueryText) {
    EXPECT_EQ(Inner::createQueryStringAssignSplit(nlohmann::ordered_json::object(), {}, {}), "/?");
    nlohmann::ordered_json one = {{"a", "1"}};
    EXPECT_EQ(Inner::createQueryStringAssignSplit(one, {}, {}), "/?a=1");
    nlohmann::ordered_json mixed = {{"a", "1"}, {"n", 2}, {"b", "x y"}};
    EXPECT_EQ(Inner::createQueryStringAssignSplit(mixed, {}, {}), "/?a=1&b=x%20y");
    EXPECT_EQ(Inner::createQueryStringAssignSplit(mixed, ":", ";"), "/?a:1;b:x%20y");
}

// dataOf reads the body only. Success needs code to be the number 1000 and data to be present.
// Kind 1 also needs data to be an object, while kind 2 accepts an array. A failing code with a
// string message logs one multi-line error that names the kind's place, except for kind 4. A
// string code, a non-string message, a non-object body or text that isn't JSON fail without
// logging.
TEST_F(ServerRequestTest, ReadingRepliesTable) {
    const std::string failLine = "TolvekSDKServerError:{\n\tcode:1001\n\treason:x\n\tplace:审核开关\n}";
    struct Case {
        int type;
        std::string body;
        bool ok;
        std::string loggedLine;
    } cases[] = {
        {1, R"({"code":1000,"data":{"isInReviewing":0}})", true, ""},
        {1, R"({"code":1000})", false, ""},
        {1, R"({"code":1000,"data":[1]})", false, ""},
        {2, R"({"code":1000,"data":[1]})", true, ""},
        {1, R"({"code":1001,"message":"x"})", false, failLine},
        {2, R"({"code":7,"message":"m"})", false,
         "TolvekSDKServerError:{\n\tcode:7\n\treason:m\n\tplace:在线参数\n}"},
        {4, R"({"code":7,"message":"m"})", false, ""},
        {1, R"({"code":"1000","data":{}})", false, ""},
        {1, R"({"code":1001,"message":5})", false, ""},
        {1, "not json", false, ""},
        {1, "[1,2]", false, ""},
        {1, "", false, ""},
    };
    // The log is cleared for each case, under the lock the sink uses, so each case sees only its
    // own lines.
    for (const auto& c : cases) {
        {
            std::lock_guard lock(logMutex_);
            log_.clear();
        }
        core::HttpResponse response;
        response.status = 500; // the status is not looked at
        response.body = c.body;
        EXPECT_EQ(TolvekSDKServerReply::dataOf(response, c.type).has_value(), c.ok) << c.body;
        if (c.loggedLine.empty())
            EXPECT_TRUE(log().empty()) << c.body;
        else
            EXPECT_EQ(log(), std::vector<std::string>{c.loggedLine});
    }
    // A connect error makes the reply fail even though the body alone would be a success.
    core::HttpResponse refused;
    refused.error = core::HttpError::Connect;
    refused.body = R"({"code":1000,"data":{}})";
    EXPECT_FALSE(TolvekSDKServerReply::dataOf(refused, 1));
}

TEST_F(ServerRequestTest, ServerIsReachedOverHttpsUnlessASettingSaysOtherwise) {
    unsetenv("VELNORIT_SDKSERVER_BASE");
    EXPECT_EQ(Inner::getServerAPI().rfind("https://", 0), 0u) << Inner::getServerAPI();
    EXPECT_EQ(Inner::getSDKRequestByTypeWithObj(1, nullptr)->url.rfind("https://", 0), 0u);
    ASSERT_TRUE(core::Files::writeAtomic(home_.path() / "Settings.json",
                                         R"({"sdkServer.base": "http://10.1.2.3:8080/"})"));
    EXPECT_EQ(Inner::getSDKRequestByTypeWithObj(2, nullptr)
                  ->url.rfind("http://10.1.2.3:8080/api/getParameters/?", 0),
              0u);
}

TEST_F(ServerRequestTest, EveryRequestHasShortTimeouts) {
    // A dead server holds each of the serial start-up fetches for at most this long.
    for (int type : {0, 1, 2, 3, 4, 5, 8}) {
        // "ACT1" is passed so that kind 0 builds a request too. The timeout must be positive and
        // at most 15 seconds.
        auto request = Inner::getSDKRequestByTypeWithObj(type, "ACT1");
        ASSERT_TRUE(request) << type;
        EXPECT_GT(request->connectTimeout, 0) << type;
        EXPECT_GT(request->timeout, 0) << type;
        EXPECT_LE(request->timeout, 15) << type;
    }
}
