// The whole app against the stand-in servers of tools/, driven by host
// scripts through the host's own script runner, as a person would.
#include "tests/e2e/LaterRun.h"

#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRandom.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "app/AboutViewController.h"
#include "app/CommentSlove.h"
#include "app/FunnyContentCell.h"
#include "app/FunnySoundViewController.h"
#include "app/MoreViewController.h"
#include "app/RecentVoices.h"
#include "app/SavedRecording.h"
#include "app/ShareReward.h"
#include "app/VideoUnlockCounter.h"
#include "platform/core/Files.h"
#include "platform/core/Http.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/StandInVideoView.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "shell/ScriptParser.h"
#include "shell/ScriptRunner.h"
#include "tests/support/MessengerOutbox.h"
#include "tests/support/ScreenshotFolder.h"
#include "tools/servers/StandInServers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Wall = TolvekSDKNativeRecommendWallView;

class EndToEnd : public testsupport::LaterRun {
  protected:
    // "title|message" of each alert shown.
    static std::vector<std::string> alerts() {
        std::vector<std::string> shown;
        for (const auto& a : ui::AlertView::visibleAlerts())
            shown.push_back(a->title() + "|" + a->message());
        return shown;
    }
    // A decoded picture of some size is shown in `view` or below it.
    static bool showsPicture(const std::shared_ptr<ui::View>& view) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(view);
        if (image && !image->isHidden() && image->image() && image->image()->size().width > 0) return true;
        const auto& subviews = view->subviews();
        return std::any_of(subviews.begin(), subviews.end(), showsPicture);
    }
    static std::string pointsText(MoreViewController& more) {
        more.mainTableView->scrollToRowAtIndexPath({0, 1}, ui::TableViewScrollPosition::Middle, false);
        auto label = more.pointsLabel();
        return label ? label->text() : "<no label>";
    }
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

// The video button keeps its place over the library's lower left corner, and
// no control stays under it: the left list scrolls its last rows clear of the
// button and its caption, and the recorder opened from the library has no
// button over its controls.
TEST_F(EndToEnd, NoControlStaysUnderTheVideoButton) {
    VideoUnlockCounter::store(3);
    ASSERT_TRUE(play("tap action:FunnyVelnoritAction:\n"
                     "wait 2\n"
                     "swipe listTableView up\n"
                     "wait 2\n"
                     "screenshot e2e-library-scrolled.png\n"
                     "tap \"节日欢乐\"\n"
                     "wait 1\n"));
    auto library = std::dynamic_pointer_cast<FunnySoundViewController>(topScreen());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->numOfList(), 7);
    auto button = TolvekSDKVideoExtend::defaultExtend()->adTouch();
    ASSERT_TRUE(button);
    ui::Rect screen = ui::Application::shared().keyWindow()->bounds();
    EXPECT_EQ(button->center(), ui::Point(screen.width() * 0.1f, screen.height() * 0.9f));
    ASSERT_TRUE(play("tap \"我的录音\"\nwait 1\n"));
    EXPECT_EQ(library->numOfList(), 8);

    ASSERT_TRUE(play("tap action:turnToChangeView:\n"
                     "wait 2\n"
                     "screenshot e2e-recorder-from-library.png\n"));
    EXPECT_FALSE(TolvekSDKVideoExtend::defaultExtend()->adTouch());
    ASSERT_TRUE(play("tap saveButton\n"
                     "tap sendButton\n"
                     "press startRecordButton 2\n"
                     "wait 2\n"));
    // Back in a library, the button is there again.
    ASSERT_TRUE(play("tap action:funnySoundAction:\nwait 2\n"));
    ASSERT_TRUE(TolvekSDKVideoExtend::defaultExtend()->adTouch());
}

