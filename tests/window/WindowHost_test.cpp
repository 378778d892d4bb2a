// The window host on a real display server: Xvfb shows the app's window,
// xdotool is the user's mouse. The same script runs in the headless app
// inside the test, which says where each touch lands and what the screen
// should show; the window's pictures are compared with it.
#include "app/CommentSlove.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/render/Renderer.h"
#include "platform/services/FeedbackService.h"
#include "platform/ui/Screen.h"
#include "shell/ScriptParser.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TempHome.h"
#include "tests/window/HeadlessApp.h"
#include "tests/window/Picture.h"
#include "tests/window/Pointer.h"
#include "tests/window/Program.h"
#include "tests/window/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace windowtest;

namespace {

// Past the launch ad and through the guide to the home screen. Each guide
// page is seen in the window before the next swipe: on a loaded machine a
// swipe sent while the page still moves may be lost. `screenshot` lines are
// the moments compared.
const std::string kToHome = R"(
wait 3
screenshot launch-ad.png
tap "✕"
wait 1
screenshot guide-1.png
swipe guideScrollView left
wait 1
screenshot guide-2.png
swipe guideScrollView left
wait 1
screenshot guide-3.png
swipe guideScrollView left
wait 1
screenshot guide-4.png
swipe guideScrollView left
wait 1
screenshot guide-5.png
# Pulling past the last page lets the guide go.
swipe guideScrollView left
wait 3
screenshot home.png
)";

// To the recorder, whose preset animation loops.
const std::string kToTheRecorder = kToHome + R"(
tap action:FunnyvoiceAction:
wait 3
screenshot recorder.png
)";

// Record three seconds of the tone, hear it, turn to the second preset (its
// own change of the voice) and save.
const std::string kScript = kToTheRecorder + R"(
press startRecordButton 3
wait 4
swipe mainBGImageView left
wait 4
screenshot preset-2.png
tap saveButton
wait 4
screenshot saved.png
)";

// To the More screen and its feedback screen; the keyboard writes Latin and
// Chinese text, "发送" earns the feedback points.
const std::string kFeedbackScript = kToHome + R"(
tap action:aboutAction:
wait 2
tap "意见反馈"
wait 2
screenshot feedback-empty.png
type "Voices are fun. "
screenshot feedback-latin.png
type "希望多加几种声音"
screenshot feedback-chinese.png
tap "发送"
wait 3
screenshot feedback-sent.png
tap "确定"
wait 1
tap action:goBackAction:
wait 2
screenshot more-20-points.png
)";

constexpr double kToneHz = 440;
// A pixel differs when a channel is off by more than this (anti-aliasing of
// text and edges drawn at other sub-pixel moments stays below it)...
constexpr int kChannelTolerance = 48;
// ...and a picture matches when at most this share of the compared pixels differ.
constexpr double kMatchingShare = 0.005;
constexpr double kMatchWait = 15; // seconds the window may take to reach a state

// The test plays the mouse in real time; a host slowed by a sanitizer on a
// busy machine misses fast drags, so the sanitized builds leave it out.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

