#include "platform/core/UserDefaults.h"
#include "tests/sdkvideo/VideoFixture.h"

using nlohmann::json;
using Reports = std::vector<std::pair<int, bool>>;

class VideoExtendTest : public VideoFixture {
  protected:
    // Plays once with the module's own choice; which networks were asked
    // (their stand-ins refuse: nothing is loaded) and what was stored.
    struct Outcome {
        bool result;
        size_t askedA, askedB;
        json platform;
    };
    Outcome play(long r, bool readyA, bool readyB) {
        draw = r;
        module()->networkAdPlayableChanged(readyA);
        readyB ? module()->networkAdsFetchCompleted() : module()->networkAdsFetchFailed();
        auto& defaults = core::UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey("tolveksdkvideoPlat");
        size_t a = networkA()->log().size(), b = networkB()->log().size();
        bool result = module()->openVideoAdWithCompletionHandler(completion);
        auto count = [](const std::vector<std::string>& lines, size_t from, const char* call) {
            return size_t(std::count(lines.begin() + long(from), lines.end(), std::string(call)));
        };
        return {result, count(networkA()->log(), a, "playAd"), count(networkB()->log(), b, "show"),
                defaults.objectForKey("tolveksdkvideoPlat")};
    }
};

TEST_F(VideoExtendTest, ShareAndDrawPickTheNetworkAndTheOtherOneStandsIn) {
    module()->preload(); // nothing loads: the clock stays put
    postPlatformConfig(platformConfig(30, 70));
    EXPECT_EQ(module()->networkAPercentage(), 30u);
    EXPECT_EQ(module()->networkBPercentage(), 70u);
    struct Case {
        long draw;
        bool readyA, readyB;
        bool result;
        size_t askedA, askedB;
        json platform;
    };
    const Case cases[] = {
        {29, true, true, true, 1, 0, 0},         // below the share: A first
        {30, true, true, true, 0, 1, 1},         // at the share: B first
        {129, true, true, true, 1, 0, 0},        // the draw counts mod 100
        {0, false, true, true, 0, 1, 1},         // A first, not ready: B
        {99, true, false, true, 1, 0, 0},        // B first, not ready: A
        {5, false, false, false, 0, 0, nullptr}, // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        Outcome o = play(c.draw, c.readyA, c.readyB);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.askedA, c.askedA);
        EXPECT_EQ(o.askedB, c.askedB);
        EXPECT_EQ(o.platform, c.platform);
    }
    // Only the last request found nothing: one toast, and no report ever (no video started).
    EXPECT_EQ(toastCount(), 1u);
    EXPECT_EQ(toastText(), "暂时没有可播放的视频!");
    EXPECT_TRUE(reports.empty());
}

TEST_F(VideoExtendTest, WithoutAPlatformConfigurationEveryRequestAsksNetworkBFirst) {
    module()->preload();
    Outcome o = play(0, true, true);
    EXPECT_EQ(std::make_pair(o.askedA, o.askedB), std::make_pair(size_t(0), size_t(1)));
    o = play(0, true, false);
    EXPECT_EQ(std::make_pair(o.askedA, o.askedB), std::make_pair(size_t(1), size_t(0)));
    EXPECT_EQ(o.platform, 0);
}

TEST_F(VideoExtendTest, AVideoFromTheButtonHidesItStartsTheCooldownAndReportsTheReward) {
    module()->setTitleString("看视频");
    startNetworks(1, 0);
    ASSERT_TRUE(module()->networkAReady());
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    // The video started: (0, NO), the button is gone, the cooldown runs.
    EXPECT_TRUE(networkA()->shownVideo());
    EXPECT_EQ(reports, (Reports{{0, false}}));
    EXPECT_FALSE(module()->adTouch());
    EXPECT_EQ(module()->seconds(), 60);
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().objectForKey("tolveksdkvideoPlat"), 0);
    // Shown again at once, the caption counts down from 60.
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    EXPECT_EQ(caption(), "00:60");
    module()->hideVideoAdBtn();

    // Network A closes after the video's 5 seconds: the button is back on the
    // root screen with the countdown before the app hears (1, YES).
    advance(5.0);
    EXPECT_FALSE(networkA()->shownVideo());
    EXPECT_EQ(reports, (Reports{{0, false}, {1, true}}));
    EXPECT_EQ(logCount("成功观看视频后退出"), 1u);
    ASSERT_TRUE(module()->adTouch());
    EXPECT_EQ(module()->adTouch()->superview(), root->view());
    EXPECT_EQ(caption(), "00:55");

    // A tap during the cooldown asks no network; the tap area comes back on.
    size_t asked = networkA()->log().size();
    ASSERT_TRUE(driver.tap(tapArea()));
    EXPECT_FALSE(tapArea()->isEnabled());
    EXPECT_EQ(toastText(), "倒计时结束后方可再次观看!");
    settle();
    EXPECT_TRUE(tapArea()->isEnabled());
    EXPECT_EQ(networkA()->log().size(), asked);

    advance(46.0);
    EXPECT_EQ(caption(), "00:09");
    advance(9.0);
    EXPECT_EQ(caption(), "看视频");
    EXPECT_EQ(module()->seconds(), 0);
    EXPECT_FALSE(module()->gobalTimer());
}

