// The whole app against the stand-in servers of tools/, driven by host
// scripts through the host's own script runner, as a person would.
#include "tests/support/AppBoot.h"

#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRandom.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "app/CommentSlove.h"
#include "app/FunnySoundViewController.h"
#include "app/MoreViewController.h"
#include "app/VideoUnlockCounter.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/StandInVideoView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/ScriptParser.h"
#include "shell/ScriptRunner.h"
#include "tests/support/ScreenshotFolder.h"
#include "tools/standins/StandInServers.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Wall = TolvekSDKNativeRecommendWallView;

// A later run of the app (guide seen, rating given) booted against the
// stand-in servers of tools/, with the SDK's start-up data, the wall's
// pictures and a loaded video in place before a script runs.
class EndToEnd : public testsupport::AppBoot {
  protected:
    void SetUp() override {
        AppBoot::SetUp();
        servers_.install(); // in place of the fixture's own stand-ins
        services::AnalyticsService::shared().reset();
        core::UrlOpener::shared().setInstalledSchemes({});
        auto& defaults = core::UserDefaults::standardUserDefaults();
        defaults.setFloat("AppVersion", 3);
        defaults.setDate("goodAssessTime", kStartTime - 100);
        launch();
        ASSERT_TRUE(waitForSdkStartup());
        auto center = TolvekSDKServerCenter::defaultCenter();
        // The stand-in lists two banners, four featured and four popular apps.
        auto cached = [&](const char* list) {
            auto cache = center->recommendWallCache();
            return cache.is_object() && cache.contains(list) ? cache[list].size() : 0;
        };
        ASSERT_TRUE(pump([&] {
            return cached("bannerItems") == 2 && cached("goodItems") == 4 && cached("hotItems") == 4 &&
                   servers_.adServer().paths().size() >= 2;
        })) << "the wall's pictures and the ad server's configurations";
        advance(2); // the splash goes, the networks load their first videos
        ASSERT_TRUE(TolvekSDKVideoExtend::defaultExtend()->videoValid());
    }

    // Runs a host script; false (with the runner's complaints) when a step failed.
    ::testing::AssertionResult play(const std::string& script) {
        auto parsed = ScriptParser::parse(script);
        if (!parsed.ok()) return ::testing::AssertionFailure() << parsed.errors.front();
        ScriptRunner::Options options;
        options.fast = true;
        options.outDir = testsupport::screenshotFolder(home_.path() / "screenshots");
        std::string complaints;
        ScriptRunner runner(
            options, [](const std::string&) {}, [&](const std::string& e) { complaints += e + "\n"; });
        if (!runner.run(parsed.commands)) return ::testing::AssertionFailure() << complaints;
        return ::testing::AssertionSuccess();
    }

    template <class T> std::shared_ptr<T> shown() {
        std::shared_ptr<T> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (auto match = std::dynamic_pointer_cast<T>(v)) found = match;
            for (const auto& s : v->subviews())
                walk(s);
        };
        walk(ui::Application::shared().keyWindow());
        return found;
    }
    // "title|message" of each alert shown.
    static std::vector<std::string> alerts() {
        std::vector<std::string> shown;
        for (const auto& a : ui::AlertView::visibleAlerts())
            shown.push_back(a->title() + "|" + a->message());
        return shown;
    }
    static std::string pointsText(MoreViewController& more) {
        more.mainTableView->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Middle, false);
        auto label = more.pointsLabel();
        return label ? label->text() : "<no label>";
    }

    StandInServers servers_;
};