fs::path savedRecording(const fs::path& home) {
    std::error_code ec;
    for (fs::directory_iterator it(home / "Library/Caches/SaveRecorders", ec), end; !ec && it != end; ++it)
        if (it->path().extension() == ".mp3") return it->path();
    return {};
}

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kSanitized)
            GTEST_SKIP() << "the window test plays the mouse in real time, which a host slowed by a "
                            "sanitizer cannot keep up with; the normal build runs it";
        if (!Program::installed("Xvfb") || !Program::installed("xdotool"))
            GTEST_SKIP() << "the window test needs Xvfb and xdotool (packages xvfb and xdotool; "
                            "scripts/install-deps installs them)";
        // Both apps find no server: the same quick failures on both sides.
        for (const char* name :
             {"VELNORIT_SDKSERVER_BASE", "VELNORIT_ADSERVER_BASE", "VELNORIT_FILESERVER_BASE",
              "VELNORIT_RECOMMENDSERVER_BASE", "VELNORIT_VOICEPACKSERVER_BASE"})
            ::setenv(name, refused_.baseUrl().c_str(), 1);
        fs::create_directories(work_);
        microphone_ = work_ / "tone.wav";
        ASSERT_TRUE(testsupport::writeSineWav(microphone_, kToneHz, 44100, 2, 30));
        std::string error;
        ASSERT_TRUE(display_.start(800, 1200, work_, error)) << error;
        pointer_ = Pointer(display_.name());
    }
    void TearDown() override {
        if (window_.pid() > 0) window_.stop();
    }

    // The display, and SDL's silent audio driver unless the test wants the
    // machine's own.
    std::vector<std::string> windowEnvironment() const {
        std::vector<std::string> env = {"DISPLAY=" + display_.name()};
        if (dummyAudio_) env.push_back("SDL_AUDIODRIVER=dummy");
        return env;
    }

    // The host in a window on the virtual display, in a home of its own.
    void openWindow() {
        std::string error;
        ASSERT_TRUE(window_.start(
            {VELNORIT_BINARY, "--home", (work_ / "window-home").string(), "--mic", microphone_.string()},
            windowEnvironment(), work_ / "window.log", error))
            << error;
        ASSERT_TRUE(pointer_.findWindow("Velnorit", 30)) << "no window; see " << (work_ / "window.log");
        auto& screen = ui::Screen::main();
        ASSERT_EQ(pointer_.window().width, std::lround(screen.bounds().width() * screen.scale()));
        ASSERT_EQ(pointer_.window().height, std::lround(screen.bounds().height() * screen.scale()));
    }

    // Plays one touch in the window where the headless app says it lands.
    void touchWindow(const ScriptCommand& c, ui::Point at) {
        double scale = ui::Screen::main().scale();
        int x = int(std::lround(at.x * scale)), y = int(std::lround(at.y * scale));
        using A = ScriptCommand::Action;
        if (c.action == A::Tap) {
            ASSERT_TRUE(pointer_.click(x, y));
        } else if (c.action == A::Press) {
            ASSERT_TRUE(pointer_.press(x, y, c.seconds));
        } else {
            // As the touch driver swipes: 100 points in five moves over 0.1 s.
            int dx = c.direction == ui::Direction::Left    ? -200
                     : c.direction == ui::Direction::Right ? 200
                                                           : 0;
            int dy = c.direction == ui::Direction::Up ? -200 : c.direction == ui::Direction::Down ? 200 : 0;
            ASSERT_TRUE(pointer_.drag(x, y, x + dx, y + dy, 0.1, 5));
        }
    }

    // Waits until the window shows what the headless app shows now, outside
    // the status bar (its clock reads another time); the preset animations
    // run on both sides, so the window is looked at until it shows the same
    // frame. On failure keeps both pictures and their difference in the
    // working folder's "window-test".
    bool windowMatches(const std::string& name) {
        auto expected = Picture::of(render::Renderer::renderScreen());
        double scale = ui::Screen::main().scale();
        std::vector<PixelRect> ignored = {{0, 0, expected.width, int(std::lround(20 * scale))}};
        Picture shown;
        PictureDifference difference;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kMatchWait);
        do {
            shown = display_.capture(pointer_.window());
            difference = PictureDifference::between(expected, shown, ignored, kChannelTolerance);
            if (difference.compared > 0 && difference.fraction() <= kMatchingShare) return true;
            sleepFor(0.2);
        } while (std::chrono::steady_clock::now() < deadline);
        fs::path keep = fs::current_path() / "window-test" / name;
        fs::create_directories(keep);
        expected.writePng(keep / "headless.png");
        shown.writePng(keep / "window.png");
        PictureDifference::highlight(expected, shown, ignored, kChannelTolerance)
            .writePng(keep / "difference.png");
        ADD_FAILURE() << name << ": " << difference.differing << " of " << difference.compared
                      << " pixels differ; pictures in " << keep;
        return false;
    }

    // The window's share of one processor while nobody touches it.
    double idleLoad(double seconds) {
        double before = window_.cpuSeconds();
        sleepFor(seconds);
        return (window_.cpuSeconds() - before) / seconds;
    }

    // Plays `script` in the headless app and, touch for touch (and each
    // `type` on the window's keyboard), in the window;
    // at each `screenshot` line waits until the window matches, then calls
    // `atScreenshot` with its name. False (after a failure) when a step fails.
    bool play(const std::string& script, const std::function<void(const std::string&)>& atScreenshot = {}) {
        auto parsed = ScriptParser::parse(script);
        EXPECT_TRUE(parsed.ok()) << (parsed.errors.empty() ? "" : parsed.errors.front());
        std::string error;
        bool launched = parsed.ok() && headless_.launch(microphone_, error);
        EXPECT_TRUE(launched) << error;
        if (!launched) return false;
        openWindow();
        if (HasFatalFailure()) return false;

        using A = ScriptCommand::Action;
        for (const auto& c : parsed.commands) {
            SCOPED_TRACE("script line " + std::to_string(c.line));
            if (c.action == A::Screenshot) {
                if (!windowMatches(c.text)) return false;
                if (atScreenshot) atScreenshot(c.text);
                continue;
            }
            std::optional<ui::Point> at;
            if (c.action == A::Tap || c.action == A::Press || c.action == A::Swipe) {
                at = headless_.touchPoint(c);
                EXPECT_TRUE(at) << c.target.describe() << " is not on the screen";
                if (!at) return false;
            }
            bool stepped = headless_.step(c);
            EXPECT_TRUE(stepped) << (headless_.errors().empty() ? "" : headless_.errors().back());
            if (!stepped) return false;
            if (at) {
                touchWindow(c, *at);
                if (HasFatalFailure()) return false;
            } else if (c.action == A::Type) {
                bool typed = pointer_.type(c.text);
                EXPECT_TRUE(typed) << "xdotool could not type";
                if (!typed) return false;
            } else if (c.action == A::Wait) {
                sleepFor(c.seconds);
            }
        }
        return true;
    }

    testsupport::TempHome home_;
    testsupport::RefusedPort refused_;
    fs::path work_ = home_.path() / "window-test";
    fs::path microphone_;
    VirtualDisplay display_;
    Program window_;
    Pointer pointer_{""};
    HeadlessApp headless_{work_ / "headless-out"};
    bool dummyAudio_ = true;
};