// Wherever the user drags the video button, the saved recordings' last row
// scrolls clear of it: its play, delete and share buttons take a finger.
TEST_F(EndToEnd, ListEndScrollsClearOfTheDraggedVideoButton) {
    std::filesystem::create_directories(SavedRecording::folder());
    for (int day = 1; day <= 12; ++day) {
        char name[32];
        std::snprintf(name, sizeof name, "2027-01-%02d-08-00-0001.mp3", day);
        ASSERT_TRUE(core::Files::writeAtomic(SavedRecording::folder() / name, std::string(2000, 'x')));
    }
    struct Drag {
        const char* name;
        std::string script, shot;
    };
    const std::string right = "swipe #999 right\nwait 1\n", left = "swipe #999 left\nwait 1\n";
    const Drag drags[] = {
        {"to the bottom right", right + right + right, "e2e-library-button-right.png"},
        {"to the bottom middle", left + left, "e2e-library-button-middle.png"},
        {"up over the list", "swipe #999 up\nwait 1\n", "e2e-library-button-up.png"},
    };
    ASSERT_TRUE(play("tap action:FunnyVelnoritAction:\nwait 2\n"
                     "swipe listTableView up\nwait 1\n"
                     "tap \"我的录音\"\nwait 1\n"));
    auto library = std::dynamic_pointer_cast<FunnySoundViewController>(topScreen());
    ASSERT_TRUE(library);
    auto list = library->contentTableView;
    ASSERT_EQ(list->numberOfRowsInSection(0), 12);
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        const ui::Point before = TolvekSDKVideoExtend::defaultExtend()->adTouch()->center();
        ASSERT_TRUE(play(drag.script));
        ASSERT_NE(TolvekSDKVideoExtend::defaultExtend()->adTouch()->center(), before);
        for (int i = 0; i < 30 && list->contentOffset().y < list->maximumOffset().y; ++i)
            ASSERT_TRUE(play("swipe contentTableView up\nwait 1\n"));
        auto last = std::dynamic_pointer_cast<FunnyContentCell>(list->cellForRowAtIndexPath({0, 11}));
        ASSERT_TRUE(last);
        for (const auto& control : {last->playBtn, last->deleteBtn, last->shareBtn})
            EXPECT_EQ(driver_.viewAt(ui::TouchDriver::centerOf(control)), control);
        ASSERT_TRUE(play("screenshot " + drag.shot + "\nswipe contentTableView down\nwait 1\n"));
    }
}

// A skipped video earns nothing, on either network: no alert, still four packs.
TEST_F(EndToEnd, SkippedVideoUnlocksNothing) {
    // Below the stand-in's 50 % share for network A, network A plays; above it, B.
    for (auto [draw, skip] : {std::pair<long, const char*>{0, "VELNORIT_VIDEONETWORKA_SKIP"},
                              std::pair<long, const char*>{99, "VELNORIT_VIDEONETWORKB_SKIP"}}) {
        SCOPED_TRACE(skip);
        TolvekSDKRandom::setSourceForTesting([draw] { return draw; });
        setenv(skip, "1", 1);
        ASSERT_TRUE(play("tap action:FunnyVelnoritAction:\n"
                         "wait 1\n"
                         "tap #999\n"
                         "wait 0.5\n"));
        EXPECT_TRUE(shown<services::StandInVideoView>()); // skipped after a second
        ASSERT_TRUE(play("wait 6\n"
                         "expect-toast \"跳过视频无法获得奖励!\"\n"));
        auto library = std::dynamic_pointer_cast<FunnySoundViewController>(topScreen());
        ASSERT_TRUE(library);
        EXPECT_FALSE(shown<services::StandInVideoView>());
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(VideoUnlockCounter::value(), 0);
        EXPECT_EQ(library->visiblePackCount(), 4);
        unsetenv(skip);
        TolvekSDKRandom::setSourceForTesting({});
        // The cooldown ends and the next network has loaded before the next round.
        ASSERT_TRUE(play("wait 61\ntap action:goBackAction:\nwait 1\n"));
    }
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
    // Each tile and banner page shows its picture, and the wall lies on the screen.
    for (int tag : {Wall::kGoodRowTag, Wall::kHotRowTag})
        for (const auto& tile : wall->viewWithTag(tag)->subviews())
            EXPECT_TRUE(showsPicture(tile));
    auto banners = wall->viewWithTag(Wall::kBannerTag)->subviews();
    EXPECT_EQ(std::count_if(banners.begin(), banners.end(), showsPicture), 2);
    EXPECT_FALSE(wall->isHidden());
    EXPECT_EQ(wall->alpha(), 1);
    ui::Rect onScreen = wall->convertRectTo(wall->bounds(), nullptr);
    ui::Rect screen = ui::Application::shared().keyWindow()->bounds();
    EXPECT_GT(onScreen.width(), screen.width() * 0.7);
    EXPECT_GT(onScreen.height(), screen.height() * 0.5);
    EXPECT_TRUE(screen.contains(onScreen.center()));
    ASSERT_TRUE(play("screenshot e2e-wall.png\n"));
}

