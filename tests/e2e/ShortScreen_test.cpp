// The whole app on a 320 x 480 screen (a 3.5-inch phone) against the
// stand-in servers of tools/, driven by host scripts as a person would: every
// screen keeps its controls on the screen and within a finger's reach, and
// the recorder records, saves and sends.
#include "tests/e2e/LaterRun.h"

#include "TolvekSDK/TolvekSDKCustomAdImageView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "app/GetGainViewController.h"
#include "app/GifImageView.h"
#include "app/MainViewController.h"
#include "app/SavedRecordingList.h"
#include "app/UIMenuBar.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioInput.h"
#include "platform/media/ScriptedAudioInput.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/ShareSheetView.h"
#include "platform/services/StandInVideoView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/RadialButtonMenu.h"
#include "platform/ui/components/ToastView.h"
#include "shell/ScriptParser.h"
#include "shell/ScriptRunner.h"
#include "tests/support/ControlReach.h"
#include "tests/support/MessengerOutbox.h"
#include "tests/support/ScreenshotFolder.h"
#include "tools/servers/StandInServers.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Root = std::function<std::shared_ptr<ui::View>()>;

// A later run of the app (guide seen, rating given) on a screen 320 points
// wide and `height()` high (480 unless a test says), booted against the
// stand-in servers of tools/ with the SDK's start-up data, the wall's
// pictures and a loaded video in place, a tone as the microphone.
class PhoneScreen : public testsupport::LaterRun {
  protected:
    virtual double height() const { return 480; }

    void beforeLaunch() override {
        ui::Screen::main().setBounds({0, 0, 320, height()});
        media::AudioInput::setDefaultInput(media::ScriptedAudioInput::sine(440, 0.5, 44100, 2));
    }
    void SetUp() override {
        LaterRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ui::Application::shared().keyWindow()->bounds(), ui::Rect(0, 0, 320, height()));
    }

    static std::shared_ptr<ui::View> window() { return ui::Application::shared().keyWindow(); }
    template <class T> static Root the() {
        return [] { return std::static_pointer_cast<ui::View>(shown<T>()); };
    }
    static Root topAlert() {
        return [] {
            auto alerts = ui::AlertView::visibleAlerts();
            return alerts.empty() ? nullptr : std::static_pointer_cast<ui::View>(alerts.back());
        };
    }
    // Every shown toast lies on the screen.
    void expectToastsOnTheScreen() const {
        for (const auto& toast : all<ui::ToastView>()) {
            ui::Rect r = toast->convertRectTo(toast->bounds(), nullptr);
            EXPECT_TRUE(r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= 320 && r.maxY() <= height())
                << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height();
        }
    }
};

using ShortScreen = PhoneScreen;

// The same app on each screen height the phone has.
class EachScreenHeight : public PhoneScreen, public ::testing::WithParamInterface<double> {
  protected:
    double height() const override { return GetParam(); }
};

std::string times(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}