// The cooldown counts in the default mode only (it stands still while a
// list is dragged), and a tap is refused down to its last second.
TEST_F(VideoExtendTest, TheCooldownPausesWhileAListIsDraggedAndRefusesToItsLastSecond) {
    startNetworks(1, 0);
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    ASSERT_EQ(module()->seconds(), 60);
    core::RunLoop::main().setMode(core::RunLoopMode::Tracking);
    advance(10.0);
    EXPECT_EQ(module()->seconds(), 60);
    core::RunLoop::main().setMode(core::RunLoopMode::Default);
    settle(); // the missed ticks count once
    EXPECT_EQ(caption(), "00:59");
    advance(58.0);
    ASSERT_EQ(caption(), "00:01");
    ASSERT_TRUE(module()->networkAReady());

    size_t asked = networkA()->log().size();
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    EXPECT_EQ(toastText(), "倒计时结束后方可再次观看!");
    EXPECT_EQ(networkA()->log().size(), asked);
    advance(1.0);
    EXPECT_EQ(module()->seconds(), 0);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    EXPECT_TRUE(networkA()->shownVideo());
}

TEST_F(VideoExtendTest, TheReportsGoToTheLatestRegistrationAndTheButtonIsBackBeforeTheEnd) {
    startNetworks(1, 0);
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    // A later registration receives the end of the video that started before it.
    Reports late;
    bool buttonBackFirst = false;
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, [&](int state, bool success) {
        late.emplace_back(state, success);
        buttonBackFirst = module()->adTouch() && module()->adTouch()->superview() == root->view();
    });
    module()->hideVideoAdBtn();
    advance(5.0);
    EXPECT_EQ(reports, (Reports{{0, false}}));
    EXPECT_EQ(late, (Reports{{1, true}}));
    EXPECT_TRUE(buttonBackFirst);
}

TEST_F(VideoExtendTest, ASkippedNetworkBVideoEarnsNothingAndSaysWhy) {
    networkB()->setSkips(true);
    startNetworks(0, 1);
    ASSERT_TRUE(module()->networkBReady());
    EXPECT_TRUE(module()->videoValid());
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    EXPECT_EQ(reports, (Reports{{0, false}}));
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().objectForKey("tolveksdkvideoPlat"), 1);
    advance(1.0); // the user skips after a second
    EXPECT_EQ(reports, (Reports{{0, false}, {1, false}}));
    EXPECT_EQ(toastText(), "跳过视频无法获得奖励!");
    EXPECT_EQ(logCount("视频播放结束: 跳过"), 1u);

    // Watched to the end, the next one pays (the button is back; the cooldown refuses until it ends).
    networkB()->setSkips(false);
    advance(60.0);
    ASSERT_TRUE(module()->networkBReady());
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    advance(5.0);
    EXPECT_EQ(reports, (Reports{{0, false}, {1, false}, {0, false}, {1, true}}));
    EXPECT_EQ(logCount("视频播放结束: 正常看完"), 1u);
}

