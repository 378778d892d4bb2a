#include "shell/ActivityPrinter.h"
#include "shell/ScriptParser.h"
#include "shell/ScriptRunner.h"
#include "tests/support/DemoScreen.h"
#include "tests/support/TempHome.h"

#include "TolvekSDK/TolvekSDKToolsToast.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ChoiceDialog.h"
#include "platform/ui/components/ToastView.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace {

// The host's demo screen in a key window on the manual clock, and a fast runner.
class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        ui::Application::reset();
        ui::ToastView::clearLog();
        out = home.path() / "out";
    }

    void show(std::shared_ptr<ui::ViewController> screen) {
        window = ui::Window::makeFullScreen();
        window->setRootViewController(std::move(screen));
        window->makeKeyAndVisible();
        core::RunLoop::main().runOnce();
    }

    bool run(const std::string& script) {
        auto parsed = ScriptParser::parse(script);
        EXPECT_TRUE(parsed.ok());
        ScriptRunner::Options options;
        options.fast = true;
        options.outDir = out;
        options.workerTimeout = workerTimeout;
        ScriptRunner runner(
            options, [this](const std::string& l) { said.push_back(l); },
            [this](const std::string& l) { errors.push_back(l); });
        bool ok = runner.run(parsed.commands);
        screenshots = runner.screenshots();
        return ok;
    }

    testsupport::TempHome home;
    double workerTimeout = 10;
    std::filesystem::path out;
    std::shared_ptr<ui::Window> window;
    std::vector<std::string> said, errors;
    std::vector<std::filesystem::path> screenshots;
};

TEST_F(ScriptRunnerTest, TapsByTextOutletAndTagAndSeesTheToasts) {
    show(std::make_shared<DemoScreen>());
    EXPECT_TRUE(run("expect-toast \"欢迎使用变声器\"\n"
                    "tap \"试听\"\n"
                    "expect-toast \"请先录音...\"\n"
                    "tap listenButton\n"
                    "tap #7\n"
                    "expect-toast \"请先录音...\"\n"
                    "expect-toast \"请先录音...\"\n"));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ui::ToastView::log().size(), 4u);
}

