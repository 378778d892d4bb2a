// The window host on a real display server: Xvfb shows the app's window,
// xdotool is the user's mouse. The same script runs in the headless app
// inside the test, which says where each touch lands and what the screen
// should show; the window's pictures are compared with it.
#include "app/CommentSlove.h"
#include "platform/core/Files.h"
#include "platform/services/FeedbackService.h"
#include "platform/ui/Screen.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TempHome.h"
#include "tests/window/WindowScripts.h"
#include "tests/window/WindowSession.h"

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

// Record three seconds of the tone, hear it, turn to the second preset (its
// own change of the voice) and save.
const std::string kScript = kToTheRecorder + R"(
press startRecordButton 3
wait 4
screenshot recorded.png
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

fs::path savedRecording(const fs::path& home) {
    std::error_code ec;
    for (fs::directory_iterator it(home / "Library/Caches/SaveRecorders", ec), end; !ec && it != end; ++it)
        if (it->path().extension() == ".mp3") return it->path();
    return {};
}

// Pixels of the top `points` of the screen.
long screenPixels(double points) {
    auto& screen = ui::Screen::main();
    return std::lround(screen.bounds().width() * screen.scale()) * std::lround(points * screen.scale());
}

// The status bar's pixels: its clock may change once a minute while nothing else moves.
long statusBarPixels() {
    return screenPixels(20);
}

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kSanitized)
            GTEST_SKIP() << "the window test plays the mouse in real time, which a host slowed by a "
                            "sanitizer cannot keep up with; the normal build runs it";
        if (!WindowSession::available())
            GTEST_SKIP() << "the window test needs Xvfb and xdotool (packages xvfb and xdotool; "
                            "scripts/install-deps installs them)";
        // Both apps find no server: the same quick failures on both sides.
        for (const char* name :
             {"VELNORIT_SDKSERVER_BASE", "VELNORIT_ADSERVER_BASE", "VELNORIT_FILESERVER_BASE",
              "VELNORIT_RECOMMENDSERVER_BASE", "VELNORIT_VOICEPACKSERVER_BASE"})
            ::setenv(name, refused_.baseUrl().c_str(), 1);
        fs::create_directories(work_);
        ASSERT_TRUE(testsupport::writeSineWav(work_ / "tone.wav", kToneHz, 44100, 2, 30));
    }

    // Plays `script` in the headless app and in the window, in the test's
    // home; the window with SDL's silent audio driver unless `dummyAudio` is
    // false. False (after a failure) when a step fails.
    bool play(const std::string& script, const std::function<void(const std::string&)>& atScreenshot = {},
              bool dummyAudio = true) {
        session_.emplace(WindowSession::Options{VELNORIT_BINARY, work_, work_ / "tone.wav", dummyAudio});
        std::string error;
        bool played = session_->start(error) && session_->play(script, atScreenshot, error);
        EXPECT_TRUE(played) << error;
        return played;
    }

    // What the window did over `seconds` while nobody touched it.
    WindowReport atRest(double seconds) {
        auto before = session_->report();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        auto after = session_->report();
        EXPECT_TRUE(before && after) << "the window does not report; see " << session_->log();
        return before && after ? after->since(*before) : WindowReport{};
    }

    testsupport::TempHome home_;
    testsupport::RefusedPort refused_;
    fs::path work_ = home_.path() / "window-test";
    std::optional<WindowSession> session_;
};

TEST_F(WindowHostTest, MouseRecordsPicksAPresetAndSavesAsTheHeadlessHostDoes) {
    double held = -1;
    bool played = play(kScript, [&](const std::string& name) {
        // Nothing moves on the home screen: the window sleeps.
        if (name == "home.png") {
            auto rest = atRest(3);
            EXPECT_LE(rest.frames, 1) << "the window draws while nothing moves";
            EXPECT_LE(rest.pixels, statusBarPixels()) << "the window draws while nothing moves";
        }
        // How long the window saw the button held, as it timed it.
        if (name == "recorded.png") {
            auto r = session_->reportAfterTheTouchesPlayed();
            ASSERT_TRUE(r) << "the window does not report; see " << session_->log();
            held = r->held;
        }
    });
    if (!played) return;

    // Both saved the same recording: the tone for as long as each saw the
    // button held (three seconds headless; the mouse's hold in real time
    // lasts longer on a loaded machine), changed alike.
    auto headlessMp3 = savedRecording(home_.path()), windowMp3 = savedRecording(work_ / "window-home");
    ASSERT_FALSE(headlessMp3.empty());
    ASSERT_FALSE(windowMp3.empty()) << "the window saved nothing";
    EXPECT_EQ(headlessMp3.filename().string().substr(19), windowMp3.filename().string().substr(19));
    auto a = testsupport::readPcm(headlessMp3), b = testsupport::readPcm(windowMp3);
    ASSERT_TRUE(a && b);
    ASSERT_GT(held, 0) << "the window saw no hold";
    EXPECT_NEAR(b->seconds() - held, a->seconds() - 3.0, 0.15) << "held " << held << " s";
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
    EXPECT_TRUE(session_->logShows("feedback posted: \"" + typed + "\"\n"))
        << core::Files::read(session_->log()).value_or("");
}

// Its sound system's threads, which run while a sound plays or the
// microphone records.
std::vector<std::string> audioThreads(const Program& program) {
    std::vector<std::string> out;
    for (const auto& name : program.threadNames())
        if (name.rfind("SDLAudio", 0) == 0 || name.rfind("SDLHotplug", 0) == 0) out.push_back(name);
    return out;
}

// At rest the window sleeps until the next change on the screen. A still
// screen wakes about once a second and draws nothing (but the status bar's
// clock at the turn of a minute); the recorder's preset animation steps
// every 0.12 s, and each step draws and sends only the part of the picture
// it changed. What this costs the processor, bench/window_bench measures.
TEST_F(WindowHostTest, AtRestTheWindowDrawsOnlyWhatMovesAndSleepsBetween) {
    std::map<std::string, WindowReport> rest;
    bool played = play(
        kToTheRecorder,
        [&](const std::string& name) {
            if (name != "home.png" && name != "recorder.png") return;
            rest[name] = atRest(10);
            // The sound system as a user's machine has it, sound device or not.
            EXPECT_EQ(audioThreads(session_->window()), std::vector<std::string>{})
                << "sound runs on " << name << " at rest";
        },
        false);
    if (!played) return;
    const long wholeScreen = screenPixels(ui::Screen::main().bounds().height());

    const auto& home = rest["home.png"];
    EXPECT_LE(home.frames, 1) << "the still home screen draws";
    EXPECT_LE(home.pixels, statusBarPixels()) << "the still home screen draws";
    EXPECT_LE(home.wakeUps, 2 * home.seconds + 2) << "the window wakes while nothing moves";

    // Upper bounds only: a busy machine draws fewer frames, never more.
    const auto& recorder = rest["recorder.png"];
    EXPECT_GT(recorder.frames, 0) << "the animation stands still";
    EXPECT_LE(recorder.frames, recorder.seconds / 0.12 + 2) << "frames drawn between the animation's steps";
    EXPECT_LE(recorder.pixels, recorder.frames * wholeScreen / 4) << "more drawn than the animation changes";
    EXPECT_LE(recorder.wakeUps, recorder.frames + 2 * recorder.seconds + 2)
        << "the window wakes between the animation's steps";
}

} // namespace