// The library's video button plays a stand-in video; when it ends with its
// reward, one more pack is listed and "解锁成功" says so.
TEST_F(EndToEnd, VideoEndingWithItsRewardUnlocksOneMorePack) {
    ASSERT_TRUE(play("tap action:FunnyVelnoritAction:\n"
                     "wait 1\n"
                     "tap #999\n"
                     "wait 1\n"
                     "screenshot e2e-video.png\n"));
    auto library = std::dynamic_pointer_cast<FunnySoundViewController>(topScreen());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->visiblePackCount(), 4);
    ASSERT_TRUE(shown<services::StandInVideoView>()) << "a stand-in video plays";

    ASSERT_TRUE(play("wait 6\n"));
    EXPECT_FALSE(shown<services::StandInVideoView>());
    EXPECT_EQ(alerts(), std::vector<std::string>{"解锁成功|成功解锁一个新系列!"});
    EXPECT_EQ(VideoUnlockCounter::value(), 1);
    EXPECT_EQ(library->visiblePackCount(), 5);
    ASSERT_TRUE(play("tap \"确定\"\nwait 1\n"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // The fifth pack's row answers a tap.
    ASSERT_TRUE(play("tap \"游戏音效\"\nwait 1\n"));
    EXPECT_EQ(library->numOfList(), 5);
}

// A skipped video of network B earns nothing: no alert, still four packs.
// (Network A reports every close as watched.)
TEST_F(EndToEnd, SkippedVideoUnlocksNothing) {
    TolvekSDKRandom::setSourceForTesting([] { return 99L; }); // past A's share: network B plays
    setenv("VELNORIT_VIDEONETWORKB_SKIP", "1", 1);
    ASSERT_TRUE(play("tap action:FunnyVelnoritAction:\n"
                     "wait 1\n"
                     "tap #999\n"
                     "wait 7\n"));
    auto library = std::dynamic_pointer_cast<FunnySoundViewController>(topScreen());
    ASSERT_TRUE(library);
    EXPECT_FALSE(shown<services::StandInVideoView>());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(VideoUnlockCounter::value(), 0);
    EXPECT_EQ(library->visiblePackCount(), 4);
    unsetenv("VELNORIT_VIDEONETWORKB_SKIP");
    TolvekSDKRandom::setSourceForTesting({});
}

// Home's wall button opens the wall with the stand-in's apps, in its order.
TEST_F(EndToEnd, HomeWallButtonOpensTheWallWithTheStandInsApps) {
    ASSERT_TRUE(play("tap action:showADWall:\nwait 1\n"));
    auto wall = shown<Wall>();
    ASSERT_TRUE(wall);
    std::vector<std::string> tiles;
    ASSERT_TRUE(pump([&] {
        tiles.clear();
        for (int tag : {Wall::kGoodRowTag, Wall::kHotRowTag})
            for (const auto& tile : wall->viewWithTag(tag)->subviews())
                for (const auto& part : tile->subviews())
                    if (auto label = std::dynamic_pointer_cast<ui::Label>(part))
                        tiles.push_back(label->text());
        return tiles.size() == 8;
    })) << ::testing::PrintToString(tiles);
    EXPECT_EQ(tiles, (std::vector<std::string>{"节拍大师", "单词卡片", "天气小助手", "拼图乐园", "跑酷达人",
                                               "消消乐", "记账本", "涂鸦板"}));
    EXPECT_EQ(wall->viewWithTag(Wall::kBannerTag)->subviews().size(), 2u);
    ASSERT_TRUE(play("screenshot e2e-wall.png\n"));
}

// Home -> More -> the stand-in's offer -> its page -> installed while away ->
// back: its points once, and the balance row shows them.
TEST_F(EndToEnd, OfferInstalledWhileAwayIsAwardedOnce) {
    ASSERT_TRUE(play("tap action:aboutAction:\nwait 1\n"));
    auto more = std::dynamic_pointer_cast<MoreViewController>(topScreen());
    ASSERT_TRUE(more);
    EXPECT_EQ(pointsText(*more), "当前积分：0    ");

    ASSERT_TRUE(play(std::string("tap \"") + StandInServers::kOfferName + "\"\n" +
                     "tap \"确定\"\n"
                     "background\n"
                     "install starrun\n"
                     "wait 30\n"
                     "foreground\n"
                     "wait 1\n"));
    EXPECT_EQ(CommentSlove::scroes(), StandInServers::kOfferPoints);
    EXPECT_EQ(alerts(), std::vector<std::string>{"温馨提示|恭喜你获得了50积分!"});
    EXPECT_EQ(pointsText(*more), "当前积分:50");

    ASSERT_TRUE(play("tap \"确定\"\nbackground\nwait 30\nforeground\nwait 1\n"));
    EXPECT_EQ(CommentSlove::scroes(), StandInServers::kOfferPoints);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// Home -> More -> "意见反馈": a title bar, the keyboard on the text; an empty
// text is named, a written one sent, 20 points once, and back to More with
// its balance row showing them.
TEST_F(EndToEnd, FeedbackIsWrittenSentRewardedOnceAndLeft) {
    ASSERT_TRUE(play("tap action:aboutAction:\n"
                     "wait 1\n"
                     "tap \"意见反馈\"\n"
                     "wait 1\n"
                     "screenshot e2e-feedback-empty.png\n"
                     "tap \"发送\"\n"
                     "expect-toast \"请先写下您的意见或建议\"\n"
                     "type \"变声很好玩，希望多加几种声音。More voices, please!\"\n"
                     "screenshot e2e-feedback-typed.png\n"
                     "tap \"发送\"\n"
                     "wait 0.5\n"
                     "screenshot e2e-feedback-sent.png\n"));
    auto posts = services::FeedbackService::shared().posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, "变声很好玩，希望多加几种声音。More voices, please!");
    EXPECT_EQ(CommentSlove::scroes(), 20);
    EXPECT_EQ(alerts(), std::vector<std::string>{"温馨提示|恭喜你获得了20积分!"});

    ASSERT_TRUE(play("tap \"确定\"\n"
                     "type \"再说一句\"\n"
                     "tap \"发送\"\n"
                     "wait 0.5\n"
                     "tap action:goBackAction:\n"
                     "wait 1\n"));
    EXPECT_EQ(services::FeedbackService::shared().posts().size(), 2u);
    EXPECT_EQ(CommentSlove::scroes(), 20);
    EXPECT_TRUE(alerts().empty());
    auto more = std::dynamic_pointer_cast<MoreViewController>(topScreen());
    ASSERT_TRUE(more) << "back on the More screen";
    EXPECT_EQ(pointsText(*more), "当前积分:20");
}

} // namespace
