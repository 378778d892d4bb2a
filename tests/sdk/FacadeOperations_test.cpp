/*
 * Tests the TolvekSDK facade's recommend-wall, tools, mediation, Ovix and video operations, with
 * RecordingModule objects registered under the class names the facade looks up, or with nothing
 * registered. Each test starts the shared instance through startSDK and ends with waitForStartup,
 * so the start-up fetches cannot run past the test. Review state is changed by posting the
 * review-switch notification and then settling the main queue, after which the next call sees the
 * new state. Several tests repeat an operation on a separately constructed TolvekSDK to show that
 * only the default instance reaches the modules or draws views.
 */
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "platform/ui/ViewController.h"
#include "tests/sdk/RecordingModule.h"
#include "tests/sdk/SdkFixture.h"

using nlohmann::json;
using standins::SdkServerStandIn;

// The facade's promotion, tools and optional-module operations, with the
// modules registered by name or left out.
class FacadeOperationsTest : public SdkFixture {
  protected:
    // Sets up the recorder before defaultSDK so that a fetched-all-data notification posted during
    // start-up is already caught.
    std::shared_ptr<TolvekSDK> startSDK() {
        fetched_ = recordNotifications(TolvekSDKFetchedAllDataNotification);
        return TolvekSDK::defaultSDK();
    }
    // The start-up fetches end before the test does.
    void waitForStartup() {
        // Pumps with a limit of 20 until the recorder holds an entry, and fails the test if none
        // arrives.
        ASSERT_TRUE(pump([&] { return !fetched_->empty(); }, 20));
    }
    // Posts isReview false and settles, so observers have switched the facade out of review before
    // the next operation runs.
    void leaveReview() {
        core::NotificationCenter::defaultCenter().post(TolvekSDKReviewSwitchNotification,
                                                       {{"isReview", false}});
        settle();
    }

    // Filled by the recorder set up in startSDK, and empty until the start-up fetches report
    // completion.
    std::shared_ptr<std::vector<std::string>> fetched_;
};

TEST_F(FacadeOperationsTest, RecommendWallHandlersGetNilAtOnceAndTheListWhenItArrives) {
    json list = json::array({{{"showName", "A"}, {"category", 0}}, {{"showName", "B"}, {"flag", 4}}});
    server_.succeed(SdkServerStandIn::kRecommends, list);
    // A slow first reply keeps the list away while the early handlers are given.
    server_.reply(SdkServerStandIn::kReview, standins::ScriptedReply::json("{}").withDelay(0.3));
    auto sdk = startSDK();
    std::vector<json> first, second, late;
    sdk->getRecommendWallData([&](const json& items, const json& error) {
        EXPECT_TRUE(error.is_null());
        first.push_back(items);
    });
    sdk->getRecommendWallData([&](const json& items, const json&) { second.push_back(items); });
    // A null handler is accepted and adds nothing to either vector.
    sdk->getRecommendWallData(nullptr);
    EXPECT_EQ(first, std::vector<json>{nullptr});
    EXPECT_EQ(second, std::vector<json>{nullptr});
    waitForStartup();
    settle();
    // Each early handler gets exactly two calls: nil at registration, then the list once the fetch
    // finishes.
    EXPECT_EQ(first, (std::vector<json>{nullptr, list}));
    EXPECT_EQ(second, (std::vector<json>{nullptr, list}));
    // Once the list is there, a handler is called once, with it.
    sdk->getRecommendWallData([&](const json& items, const json&) { late.push_back(items); });
    EXPECT_EQ(late, std::vector<json>{list});
    // Two early handlers and one late one still produce a single fetch, which carries userKey
    // usr1.
    auto r = server_.server().requestsTo(SdkServerStandIn::kRecommends);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].param("userKey"), "usr1");
    // A TolvekSDK other than the default instance never calls the handler, so late keeps its one
    // entry.
    TolvekSDK other;
    other.getRecommendWallData([&](const json& items, const json&) { late.push_back(items); });
    EXPECT_EQ(late.size(), 1u);
}

TEST_F(FacadeOperationsTest, RecommendWallHandlerGetsOnlyNilWhenTheListNeverComes) {
    // A list that is not an array counts as a failed fetch.
    server_.succeed(SdkServerStandIn::kRecommends, {{"showName", "A"}});
    auto sdk = startSDK();
    std::vector<json> got;
    sdk->getRecommendWallData([&](const json& items, const json&) { got.push_back(items); });
    waitForStartup();
    settle();
    // The early nil is the only call, because no second call follows a failed fetch.
    EXPECT_EQ(got, std::vector<json>{nullptr});
}