// Home -> More -> the stand-in's offer -> its page -> installed while away ->
// back: its points once, and the balance row shows them.
TEST_F(EndToEnd, OfferInstalledWhileAwayIsAwardedOnce) {
    ASSERT_TRUE(play("tap action:aboutAction:\nwait 1\n"));
    auto more = std::dynamic_pointer_cast<MoreViewController>(topScreen());
    ASSERT_TRUE(more);
    EXPECT_EQ(pointsText(*more), "当前积分：0    ");

    ASSERT_TRUE(play(std::string("tap \"") + standins::StandInServers::kOfferName + "\"\n" +
                     "tap \"确定\"\n"
                     "background\n"
                     "install starrun\n"
                     "wait 30\n"
                     "foreground\n"
                     "wait 1\n"));
    EXPECT_EQ(CommentSlove::scroes(), standins::StandInServers::kOfferPoints);
    EXPECT_EQ(alerts(), std::vector<std::string>{"温馨提示|恭喜你获得了50积分!"});
    EXPECT_EQ(pointsText(*more), "当前积分:50");

    ASSERT_TRUE(play("tap \"确定\"\nbackground\nwait 30\nforeground\nwait 1\n"));
    EXPECT_EQ(CommentSlove::scroes(), standins::StandInServers::kOfferPoints);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// The More screen's rows that follow online parameters lead somewhere: the
// About page and the store page are pages the stand-ins serve, and the share
// sheet gets a text to share.
TEST_F(EndToEnd, AboutRatingAndShareRowsUseTheStandInsParameters) {
    for (const auto& url : {servers_.aboutUrl(), servers_.storeUrl()}) {
        auto page = core::Http::send(core::HttpRequest::get(url));
        EXPECT_EQ(page.status, 200) << url;
        EXPECT_NE(page.body.find("<title>"), std::string::npos) << page.body;
    }

    ASSERT_TRUE(play("tap action:aboutAction:\nwait 1\ntap \"关于我们\"\nwait 1\n"));
    auto about = std::dynamic_pointer_cast<AboutViewController>(topScreen());
    ASSERT_TRUE(about && about->mainWebView);
    EXPECT_EQ(about->mainWebView->currentURL(), servers_.aboutUrl());
    ASSERT_TRUE(play("screenshot e2e-about.png\n"
                     "tap action:goBackAction:\nwait 1\n"
                     "tap \"给我们好评\"\nwait 1\n"
                     "tap \"分享给朋友\"\nwait 1\n"));
    auto opened = core::UrlOpener::shared().requests();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().url, servers_.storeUrl());
    auto share = services::ShareSheetService::shared().lastShare();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->text, standins::StandInServers::kShareText);
}