TEST_F(WindowHostTest, MouseRecordsPicksAPresetAndSavesAsTheHeadlessHostDoes) {
    bool played = play(kScript, [&](const std::string& name) {
        // Nothing moves on the home screen: the window sleeps.
        if (name == "home.png") {
            EXPECT_LT(idleLoad(3), 0.05) << "the window draws while nothing moves";
        }
    });
    if (!played) return;

    // Both saved the same recording: three seconds of the tone, changed alike.
    auto headlessMp3 = savedRecording(home_.path()), windowMp3 = savedRecording(work_ / "window-home");
    ASSERT_FALSE(headlessMp3.empty());
    ASSERT_FALSE(windowMp3.empty()) << "the window saved nothing";
    EXPECT_EQ(headlessMp3.filename().string().substr(19), windowMp3.filename().string().substr(19));
    auto a = testsupport::readPcm(headlessMp3), b = testsupport::readPcm(windowMp3);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->seconds(), b->seconds(), 0.3);
    double fa = testsupport::dominantFrequency(*a), fb = testsupport::dominantFrequency(*b);
    EXPECT_NEAR(fa, fb, fa * 0.02);
    EXPECT_GT(std::abs(fa - kToneHz), kToneHz * 0.05) << "the preset did not change the voice";
}

// The keyboard writes into the feedback screen as the script's `type` does:
// Latin and Chinese text, each character as its own key press, with the
// caret after it; "发送" posts it and earns the points.
TEST_F(WindowHostTest, KeyboardWritesFeedbackAsTheHeadlessHostTypesIt) {
    if (!play(kFeedbackScript)) return;
    // Both posted the very text typed: the window's keys, Chinese ones too,
    // arrived whole (its host prints each post), and the last pictures'
    // balance rows agreed.
    const std::string typed = "Voices are fun. 希望多加几种声音";
    auto posts = services::FeedbackService::shared().posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, typed);
    EXPECT_EQ(CommentSlove::scroes(), 20);
    auto log = core::Files::read(work_ / "window.log").value_or("");
    EXPECT_NE(log.find("feedback posted: \"" + typed + "\"\n"), std::string::npos) << log;
}

// Its sound system's threads, which run while a sound plays or the
// microphone records.
std::vector<std::string> audioThreads(const Program& program) {
    std::vector<std::string> out;
    for (const auto& name : program.threadNames())
        if (name.rfind("SDLAudio", 0) == 0 || name.rfind("SDLHotplug", 0) == 0) out.push_back(name);
    return out;
}

// The share of a core the window takes over 20 s at rest. A still screen
// wakes about once a second; the recorder's preset animation steps every
// 0.12 s, and only the part of the picture it changed is drawn and sent. On
// a shared 8-core machine loaded 1 to 5 times over, the recorder took 1.0 to
// 1.5 % and the home screen at most 0.15 %; drawing and sending the whole
// picture at each step took 3.6 %, and through SDL's OpenGL texture drawn in
// software 10 to 15 %. Beside the whole test suite on all cores the
// recorder took 3.0 %, so its bound is the 4 % asked of it, not less; which
// parts are drawn is checked exactly by the renderer's own tests.
TEST_F(WindowHostTest, StillScreensCostNextToNothingAndTheLoopingAnimationLittle) {
    // The sound system as a user's machine has it, sound device or not.
    dummyAudio_ = false;
    std::map<std::string, double> load;
    bool played = play(kToTheRecorder, [&](const std::string& name) {
        load[name] = idleLoad(20);
        EXPECT_EQ(audioThreads(window_), std::vector<std::string>{})
            << "sound runs on " << name << " at rest";
    });
    if (!played) return;
    std::printf("idle load over 20 s: home %.2f %%, recorder %.2f %% of a core\n", load["home.png"] * 100,
                load["recorder.png"] * 100);
    RecordProperty("homeIdlePercent", std::to_string(load["home.png"] * 100));
    RecordProperty("recorderIdlePercent", std::to_string(load["recorder.png"] * 100));
    EXPECT_LT(load["home.png"], 0.005) << "the still home screen keeps the window busy";
    EXPECT_LT(load["recorder.png"], 0.04) << "the recorder at rest draws more than its animation changes";
}

} // namespace