// The SDK's own toast is checked and printed as the app's are.
TEST_F(ScriptRunnerTest, ExpectToastSeesTheSdksToastsToo) {
    show(std::make_shared<DemoScreen>());
    std::vector<std::string> lines;
    ActivityPrinter printer([&](const std::string& l) { lines.push_back(l); });
    TolvekSDKToolsToast::makeText("暂时没有可播放的视频!")
        ->setGravity(TolvekSDKToolsToast::kGravityBottom)
        ->show();
    EXPECT_TRUE(run("expect-toast \"暂时没有可播放的视频!\"\n"));
    EXPECT_FALSE(run("expect-toast \"跳过视频无法获得奖励!\"\n"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SDK toast: 暂时没有可播放的视频!"), lines.end());
    auto shown = ui::ToastLog::entries();
    ASSERT_EQ(shown.size(), 2u); // the demo screen's welcome, then the SDK's
    EXPECT_EQ(shown[1].gravity, TolvekSDKToolsToast::kGravityBottom);
    EXPECT_EQ(shown[1].shownBy, "TolvekSDKToolsToast");
}

// A control is found by the action it sends; background and foreground are
// the user leaving the app and coming back.
TEST_F(ScriptRunnerTest, TapsByActionAndLeavesAndReturns) {
    struct Lifecycle : ui::ApplicationDelegate {
        std::vector<std::string> calls;
        void applicationDidEnterBackground() override { calls.push_back("background"); }
        void applicationDidBecomeActive() override { calls.push_back("active"); }
    };
    auto lifecycle = std::make_shared<Lifecycle>();
    ui::Application::shared().setDelegate(lifecycle);
    ui::Application::shared().launch();
    show(std::make_shared<DemoScreen>());
    EXPECT_TRUE(run("tap action:listenAction:\n"
                    "expect-toast \"请先录音...\"\n"
                    "background\n"
                    "foreground\n"));
    EXPECT_EQ(lifecycle->calls, (std::vector<std::string>{"active", "background", "active"}));
    EXPECT_FALSE(run("tap action:noSuchAction:\n"));
    EXPECT_EQ(errors.back(), "line 1: no view action:noSuchAction: on the screen");
}

TEST_F(ScriptRunnerTest, AToastNotShownFailsTheRunAtItsLineAndStopsThere) {
    show(std::make_shared<DemoScreen>());
    EXPECT_FALSE(run("tap \"试听\"\n"
                     "expect-toast \"请先录音...\"\n"
                     "# each expected toast takes its own showing\n"
                     "expect-toast \"请先录音...\"\n"
                     "screenshot after.png\n"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "line 4: the toast \"请先录音...\" was not shown");
    EXPECT_FALSE(std::filesystem::exists(out / "after.png"));
}

TEST_F(ScriptRunnerTest, MissingViewsFailWithTheirLine) {
    show(std::make_shared<DemoScreen>());
    const std::pair<std::string, std::string> table[] = {
        {"tap sendButton", "line 1: no view sendButton on the screen"},
        {"press \"保存\" 1", "line 1: no view \"保存\" on the screen"},
        {"swipe #99 left", "line 1: no view #99 on the screen"},
    };
    for (const auto& [line, message] : table) {
        errors.clear();
        EXPECT_FALSE(run(line)) << line;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], message);
    }
}

// A control hidden behind another view (a first-run guide, say) cannot be
// touched: the run stops there instead of touching the cover.
TEST_F(ScriptRunnerTest, ACoveredControlFailsTheRun) {
    show(std::make_shared<DemoScreen>());
    auto cover = std::make_shared<ui::View>(window->bounds());
    window->addSubview(cover);
    size_t toasts = ui::ToastView::log().size();
    EXPECT_FALSE(run("tap \"试听\"\n"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "line 1: \"试听\" is covered by View");
    EXPECT_EQ(ui::ToastView::log().size(), toasts);
    cover->removeFromSuperview();
    errors.clear();
    EXPECT_TRUE(run("tap \"试听\"\nexpect-toast \"请先录音...\"\n"));
}

// A control lying on the window itself (the SDK's floating button) is
// covered by another view on the window over it (an alert); a view of its
// own screen over a target (a row's button over its label) takes the touch,
// but a row of a list shows only within the list: a row scrolled half out
// of the list's top lies under what is there (a banner, a plain panel).
TEST_F(ScriptRunnerTest, OnlyAnotherTopLevelViewScreenOrListCoversAControl) {
    show(std::make_shared<DemoScreen>());
    auto owner = std::make_shared<int>(0);
    int floatingTaps = 0, rowTaps = 0, bannerTaps = 0;
    auto counting = [&](const ui::Rect& frame, int& taps) {
        auto b = ui::Button::withType(ui::ButtonType::Custom, frame);
        b->addTarget(
            owner, "tap", [&taps] { ++taps; }, ui::ControlEvent::TouchUpInside);
        return b;
    };
    auto floating = counting({20, 400, 80, 40}, floatingTaps);
    floating->setTitle("浮动");
    window->addSubview(floating);
    auto addRow = [&](const std::shared_ptr<ui::View>& parent, double y, const std::string& text) {
        auto row = std::make_shared<ui::View>(ui::Rect{0, y, 320, 44});
        auto label = std::make_shared<ui::Label>();
        label->setFrame({10, 0, 200, 44});
        label->setText(text);
        row->addSubview(label);
        row->addSubview(counting({0, 0, 320, 44}, rowTaps));
        parent->addSubview(row);
    };
    auto screen = window->rootViewController()->view();
    addRow(screen, 300, "一行");
    // A list under a banner, scrolled so that its first row is half under the banner.
    auto list = std::make_shared<ui::ScrollView>();
    list->setFrame({0, 150, 320, 100});
    list->setContentSize({320, 400});
    addRow(list, 0, "半行");
    addRow(list, 44, "整行");
    list->setContentOffset({0, 30});
    screen->addSubview(list);
    screen->addSubview(counting({0, 100, 320, 50}, bannerTaps));
    // A list in a plain panel, scrolled so that its first row's centre lies above it.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, 460, 320, 100});
    auto inPanel = std::make_shared<ui::ScrollView>();
    inPanel->setFrame({0, 20, 320, 60});
    inPanel->setContentSize({320, 200});
    addRow(inPanel, 0, "藏行");
    inPanel->setContentOffset({0, 40});
    panel->addSubview(inPanel);
    screen->addSubview(panel);

    struct Case {
        std::string line;
        bool alertOver;
        std::string error;
        int floatingTaps, rowTaps, bannerTaps;
    };
    const Case cases[] = {
        {"tap \"浮动\"", true, "line 1: \"浮动\" is covered by AlertView", 0, 0, 0},
        {"tap \"浮动\"", false, "", 1, 0, 0},
        {"tap \"一行\"", false, "", 1, 1, 0},
        {"tap \"半行\"", false, "line 1: \"半行\" is covered by Button", 1, 1, 0},
        {"tap \"整行\"", false, "", 1, 2, 0},
        {"tap \"藏行\"", false, "line 1: \"藏行\" is covered by View", 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + (c.alertOver ? " under an alert" : ""));
        errors.clear();
        auto alert = ui::AlertView::make("提示", "盖在上面", {}, "确定");
        if (c.alertOver) alert->show();
        EXPECT_EQ(run(c.line), c.error.empty());
        EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(floatingTaps, c.floatingTaps);
        EXPECT_EQ(rowTaps, c.rowTaps);
        EXPECT_EQ(bannerTaps, c.bannerTaps);
    }
}

TEST_F(ScriptRunnerTest, WritesScreenshotsOfTheScreenIntoTheOutputFolder) {
    show(std::make_shared<DemoScreen>());
    ASSERT_TRUE(run("screenshot first.png\nwait 3\nscreenshot second.png\n"));
    ASSERT_EQ(screenshots.size(), 2u);
    EXPECT_EQ(screenshots[0], out / "first.png");
    auto png = core::Files::read(out / "second.png");
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 24u);
    EXPECT_EQ(png->substr(1, 3), "PNG");
    // Width and height (big-endian) at bytes 16 and 20: the 320 x 568 screen at scale 2.
    auto word = [&](size_t at) {
        auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>((*png)[at + i])); };
        return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    };
    EXPECT_EQ(word(16), 640u);
    EXPECT_EQ(word(20), 1136u);
    EXPECT_NE(std::find(said.begin(), said.end(), "screenshot: " + (out / "second.png").string()),
              said.end());
}