// With no more videos to be had, the SDK's own toasts say why a tap plays
// nothing: first the cooldown after a video, then the empty networks once
// both have played the video they had.
TEST_F(EndToEnd, TheSdksToastsSayWhyNoVideoPlays) {
    setenv("VELNORIT_VIDEONETWORKA_FILL", "0", 1);
    setenv("VELNORIT_VIDEONETWORKB_FILL", "0", 1);
    auto played = play("tap action:FunnyVelnoritAction:\n"
                       "wait 1\n"
                       "tap #999\n"
                       "wait 7\n"
                       "tap \"确定\"\n"
                       "tap #999\n"
                       "expect-toast \"倒计时结束后方可再次观看!\"\n"
                       // The other network's video, loaded at launch.
                       "wait 60\n"
                       "tap #999\n"
                       "wait 7\n"
                       "tap \"确定\"\n"
                       "wait 60\n"
                       "tap #999\n"
                       "expect-toast \"暂时没有可播放的视频!\"\n");
    unsetenv("VELNORIT_VIDEONETWORKA_FILL");
    unsetenv("VELNORIT_VIDEONETWORKB_FILL");
    ASSERT_TRUE(played);
    EXPECT_FALSE(shown<services::StandInVideoView>());
}

// A script chooses what the messengers answer; a cancel or a failure comes
// back through the app's own URL routing to its toast, and only a success
// asks for a full-screen ad, reaches the outbox and puts the voice on the
// recent list.
TEST_F(EndToEnd, ScriptedMessengerAnswersEndInTheAppsToasts) {
    struct Case {
        std::string answer, button, toast;
        bool sent;
    };
    const Case cases[] = {
        {"answer wechat -2", "image:WX_friend_btn1", "取消发送", false},
        {"answer wechat -1", "image:WX_friend_btn1", "发送失败", false},
        {"answer qq \"-4\"", "image:QQ01", "取消发送!", false},
        {"answer qq \"-1\"", "image:QQ01", "发送失败!", false},
        {"answer qq \"abc\"", "image:QQ01", "发送失败!", false},
        {"answer wechat 0", "image:WX_friend_btn1", "发送成功", true},
    };
    auto outbox = [] {
        return testsupport::outboxLines(services::WeChatMessenger::shared().outboxPath()).size() +
               testsupport::outboxLines(services::QQMessenger::shared().outboxPath()).size();
    };
    ASSERT_TRUE(play("tap action:FunnyVelnoritAction:\nwait 2\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        size_t before = standInCalls().size();
        const size_t messages = outbox();
        const auto recent = RecentVoices::load();
        ASSERT_TRUE(play(c.answer + "\ntap action:show\nwait 1\ntap " + c.button +
                         "\nwait 3\nexpect-toast \"" + c.toast + "\"\n"));
        auto calls = standInCalls(before);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "AdMediation showMediationInterstitial YES"),
                  c.sent ? 1 : 0);
        EXPECT_EQ(outbox(), messages + (c.sent ? 1 : 0));
        EXPECT_EQ(RecentVoices::load().size(), recent.size() + (c.sent ? 1 : 0));
    }
}

// The update check answers as a script says: an update brings the
// analytics service's prompt, whose button opens the new version's page;
// none brings the app's own toast.
TEST_F(EndToEnd, TheUpdateCheckShowsItsPromptOrSaysThereIsNone) {
    ASSERT_TRUE(play("answer update https://apps.example/velnorit-2\n"
                     "tap action:aboutAction:\n"
                     "wait 1\n"
                     "tap \"检查更新\"\n"
                     "wait 1\n"));
    auto prompts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0]->title(), "发现新版本");
    ASSERT_EQ(prompts[0]->numberOfButtons(), 2);
    EXPECT_EQ(prompts[0]->buttonTitleAtIndex(0), "以后再说");
    EXPECT_EQ(prompts[0]->buttonTitleAtIndex(1), "立即更新");
    ASSERT_TRUE(play("tap \"立即更新\"\n"
                     "answer update NO\n"
                     "tap \"检查更新\"\n"
                     "expect-toast \"已经是最新版本啦\"\n"));
    auto opened = core::UrlOpener::shared().requests();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().url, "https://apps.example/velnorit-2");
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