// Network A's close tells whether the video was watched to the end: a
// skipped one earns nothing and says why, as with network B, and a close
// that does not say so earns nothing either.
TEST_F(VideoExtendTest, ASkippedNetworkAVideoEarnsNothingAndSaysWhy) {
    networkA()->setSkips(true);
    startNetworks(1, 0);
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    advance(1.0); // the user skips after a second
    EXPECT_EQ(reports, (Reports{{0, false}, {1, false}}));
    EXPECT_EQ(toastText(), "跳过视频无法获得奖励!");
    EXPECT_EQ(logCount("成功观看视频后退出"), 0u);

    const std::pair<json, bool> closes[] = {
        {{{"completedView", true}}, true},
        {{{"completedView", 1}}, true},
        {{{"completedView", false}}, false},
        {{{"completedView", "true"}}, false},
        {json::object(), false},
        {nullptr, false},
    };
    for (const auto& [viewInfo, watched] : closes) {
        SCOPED_TRACE(viewInfo.dump());
        module()->networkAdWillClose(viewInfo, false);
        EXPECT_EQ(reports.back(), std::make_pair(1, watched));
    }
}

TEST_F(VideoExtendTest, ADirectPlayLeavesTheButtonAndTheCooldownAlone) {
    startNetworks(1, 0);
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, nullptr);
    auto button = module()->adTouch();
    EXPECT_TRUE(module()->openVideoAdWithCompletionHandler(completion));
    EXPECT_TRUE(module()->isDirect());
    settle();
    EXPECT_EQ(reports, (Reports{{0, false}}));
    EXPECT_EQ(module()->adTouch(), button);
    EXPECT_EQ(button->superview(), window);
    EXPECT_EQ(module()->seconds(), 0);
    advance(5.0);
    EXPECT_EQ(reports, (Reports{{0, false}, {1, true}}));
    EXPECT_EQ(module()->adTouch(), button);
    EXPECT_EQ(button->superview(), window);
    EXPECT_FALSE(module()->gobalTimer());
}

TEST_F(VideoExtendTest, NetworkAFailingToPlayReportsNothing) {
    startNetworks(1, 0);
    networkA()->setFillRate(0);
    module()->showVideoAdBtnWithViewWithCompletionHandler(window, completion);
    // The module still believes A is ready while A has nothing: A refuses.
    networkA()->startVideoNetwork("OTHER");
    module()->networkAdPlayableChanged(true);
    ASSERT_TRUE(driver.tap(tapArea()));
    settle();
    EXPECT_EQ(logCount("VideoAdNetworkA play error: No ad is ready to play."), 1u);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(module()->seconds(), 0);
    EXPECT_TRUE(module()->adTouch()->superview());
}

// Id precedence: the ad server's ids, else the configuration file's, else
// the platform ad configuration's (only once preload found no file id).

TEST_F(VideoExtendTest, AdServerIdsSurviveTheFileAndThePlatformConfiguration) {
    module()->setNetworkAAppId("SERVER-A");
    module()->setNetworkBGameId("SERVER-B");
    module()->preload();
    postPlatformConfig(platformConfig(50, 50));
    module()->preload();
    EXPECT_EQ(networkA()->appId(), "SERVER-A");
    EXPECT_EQ(networkB()->gameId(), "SERVER-B");
    EXPECT_TRUE(networkA()->isLoggingEnabled());
}

TEST_F(VideoExtendTest, TheFileGivesTheIdsTheServerDidNotAndThePlatformConfigurationAddsNone) {
    module()->setNetworkBGameId("SERVER-B");
    module()->preload();
    EXPECT_EQ(networkA()->appId(), "FILE-A");
    EXPECT_EQ(networkB()->gameId(), "SERVER-B");
    postPlatformConfig(platformConfig(50, 50));
    EXPECT_EQ(module()->networkAAppId(), "FILE-A");
}

TEST_F(VideoExtendTest, ThePlatformConfigurationFillsIdsTheFileLackedAndIsReadOnce) {
    writeConfig({{"sdk_info", {{"app_Key", "KEY1"}}}});
    module()->preload();
    EXPECT_EQ(networkA()->appId(), "");
    EXPECT_EQ(networkB()->gameId(), "");
    // B's entry has no usable configuration: its share counts, its id does not.
    json adconfig = platformConfig(40, 60);
    adconfig[0]["platformAdRatios"][1]["configuration"] = json::array();
    adconfig.push_back("not a scene");
    postPlatformConfig(adconfig);
    EXPECT_EQ(module()->networkAAppId(), "CFG-A");
    EXPECT_EQ(module()->networkBGameId(), std::nullopt);
    EXPECT_EQ(module()->networkAPercentage(), 40u);
    EXPECT_EQ(module()->networkBPercentage(), 60u);
    // The networks start with it at the next preload; a second configuration is not read.
    EXPECT_EQ(networkA()->appId(), "");
    postPlatformConfig(platformConfig(90, 10, "LATER-A", "LATER-B"));
    EXPECT_EQ(module()->networkAPercentage(), 40u);
    module()->preload();
    EXPECT_EQ(networkA()->appId(), "CFG-A");
}