// Each screen in turn, reached as a user would, with its controls looked
// over: on the screen, and a touch at each one's centre reaches it (scrolled
// into view first where it lies in a list or strip).
TEST_P(EachScreenHeight, EveryScreenKeepsItsControlsOnTheScreenWithinReach) {
    const std::string swipe = "swipe mainBGImageView left\nwait 1\n";
    struct Step {
        const char* name;
        std::string script;
        Root root;
    };
    const std::vector<Step> steps = {
        {"home", "", window},
        {"recorder with a transform preset", "tap action:FunnyvoiceAction:\nwait 1\n", window},
        {"recorder with a scene preset", times(7, swipe), window},
        {"recorder with the custom panel", times(6, swipe), window},
        {"recorder's send menu",
         "press startRecordButton 2\nwait 4\ntap saveButton\nwait 3\ntap sendButton\nwait 1\n",
         the<UIMenuBar>()},
        {"library, a pack's voices", "tap \"微信好友\"\nwait 3\ntap action:funnySoundAction:\nwait 2\n",
         window},
        {"library, the recent voices", "tap \"常用音效\"\nwait 1\n", window},
        {"library, my recordings", "swipe listTableView up\nwait 2\ntap \"我的录音\"\nwait 1\n", window},
        {"library's delete question", "tap action:deleteSaveFile:\nwait 1\n", topAlert()},
        {"library's send menu", "tap \"取消\"\nwait 1\ntap \"爆笑音效\"\nwait 1\ntap action:show\nwait 1\n",
         the<ui::RadialButtonMenu>()},
        {"the video", "tap image:WX_friend_btn1\nwait 3\ntap #999\nwait 1\n",
         the<services::StandInVideoView>()},
        {"the unlock alert", "wait 6\n", topAlert()},
        {"library after the unlock", "tap \"确定\"\nwait 1\n", window},
        {"the wall", "tap action:goBackAction:\nwait 1\ntap action:showADWall:\nwait 2\n",
         the<TolvekSDKNativeRecommendWallView>()},
        {"add-WeChat from home", "tap action:closeSelf\nwait 1\ntap action:addWXAction:\nwait 1\n", window},
        {"More", "tap action:goBackAction:\nwait 1\ntap action:aboutAction:\nwait 1\n", window},
        {"About", "tap \"关于我们\"\nwait 1\n", window},
        {"add-WeChat from More", "tap action:goBackAction:\nwait 1\ntap \"关注微信公众号\"\nwait 1\n",
         window},
        {"the update prompt",
         "tap action:goBackAction:\nwait 1\nanswer update https://apps.example/velnorit-2\n"
         "tap \"检查更新\"\nwait 1\n",
         topAlert()},
        {"the share sheet", "tap \"以后再说\"\nwait 1\ntap \"分享给朋友\"\nwait 1\n",
         the<services::ShareSheetView>()},
        {"the feedback screen",
         "tap \"取消\"\nwait 1\nswipe mainTableView up\nwait 2\ntap \"意见反馈\"\nwait 1\n", window},
    };
    // Each step's picture, for a person to look at: reach-HEIGHT-NN.png.
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        SCOPED_TRACE(step.name);
        char shot[48];
        std::snprintf(shot, sizeof shot, "screenshot reach-%.0f-%02zu.png\n", height(), i);
        ASSERT_TRUE(play(step.script + shot));
        auto root = step.root();
        ASSERT_TRUE(root) << "nothing shown";
        auto reach = testsupport::ControlReach::of(root);
        EXPECT_GT(reach.checked, 0u);
        EXPECT_EQ(reach.problems, std::vector<std::string>{});
        expectToastsOnTheScreen();
    }

    // The earn-points screen, which no button opens.
    nav().pushViewController(GetGainViewController::create(), false);
    advance(1);
    auto reach = testsupport::ControlReach::of(window());
    EXPECT_GT(reach.checked, 0u);
    EXPECT_EQ(reach.problems, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Phones, EachScreenHeight, ::testing::Values(480.0, 568.0),
                         [](const auto& info) { return "h" + std::to_string(int(info.param)); });

// The SDK's full-screen custom ad: a picture drawn for the short screen fills
// it, and its close button lies on it within reach.
TEST_F(ShortScreen, CustomAdPictureAndCloseButtonLieOnTheScreen) {
    auto center = TolvekSDKServerCenter::defaultCenter();
    std::string url = servers_.imageHost().servePng("/ads/full-960.png", 640, 960, {236, 120, 64}, "AD");
    center->setCustomAdData({{"showType", 2}, {"jumpUrl", "https://apps.example/M"}, {"image", url}});
    std::shared_ptr<TolvekSDKCustomAdImageView> picture;
    // The first show makes the picture cache's folder; the next one shows it.
    center->applyCustomAdCloseCompletionHandler("Go", "Close", nullptr);
    ASSERT_TRUE(pump([&] { return !center->adShowing; }));
    center->applyCustomAdCloseCompletionHandler("Go", "Close", nullptr);
    ASSERT_TRUE(pump([&] { return (picture = shown<TolvekSDKCustomAdImageView>()) != nullptr; }));
    EXPECT_EQ(picture->convertRectTo(picture->bounds(), nullptr), ui::Rect(0, 0, 320, 480));
    auto reach = testsupport::ControlReach::of(picture);
    EXPECT_EQ(reach.checked, 1u) << "the close button";
    EXPECT_EQ(reach.problems, std::vector<std::string>{});
}