TEST_F(FacadeOperationsTest, NativeWallIsAddedOnlyOutsideReview) {
    auto root = std::make_shared<ui::ViewController>();
    window_->setRootViewController(root);
    int made = 0;
    // Counts how often the facade asks for a wall view; each view is 320 by 568.
    TolvekSDK::setRecommendWallViewFactory([&] {
        ++made;
        return ui::View::make({0, 0, 320, 568});
    });
    auto sdk = startSDK();
    size_t before = root->view()->subviews().size();
    // In review the factory is not asked and no subview is added.
    sdk->openNativeReconmendWall();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(root->view()->subviews().size(), before);
    leaveReview();
    sdk->openNativeReconmendWall();
    sdk->openNativeReconmendWall();
    // Outside review each call makes a new view and adds it, so two calls give two views and two
    // more subviews.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(root->view()->subviews().size(), before + 2);
    TolvekSDK other;
    other.openNativeReconmendWall();
    EXPECT_EQ(made, 2);
    // Clearing the factory matters because its lambda holds a reference to the local made, which
    // ends with this test.
    TolvekSDK::setRecommendWallViewFactory(nullptr);
    waitForStartup();
}

TEST_F(FacadeOperationsTest, ToolsOperationsForwardToTheToolsClass) {
    auto sdk = startSDK();
    std::vector<std::optional<std::string>> series;
    auto handler = [&](const std::optional<std::string>& text) { series.push_back(text); };
    // Absent tools class: nothing happens.
    sdk->getTolvekSeriesRecommends(handler);
    sdk->openMoreGameView();
    sdk->openInnerBrowserWithUrlStringWithHeaders("http://a.com", json::object());
    sdk->openRecommendWebView();
    EXPECT_TRUE(series.empty());

    RecordingModule tools;
    // Registers three of the facade's selectors as class methods; openRecommendWebView is not
    // called after this point.
    tools.registerClassMethods("com_corvantis_veltrumTools", {"getTolvekSeriesRecommends", "showMoreGameView",
                                                              "openInnerBrowserAndHeaders"});
    sdk->getTolvekSeriesRecommends(handler);
    sdk->openMoreGameView();
    sdk->openInnerBrowserWithUrlStringWithHeaders("http://a.com/p?q=1", {{"Referer", "x"}});
    EXPECT_EQ(tools.calls(), (std::vector<std::string>{
                                 "getTolvekSeriesRecommends <block>", "showMoreGameView",
                                 R"(openInnerBrowserAndHeaders "http://a.com/p?q=1" {"Referer":"x"})"}));
    // The block given to the tools class passes the series text on to the handler.
    using Block = TolvekSDKSeriesHandler;
    // The first recorded call is getTolvekSeriesRecommends, and its first argument is the block
    // the facade made from handler.
    auto args = tools.argsOf(0);
    auto block = args.at(0).blockAs<Block>();
    ASSERT_TRUE(block);
    (*block)(R"([{"name":"s"}])");
    (*block)(std::nullopt);
    // Both a text and nullopt reach the handler unchanged and in order.
    EXPECT_EQ(series, (std::vector<std::optional<std::string>>{R"([{"name":"s"}])", std::nullopt}));

    TolvekSDK other;
    other.openMoreGameView();
    other.getTolvekSeriesRecommends(handler);
    // The non-default instance adds no calls, so the count stays at the three above.
    EXPECT_EQ(tools.calls().size(), 3u);
    waitForStartup();
}

TEST_F(FacadeOperationsTest, RecommendWebViewOpensTheBuiltRequestInTheInnerBrowser) {
    auto sdk = startSDK();
    waitForStartup();
    RecordingModule tools;
    tools.registerClassMethods("com_corvantis_veltrumTools", {"openInnerBrowserAndHeaders"});
    sdk->openRecommendWebView();
    ASSERT_EQ(tools.calls().size(), 1u);
    auto args = tools.argsOf(0);
    ASSERT_TRUE(args.at(0).data.is_string());
    std::string url = args[0].data.get<std::string>();
    // An rfind from position 0 checks that the URL starts with the server base followed by the
    // recommends-web path and a query.
    EXPECT_EQ(url.rfind(server_.baseUrl() + "/api/getRecommendsWeb/?", 0), 0u) << url;
    for (const char* pair :
         {"appKey=KEY1", "appSecret=SEC1", "channelKey=chan", "versionName=1.0", "isHorizontal=0"})
        EXPECT_NE(url.find(pair), std::string::npos) << pair;
    // The headers given to the inner browser are only a User-Agent of iPhone.
    EXPECT_EQ(args.at(1).data, (json{{"User-Agent", "iPhone"}}));
    // The URL is only handed to the browser; the facade sends nothing to that endpoint itself.
    EXPECT_EQ(server_.server().requestsTo(SdkServerStandIn::kRecommendsWeb).size(), 0u);

    // No application key: no request, the configuration alert, and a nil URL for the browser.
    writeConfig({{"AppInfo", {{"channel", "c"}}}});
    sdk->openRecommendWebView();
    ASSERT_EQ(tools.calls().size(), 2u);
    EXPECT_TRUE(tools.argsOf(1).at(0).isNil());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

TEST_F(FacadeOperationsTest, BannerAndInterstitialGoToTheMediationHelper) {
    auto sdk = startSDK();
    // Absent helper: nothing happens.
    sdk->swapBannerPositionMargin(2, "m");
    sdk->removeBanner();
    sdk->showInstitialAd();
    sdk->showInstitialAdWithSceneKey("k");

    RecordingModule helper;
    helper.registerAs("sdkMogoHelper", "shareHelper",
                      {"swapBannerPosMargin", "removeBanner", "showInstitialAd",
                       "showInstitialAdWithSceneKey", "hasbeenSetPos", "setHasbeenSetPos"});
    // Each case holds the operation, the answer the helper gives to hasbeenSetPos, and the calls
    // the helper must record.
    struct Case {
        std::function<void()> operation;
        json positionMarked;
        std::vector<std::string> calls;
    } cases[] = {
        {[&] {
             sdk->swapBannerPositionMargin(2, {{"top", 10}});
         },
         false,
         {R"(swapBannerPosMargin 2 {"top":10})", "hasbeenSetPos", "setHasbeenSetPos true"}},
        {[&] { sdk->swapBannerPositionMargin(1, nullptr); },
         true,
         {"swapBannerPosMargin 1 nil", "hasbeenSetPos"}},
        {[&] { sdk->removeBanner(); }, nullptr, {"removeBanner", "hasbeenSetPos", "setHasbeenSetPos true"}},
        {[&] { sdk->removeBanner(); }, 1, {"removeBanner", "hasbeenSetPos"}},
        {[&] { sdk->showInstitialAd(); }, nullptr, {"showInstitialAd"}},
        {[&] { sdk->showInstitialAdWithSceneKey("level2"); },
         nullptr,
         {R"(showInstitialAdWithSceneKey "level2")"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Clearing first keeps calls from the previous case out of this comparison.
        helper.clear();
        helper.answers["hasbeenSetPos"] = core::Value(cases[i].positionMarked);
        cases[i].operation();
        EXPECT_EQ(helper.calls(), cases[i].calls) << i;
    }
    helper.clear();
    TolvekSDK other;
    other.removeBanner();
    other.showInstitialAd();
    // The non-default instance reaches no helper method.
    EXPECT_TRUE(helper.calls().empty());
    waitForStartup();
}

TEST_F(FacadeOperationsTest, OvixButtonOnlyOutsideReview) {
    auto sdk = startSDK();
    leaveReview();
    // Absent module, review over: nothing happens.
    sdk->showOvixButtonWithPositionAndY(1, 2);
    sdk->removeOvixButton();

    RecordingModule ovix;
    ovix.registerAs("OvixOperator", "getHelper", {"showOvixBtnXAndY", "removeOvixBtn"});
    core::NotificationCenter::defaultCenter().post(TolvekSDKReviewSwitchNotification, {{"isReview", true}});
    settle();
    sdk->showOvixButtonWithPositionAndY(10.5, 20);
    sdk->removeOvixButton();
    EXPECT_TRUE(ovix.calls().empty());
    // accessorCalls counts calls to getHelper; zero shows that in review the module is not even
    // looked up.
    EXPECT_EQ(ovix.accessorCalls, 0);
    leaveReview();
    sdk->showOvixButtonWithPositionAndY(10.5, 20);
    sdk->removeOvixButton();
    // The y argument arrives as a double, so 20 is recorded as 20.0.
    EXPECT_EQ(ovix.calls(), (std::vector<std::string>{"showOvixBtnXAndY 10.5 20.0", "removeOvixBtn"}));
    waitForStartup();
}

TEST_F(FacadeOperationsTest, StartUpStartsThePresentOptionalModules) {
    RecordingModule mediation, ovix, video;
    mediation.registerAs("sdkMogoHelper", "shareHelper", {"preLoadAd"});
    ovix.registerAs("OvixOperator", "getHelper", {});
    video.registerAs("TolvekSDKVideoExtend", "defaultExtend", {});
    // A class without the start-up selector is left alone.
    RecordingModule net;
    net.registerClassMethods("NSNetOperation", {"fetchVideoData"});
    startSDK();
    // The Ovix helper is made at once; the mediation and video modules after the current main-queue work.
    EXPECT_EQ(ovix.accessorCalls, 1);
    EXPECT_EQ(mediation.accessorCalls, 0);
    EXPECT_EQ(video.accessorCalls, 0);
    settle();
    // After settle the mediation module has been sent preLoadAd once and the video module has been
    // looked up once.
    EXPECT_EQ(mediation.calls(), std::vector<std::string>{"preLoadAd"});
    EXPECT_EQ(video.accessorCalls, 1);
    // NSNetOperation lists fetchVideoData but not the start-up selector, so it gets no call.
    EXPECT_TRUE(net.calls().empty());
    waitForStartup();
}

TEST_F(FacadeOperationsTest, VideoOperationsGoToTheModuleAndTheStyledButtonToTheBridge) {
    auto sdk = startSDK();
    RecordingModule video, bridge;
    video.registerAs("TolvekSDKVideoExtend", "defaultExtend",
                     {"setTitleString", "showVideoAdBtnWithViewWithCompletionHandler",
                      "showVideoAdBtnWithCompletionHandler", "openVideoAdWithCompletionHandler",
                      "hideVideoAdBtn"});
    // openVideoAdwithCompletionHandler returns the module's answer, so answering true makes the
    // facade return true.
    video.answers["openVideoAdWithCompletionHandler"] = core::Value(json(true));
    auto view = ui::View::make({0, 0, 10, 10});
    TolvekSDKVideoCompletion completion = [](int, bool) {};
    sdk->setSystemVideoBtnTitle("看视频");
    sdk->showvideoAdBtnWithAttachViewAndCompletionHandler(view, completion);
    sdk->showvideoAdBtnWithCompletionHandler(completion);
    EXPECT_TRUE(sdk->openVideoAdwithCompletionHandler(completion));
    sdk->hideVideoAdBtn();
    // Each facade operation maps to one module selector, called in the order of the facade calls.
    EXPECT_EQ(video.calls(),
              (std::vector<std::string>{R"(setTitleString "看视频")",
                                        "showVideoAdBtnWithViewWithCompletionHandler <block> <block>",
                                        "showVideoAdBtnWithCompletionHandler <block>",
                                        "openVideoAdWithCompletionHandler <block>", "hideVideoAdBtn"}));

    // The styled button hides the current one, then goes to the bridge only when it answers.
    video.clear();
    // A class is registered under the bridge name but answers nothing, so the styled call only
    // hides the current button.
    core::ClassRegistry::shared().registerClass("TolvekSDKVideoExtendBridge",
                                                std::make_shared<core::Object>());
    sdk->showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
        1, 2, 3, 0.5f, 0.25f, 10, 20, nullptr);
    EXPECT_EQ(video.calls(), std::vector<std::string>{"hideVideoAdBtn"});
    bridge.registerClassMethods("TolvekSDKVideoExtendBridge", {"bridgeToshowVideoAdBtn"});
    sdk->showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
        1, 2, 3, 0.5f, 0.25f, 10, 20, nullptr);
    ASSERT_EQ(bridge.calls().size(), 1u);
    auto args = bridge.argsOf(0);
    // The parameters travel as one dictionary; 0.5f and 0.25f are exact in float, and the offsets
    // become doubles.
    EXPECT_EQ(args.at(0).data, (json{{"style", 1},
                                     {"ui", 2},
                                     {"model", 3},
                                     {"wstep", 0.5},
                                     {"hstep", 0.25},
                                     {"xoffset", 10.0},
                                     {"yoffset", 20.0}}));
    // Without a completion the bridge gets one that does nothing.
    auto handler = args[0].blockAs<TolvekSDKVideoCompletion>();
    ASSERT_TRUE(handler && *handler);
    (*handler)(1, true);
    waitForStartup();
}