TEST_F(ScriptRunnerTest, WaitsAndPressesMoveTheManualClock) {
    show(std::make_shared<DemoScreen>());
    double start = core::Clock::current().now();
    ASSERT_TRUE(run("wait 2.5\npress startRecordButton 1.25\nwait 0.05\n"));
    EXPECT_NEAR(core::Clock::current().now() - start, 3.8, 1e-6);
}

// Typing goes where the keyboard's focus is, as a tap puts it, new lines
// too; without a focused text view the run stops at the line.
TEST_F(ScriptRunnerTest, TypesIntoTheTextViewThatHasTheFocus) {
    show(std::make_shared<DemoScreen>());
    EXPECT_FALSE(run("type \"hello\"\n"));
    EXPECT_EQ(errors.back(), "line 1: no text view on the screen takes typing");

    auto field = ui::View::make<ui::TextView>({20, 300, 280, 100});
    field->setOutletName("note");
    window->addSubview(field);
    EXPECT_TRUE(run("tap note\ntype \"声音太小\"\ntype \" please\\n第二行\"\n"));
    EXPECT_EQ(field->text(), "声音太小 please\n第二行");
    EXPECT_NE(std::find(said.begin(), said.end(), "> type \"声音太小\""), said.end());
    // The echo writes a new line as the script does.
    EXPECT_NE(std::find(said.begin(), said.end(), "> type \" please\\n第二行\""), said.end());
}

// A screen with one button, "work", that runs `action` on `event` with the screen's root view.
class ActionScreen : public ui::ViewController {
  public:
    using Action = std::function<void(const std::shared_ptr<ui::View>& root)>;
    explicit ActionScreen(Action action, uint32_t event = ui::ControlEvent::TouchUpInside)
        : action_(std::move(action)), event_(event) {}
    void loadView() override {
        auto root = ui::View::make(ui::Rect{0, 0, 320, 568});
        auto button = ui::Button::withType(ui::ButtonType::RoundedRect, {100, 100, 120, 40});
        button->setTitle("work");
        std::weak_ptr<ui::View> weakRoot = root;
        button->addTarget(
            weak_from_this(), "work:", [this, weakRoot] { action_(weakRoot.lock()); }, event_);
        root->addSubview(button);
        setView(root);
    }

  private:
    Action action_;
    uint32_t event_;
};