// The recorder's frames computed at load follow the screen's height, its
// layout's bottom bar and record button keep their distance from the
// bottom, and a preset's background is the one drawn for 480 points.
TEST_F(ShortScreen, RecorderLaysItselfOutForTheScreen) {
    ASSERT_TRUE(play("tap action:FunnyvoiceAction:\nwait 1\n"));
    auto recorder = std::dynamic_pointer_cast<MainViewController>(topScreen());
    ASSERT_TRUE(recorder);
    struct Case {
        const char* name;
        std::shared_ptr<ui::View> view;
        ui::Rect frame;
    } cases[] = {
        {"preset strip", recorder->recordScrollview, {0, 352, 320, 80}},
        {"custom panel", recorder->customVoiceView, {0, 125, 320, 182}},
        {"touch area", recorder->touchButton(), {0, 44, 320, 288}},
        {"preset animation", recorder->pathView(), {30, 80, 260, 254}},
        {"background", recorder->mainBGImageView, {0, 0, 320, 480}},
        {"recording cover", recorder->noTouchLabel, {0, 0, 320, 480}},
        {"bottom bar", recorder->bottomBG, {0, 432, 320, 48}},
        {"save", recorder->saveButton, {20, 436, 90, 40}},
        {"send", recorder->sendButton, {210, 436, 90, 40}},
        {"record button, just above the strip", recorder->startRecordButton, {122, 274, 76, 76}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.view) << c.name;
        EXPECT_EQ(c.view->convertRectTo(c.view->bounds(), nullptr), c.frame) << c.name;
    }
    recorder->changeRecordVoiceAction(11);
    advance(1);
    EXPECT_EQ(recorder->mainBGImageView->image(), ui::Image::imageNamed("下雨天-bg-i4"));
}

// Recording, saving and sending on the short screen, with the recording box
// and the toasts on the screen.
TEST_F(ShortScreen, RecorderRecordsSavesAndSends) {
    ASSERT_TRUE(play("tap action:FunnyvoiceAction:\nwait 1\n"
                     "tap saveButton\n"
                     "expect-toast \"请先录音...\"\n"));
    expectToastsOnTheScreen();
    auto recorder = std::dynamic_pointer_cast<MainViewController>(topScreen());
    ASSERT_TRUE(recorder);

    // While the button is held the recording box counts the seconds in the middle of the screen.
    ASSERT_TRUE(driver_.touchDown(recorder->startRecordButton));
    advance(2.5);
    auto box = recorder->centerView;
    ASSERT_FALSE(box->isHidden());
    EXPECT_EQ(box->convertRectTo(box->bounds(), nullptr), ui::Rect(85, 165, 150, 150));
    EXPECT_EQ(recorder->audioTimeLabel->text(), "2秒");
    ASSERT_TRUE(play("screenshot short-recording-box.png\n"));
    driver_.touchUp();

    ASSERT_TRUE(play("wait 5\n"
                     "screenshot short-recorder.png\n"
                     "tap saveButton\n"
                     "wait 3\n"
                     "expect-toast \"保存成功...\"\n"
                     "tap sendButton\n"
                     "wait 1\n"
                     "tap \"微信好友\"\n"
                     "wait 3\n"
                     "expect-toast \"发送成功\"\n"));
    expectToastsOnTheScreen();
    auto saved = SavedRecordingList::names();
    ASSERT_EQ(saved.size(), 1u);
    auto mp3 = SavedRecordingList::pathOf(saved[0]);
    ASSERT_TRUE(mp3);
    EXPECT_GT(std::filesystem::file_size(*mp3), 4000u);
    auto sent = testsupport::outboxLines(home_.path() / "outbox" / "wechat.jsonl");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["scene"], 0);
    EXPECT_EQ(sent[0]["musicUrl"].get<std::string>().rfind(servers_.fileServer().baseUrl(), 0), 0u)
        << sent[0].dump();
}

} // namespace