TEST_F(VideoExtendTest, APlatformConfigurationBeforePreloadGivesSharesButNoIds) {
    writeConfig(json::object());
    module();
    postPlatformConfig(platformConfig(25, 75));
    module()->preload();
    EXPECT_EQ(module()->networkAPercentage(), 25u);
    EXPECT_EQ(networkA()->appId(), "");
    EXPECT_EQ(module()->networkAAppId(), std::nullopt);
}

// Network A's share as the platform configuration gives it: a whole number
// (a negative one reads as unsigned, so A always goes first); a share that
// is no whole number skips its entry, id and all; a missing one is 0.
TEST_F(VideoExtendTest, AShareIsReadAsAWholeNumberOrItsEntryIsSkipped) {
    writeConfig({{"sdk_info", {{"app_Key", "KEY1"}}}});
    const std::optional<std::string> skipped;
    struct Case {
        const char* name;
        std::optional<json> ratio; // nullopt: no "ratio" at all
        unsigned long share;
        std::optional<std::string> id;
    } cases[] = {
        {"30", 30, 30, "CFG-A"},
        {"text 50", "50", 50, "CFG-A"},
        {"missing", std::nullopt, 0, "CFG-A"},
        {"12.9", 12.9, 12, "CFG-A"},
        {"1000", 1000, 1000, "CFG-A"},
        {"negative", -1, static_cast<unsigned long>(-1), "CFG-A"},
        {"null", json(nullptr), 0, skipped},
        {"text x", "x", 0, skipped},
        {"empty text", "", 0, skipped},
        {"1e300", 1e300, 0, skipped},
        {"2^64", json::parse("18446744073709551616"), 0, skipped},
        {"list", json::array({50}), 0, skipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TolvekSDKVideoExtend::resetForTesting();
        module()->preload();
        json adconfig = platformConfig(0, 70);
        json& entryA = adconfig[0]["platformAdRatios"][0];
        if (c.ratio)
            entryA["ratio"] = *c.ratio;
        else
            entryA.erase("ratio");
        postPlatformConfig(adconfig);
        EXPECT_EQ(module()->networkAPercentage(), c.share);
        EXPECT_EQ(module()->networkAAppId(), c.id);
        // Network B's entry beside it is read all the same.
        EXPECT_EQ(module()->networkBPercentage(), 70u);
        EXPECT_EQ(module()->networkBGameId(), "CFG-B");
    }
}

TEST_F(VideoExtendTest, TheCountdownCaptionHasTwoDigits) {
    const std::pair<long, const char*> cases[] = {{60, "00:60"}, {59, "00:59"}, {11, "00:11"}, {10, "00:10"},
                                                  {9, "00:09"},  {1, "00:01"},  {0, "00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TolvekSDKVideoExtend::countdownText(seconds), text) << seconds;
}

// A network's id is the text "value" of the first object of its entry's
// "configuration" list; any other shape gives no id, and its share counts.
TEST_F(VideoExtendTest, AnIdIsOnlyTheTextValueOfTheFirstConfiguration) {
    writeConfig({{"sdk_info", {{"app_Key", "KEY1"}}}});
    const std::optional<std::string> none;
    struct Case {
        const char* name;
        json configuration;
        std::optional<std::string> id;
    } cases[] = {
        {"first object", json::array({{{"value", "ID"}}, {{"value", "LATER"}}}), "ID"},
        {"empty list", json::array(), none},
        {"a text first", json::array({"ID", {{"value", "LATER"}}}), none},
        {"a number first", json::array({5}), none},
        {"a list first", json::array({json::array({{{"value", "ID"}}})}), none},
        {"a number value", json::array({{{"value", 5}}}), none},
        {"an object, not a list", {{"value", "ID"}}, none},
        {"a text", "ID", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TolvekSDKVideoExtend::resetForTesting();
        module()->preload();
        json adconfig = platformConfig(30, 70);
        adconfig[0]["platformAdRatios"][0]["configuration"] = c.configuration;
        postPlatformConfig(adconfig);
        EXPECT_EQ(module()->networkAAppId(), c.id);
        EXPECT_EQ(module()->networkAPercentage(), 30u);
    }
}