void nap(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// As the app's transforms and uploads do: the indicator while a worker runs, a toast at the end.
TEST_F(ScriptRunnerTest, FastRunsAwaitWorkersThatShowActivity) {
    show(std::make_shared<ActionScreen>([](const std::shared_ptr<ui::View>& root) {
        ui::ActivityHud::showActivity(root, "working");
        core::Thread::detach([] {
            nap(200);
            core::RunLoop::main().post([] {
                ui::ActivityHud::removeActivity();
                ui::ToastView::showToast("worked");
            });
        });
    }));
    double start = core::Clock::current().now();
    EXPECT_TRUE(run("tap \"work\"\nexpect-toast \"worked\"\n"));
    EXPECT_TRUE(errors.empty());
    EXPECT_DOUBLE_EQ(core::Clock::current().now(), start);
}

// The recorder's stop goes through a queue thread: while a press holds the
// clock, work started at touch-down lands before the clock moves on.
TEST_F(ScriptRunnerTest, WorkStartedDuringAPressLandsBeforeTheClockMoves) {
    double landed = -1;
    show(std::make_shared<ActionScreen>(
        [&landed](const std::shared_ptr<ui::View>&) {
            core::Queue::serial("test.touchDown")->async([&landed] {
                nap(150);
                core::Queue::main()->async([&landed] { landed = core::Clock::current().now(); });
            });
        },
        ui::ControlEvent::TouchDown));
    double start = core::Clock::current().now();
    ASSERT_TRUE(run("press \"work\" 3\n"));
    EXPECT_DOUBLE_EQ(landed, start);
    EXPECT_DOUBLE_EQ(core::Clock::current().now(), start + 3);
}

// An indicator that only a timer takes down is no worker: the clock moves on.
TEST_F(ScriptRunnerTest, AnIndicatorWaitingOnlyForATimerLetsTheClockMove) {
    show(std::make_shared<ActionScreen>([](const std::shared_ptr<ui::View>& root) {
        ui::ActivityHud::showActivity(root, "waiting");
        core::RunLoop::main().after(2, [] {
            ui::ActivityHud::removeActivity();
            ui::ToastView::showToast("done");
        });
    }));
    EXPECT_TRUE(run("tap \"work\"\nwait 3\nexpect-toast \"done\"\n"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ScriptRunnerTest, WorkOutlastingTheWaitStopsTheRunAtItsLine) {
    // The worker runs until the run is over, however long the wait.
    std::promise<void> release;
    auto gate = release.get_future().share();
    show(std::make_shared<ActionScreen>(
        [gate](const std::shared_ptr<ui::View>&) { core::Thread::detach([gate] { gate.wait(); }); }));
    workerTimeout = 0.2;
    EXPECT_FALSE(run("wait 1\ntap \"work\"\nscreenshot never.png\n"));
    release.set_value();
    EXPECT_EQ(errors, std::vector<std::string>{"line 2: the app is still busy after 0.2 s"});
    EXPECT_FALSE(std::filesystem::exists(out / "never.png"));
}

TEST_F(ScriptRunnerTest, PrinterTellsAlertsSavedFilesSentMessagesAndFeedback) {
    show(std::make_shared<DemoScreen>());
    auto outbox = home.path() / "outbox";
    services::WeChatMessenger::shared().setOutboxFolder(outbox);
    core::Files::writeAtomic(core::Paths::documents() / "old.wav", "old");
    std::vector<std::string> lines;
    ActivityPrinter printer([&](const std::string& l) { lines.push_back(l); });

    ui::ToastView::showToast("hello");
    auto saved = core::Paths::caches() / "SaveRecorders" / "a.mp3";
    ASSERT_TRUE(core::Files::createFolder(saved.parent_path()));
    ASSERT_TRUE(core::Files::writeAtomic(saved, "12345"));
    // The exporter's output while it is being written is no saved file.
    ASSERT_TRUE(core::Files::writeAtomic(core::Paths::documents() / ".getName.m4a.42.part", "aac"));
    ASSERT_TRUE(core::Files::createFolder(outbox));
    ASSERT_TRUE(core::Files::writeAtomic(outbox / "wechat.jsonl", "{\"scene\":0}\n"));
    ui::AlertView::make("提示", "NoSupportWX", {}, std::string("确定"))->show();
    ui::ChoiceDialog::showChoiceDialog("喜欢吗？", "给个好评", false, "不", "好", [](int) {});
    services::FeedbackService::shared().post("k", "好用\n\"真的\"", {});
    services::FeedbackService::shared().setPostError(services::FeedbackError{-1, "offline"});
    services::FeedbackService::shared().post("k", "没发出去", {});
    services::FeedbackService::shared().post("k", "\u202e\u0085反", {});
    printer.poll();
    printer.poll(); // nothing new the second time
    window->setRootViewController(std::make_shared<ui::ViewController>());
    printer.poll();

    std::vector<std::string> expected = {
        "toast: hello",
        // Stand-in calls are told as they are made.
        "service: Feedback post",
        "service: Feedback post",
        "service: Feedback post",
        "screen shown: DemoScreen",
        "alert: 提示 - NoSupportWX [确定]",
        "dialog: 喜欢吗？ - 给个好评 [不, 好]",
        "saved: " + saved.string() + " (5 bytes)",
        "sent to WeChat: {\"scene\":0} (outbox " + (outbox / "wechat.jsonl").string() + ")",
        "feedback posted: \"好用\\n\\\"真的\\\"\"",
        "feedback post failed: \"没发出去\"",
        "feedback post failed: \"\\u202e\\u0085反\"",
        "screen closed: DemoScreen",
        "screen shown: ViewController",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(printer.messagesSent(), 1);
    services::WeChatMessenger::shared().reset();
    services::FeedbackService::shared().reset();
}

// Text from outside (a server's toast or alert, a shared text, an address)
// is printed on one line with its control characters escaped, so it can
// neither rewrite the terminal nor fake a line of its own.
TEST_F(ScriptRunnerTest, PrinterEscapesOutsideText) {
    show(std::make_shared<DemoScreen>());
    std::vector<std::string> lines;
    ActivityPrinter printer([&](const std::string& l) { lines.push_back(l); });
    const std::string hostile = std::string("a\x1b[2J\rb\nsaved: /fake") + '\0' + "c";
    const std::string shown = "a\\x1b[2J\\rb\\nsaved: /fake\\x00c";
    ui::ToastView::showToast(hostile);
    TolvekSDKToolsToast::makeText(hostile)->show();
    ui::AlertView::make(hostile, hostile, {}, hostile)->show();
    ui::ChoiceDialog::showChoiceDialog(hostile, hostile, false, hostile, "好", [](int) {});
    services::ShareSheetService::presentShareSheet(nullptr, "key", hostile, "img", {"sina"}, {});
    core::UrlOpener::shared().openURL("https://a.example/" + hostile);
    printer.poll();

    const std::vector<std::string> expected = {
        "toast: " + shown,
        "SDK toast: " + shown,
        "service: ShareSheet presentShareSheet sina",
        "screen shown: DemoScreen",
        "alert: " + shown + " - " + shown + " [" + shown + "]",
        "dialog: " + shown + " - " + shown + " [" + shown + ", 好]",
        "share sheet: " + shown + " [新浪微博]",
        "would open: https://a.example/" + shown,
    };
    EXPECT_EQ(lines, expected);
}

// What the app asked of the outside services is printed and written, one
// JSON line per call, to the file the host keeps beside the outbox; so are
// the addresses it opened and the full-screen ads it showed.
TEST_F(ScriptRunnerTest, PrinterTellsServiceCallsAddressesAndFullScreenAds) {
    show(std::make_shared<DemoScreen>());
    auto& ads = services::AdMediationService::shared();
    ads.setInterstitialInitDelay(0);
    services::AnalyticsService::shared().startAnalytics("secret-key");
    auto calls = home.path() / "outbox" / "service-calls.jsonl";
    ASSERT_TRUE(core::Files::createFolder(calls.parent_path()));
    ASSERT_TRUE(core::Files::writeAtomic(calls, "{\"from\":\"an earlier run\"}\n"));
    std::vector<std::string> lines;
    ActivityPrinter printer([&](const std::string& l) { lines.push_back(l); }, true);
    printer.keepServiceCallsIn(calls);
    ads.interstitialForAppKey("k");
    core::RunLoop::main().runOnce();
    ads.showMediationInterstitial("k", true);
    // The desktop's opener takes the first address; the second finds none
    // (no xdg-open) and is told as not opened.
    bool opener = true;
    core::UrlOpener::shared().setHandler([&](const std::string&) { return opener; });
    core::UrlOpener::shared().openURL("https://apps.example/update");
    opener = false;
    core::UrlOpener::shared().openURL("https://apps.example/page");
    core::UrlOpener::shared().openURL("starrun://");
    printer.poll();
    printer.poll(); // nothing new the second time

    const std::vector<std::string> expected = {
        "service: Analytics startAnalytics",
        "service: AdMediation interstitialForAppKey",
        "service: AdMediation showMediationInterstitial YES",
        "screen shown: DemoScreen",
        "full-screen ad shown",
        "open: https://apps.example/update",
        "not opened (no browser to open it): https://apps.example/page",
        "cannot open: starrun://",
    };
    EXPECT_EQ(lines, expected);
    std::vector<nlohmann::json> written;
    std::istringstream in(core::Files::read(calls).value_or(""));
    for (std::string line; std::getline(in, line);)
        written.push_back(nlohmann::json::parse(line));
    const std::vector<nlohmann::json> expectedCalls = {
        {{"service", "Analytics"}, {"call", "startAnalytics"}},
        {{"service", "AdMediation"}, {"call", "interstitialForAppKey"}},
        {{"service", "AdMediation"}, {"call", "showMediationInterstitial YES"}},
    };
    EXPECT_EQ(written, expectedCalls);
}

} // namespace
