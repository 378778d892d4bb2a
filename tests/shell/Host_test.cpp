#include "platform/core/Files.h"
#include "platform/core/HomeLock.h"
#include "platform/ui/ImageDecoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SourceFolder.h"
#include "tests/support/TempHome.h"
#include "tools/servers/SdkServerStandIn.h"
#include "tools/servers/StandInServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

// A first launch on a fresh home, up to the home screen: the launch's
// full-screen ad closed and the guide pulled away.
const std::string kToTheHomeScreen = "wait 3\n"
                                     "tap \"✕\"\n"
                                     "swipe guideScrollView left\nwait 1\n"
                                     "swipe guideScrollView left\nwait 1\n"
                                     "swipe guideScrollView left\nwait 1\n"
                                     "swipe guideScrollView left\nwait 1\n"
                                     "swipe guideScrollView left\nwait 3\n";

// How many lines of `text` are exactly `line`.
size_t countLines(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    size_t n = 0;
    for (std::string l; std::getline(in, l);)
        n += l == line;
    return n;
}

// The host program run as a user would, each run in its own home below the test's.
class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mic = root.path() / "mic.wav";
        ASSERT_TRUE(testsupport::writeWav(mic, testsupport::chirpPcm(200, 900, 44100, 1, 8)));
    }
    fs::path script(const std::string& name, const std::string& text) {
        auto path = root.path() / name;
        EXPECT_TRUE(core::Files::writeAtomic(path, text));
        return path;
    }
    static std::vector<std::string> host(std::vector<std::string> args) {
        args.insert(args.begin(), VELNORIT_HOST_PROGRAM);
        return args;
    }
    // Every file below `dir` with its bytes, `dir` itself written as "<dir>"
    // where a file names it (the voice lists hold absolute paths).
    static std::map<std::string, std::string> contents(const fs::path& dir) {
        std::map<std::string, std::string> files;
        const std::string self = dir.string();
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::string bytes = core::Files::read(it->path()).value_or("");
            for (size_t at = bytes.find(self); at != std::string::npos; at = bytes.find(self, at))
                bytes.replace(at, self.size(), "<dir>");
            files[fs::relative(it->path(), dir).string()] = std::move(bytes);
        }
        return files;
    }
    // Names, sizes and times of everything below `dir`.
    static std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> listing(const fs::path& dir) {
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> all;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            all[fs::relative(it->path(), dir).string()] = {it->is_regular_file() ? it->file_size() : 0,
                                                           it->last_write_time()};
        return all;
    }

    // Stops `child` where it is (SIGSTOP) and waits until it has stopped:
    // it writes nothing more until it goes on.
    static bool freeze(const ChildProcess& child) {
        if (!child.started() || ::kill(child.pid(), SIGSTOP) != 0) return false;
        const auto stat = fs::path("/proc") / std::to_string(child.pid()) / "stat";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(stat);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // The state follows the command name, which is in parentheses.
            auto close = text.rfind(')');
            if (close != std::string::npos && text.compare(close + 1, 3, " T ") == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    testsupport::TempHome root;
    fs::path mic;
};

TEST_F(HostTest, HelpGoesToStandardOutputAndAWrongOptionToStandardError) {
    for (const char* help : {"--help", "-h"}) {
        auto r = ChildProcess::run(host({help}), 30);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out.rfind("usage: velnorit", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    auto r = ChildProcess::run(host({"--headless", "--bogus"}), 30);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("velnorit: unknown option --bogus\nusage: velnorit", 0), 0u) << r.err;
}

TEST_F(HostTest, BadInputsAreRefusedBeforeTheHomeIsMade) {
    auto bad = script("bad.script", "wait 1\nfly away\n");
    auto good = script("good.script", "wait 1\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--script", bad.string()}, "line 2"},
        {{"--script", (root.path() / "missing.script").string()}, "cannot read the script"},
        {{"--script", good.string(), "--mic", (root.path() / "missing.wav").string()},
         "cannot read the sound file"},
        {{"--script", good.string(), "--mic", bad.string()}, "cannot read the sound file"},
    };
    for (const auto& c : cases) {
        auto home = root.path() / "home";
        auto args =
            host({"--headless", "--fast", "--home", home.string(), "--out", (root.path() / "out").string()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = ChildProcess::run(args, 30);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(home)) << c.says;
        EXPECT_FALSE(fs::exists(root.path() / "out")) << c.says;
    }
}

TEST_F(HostTest, ASecondHostOnTheSameHomeExitsTouchingNothing) {
    auto home = root.path() / "home";
    // The first one holds the home until it is killed.
    ChildProcess first(host(
        {"--headless", "--home", home.string(), "--script", script("hold.script", "wait 100\n").string()}));
    ASSERT_TRUE(first.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (first.outputSoFar().find("> wait") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(first.outputSoFar().find("> wait"), std::string::npos);
    // The launch goes on writing after the script starts (voice packs,
    // settings): held still, the first one changes nothing in the home.
    ASSERT_TRUE(freeze(first));
    const auto before = listing(home);

    // A launch alone writes into the home (settings, voice packs).
    auto args = host({"--headless", "--fast", "--home", home.string(), "--mic", mic.string(), "--script",
                      script("short.script", "wait 1\n").string()});
    auto second = ChildProcess::run(args, 60);
    EXPECT_EQ(second.status, 3);
    EXPECT_NE(second.err.find("is in use by another velnorit"), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(listing(home), before);

    // The lock goes with its process, however it ends; the file left behind blocks nobody.
    first.kill();
    auto third = ChildProcess::run(args, 60);
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.out.find("screen shown: MainMenuViewController"), std::string::npos) << third.out;
}

// On the real clock a script may end while workers still run: the host
// waits for them (the SDK's start-up fetches from a slow server) and lets
// them finish their work before exiting.
TEST_F(HostTest, TheHostWaitsForWorkersStillRunningAtTheEnd) {
    standins::SdkServerStandIn sdk;
    sdk.replyAll(standins::ScriptedReply::json(standins::SdkServerStandIn::envelope({})).withDelay(1));
    sdk.install(); // for the child, through the environment
    auto r = ChildProcess::run(host({"--headless", "--home", (root.path() / "home").string(), "--script",
                                     script("short.script", "wait 0.5\n").string()}),
                               100);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("velnorit: waiting for "), std::string::npos) << r.out;
    // Every start-up fetch was made, the last one after the script's end.
    const auto paths = sdk.paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), standins::SdkServerStandIn::kRecommends), paths.end())
        << testing::PrintToString(paths);
}

// Results must not depend on how fast the machine's workers run: the same
// script five times beside a busy loop per core, some runs with every worker
// held back further, gives the same files byte for byte.
TEST_F(HostTest, AFastScriptGivesTheSameFilesOnEveryRunUnderLoad) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "five sanitized hosts beside a busy loop per core take minutes and starve the "
                    "other tests; the normal build runs it";
#endif
    auto steps = script("steps.script", "wait 3\n"
                                        "tap \"✕\"\n" // the launch's full-screen ad
                                        "swipe guideScrollView left\nwait 1\n"
                                        "swipe guideScrollView left\nwait 1\n"
                                        "swipe guideScrollView left\nwait 1\n"
                                        "swipe guideScrollView left\nwait 1\n"
                                        "swipe guideScrollView left\nwait 3\n"
                                        "tap action:FunnyvoiceAction:\n"
                                        "wait 1\n"
                                        "press startRecordButton 3\n"
                                        "wait 1\n"
                                        "swipe mainBGImageView left\n"
                                        "tap saveButton\n"
                                        "wait 1\n"
                                        "swipe mainBGImageView left\n"
                                        "swipe mainBGImageView left\n"
                                        "swipe mainBGImageView left\n"
                                        "swipe mainBGImageView left\n"
                                        "swipe mainBGImageView left\n"
                                        "swipe mainBGImageView left\n"
                                        "tap saveButton\n"
                                        "wait 3\n"
                                        "screenshot end.png\n");
    const char* delays[] = {"0", "0", "5", "30", "100"};
    std::vector<std::unique_ptr<ChildProcess>> runs;
    {
        testsupport::BusyMachine busy;
        for (int i = 0; i < 5; ++i) {
            auto dir = root.path() / ("run" + std::to_string(i));
            runs.push_back(std::make_unique<ChildProcess>(
                host({"--headless", "--fast", "--home", (dir / "home").string(), "--out",
                      (dir / "out").string(), "--mic", mic.string(), "--script", steps.string()}),
                std::vector<std::string>{std::string("VELNORIT_WORKER_DELAY_MS=") + delays[i]}));
        }
        for (auto& run : runs) {
            auto r = run->wait(100);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
        }
    }
    std::vector<std::map<std::string, std::string>> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(contents(root.path() / ("run" + std::to_string(i))));
        files.back().erase("home/" + std::string(core::HomeLock::kFileName)); // the holder's process id
    }
    // A 3-s press records 3.1 s (the recorder takes a tenth of a second to
    // stop): 136710 frames at 44100 Hz of two 16-bit channels.
    const auto& recording = files[0]["home/Library/Caches/Recorders/tempRecordAudio.wav"];
    EXPECT_EQ(recording.size(), 44u + 136710u * 4);
    size_t saved = 0;
    for (const auto& [name, bytes] : files[0])
        saved += name.starts_with("home/Library/Caches/SaveRecorders/") && name.ends_with(".mp3");
    EXPECT_EQ(saved, 2u);
    EXPECT_TRUE(files[0].count("out/end.png"));
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(files[i].size(), files[0].size()) << "run " << i;
        for (const auto& [name, bytes] : files[0])
            EXPECT_TRUE(files[i][name] == bytes) << "run " << i << " differs in " << name;
    }
}

// The calls the launch made to the outside services, in order, one JSON line
// each in a file beside the messenger outbox; each run writes its own.
TEST_F(HostTest, TheLaunchOrderIsReadFromTheServiceCallFile) {
    auto args = host({"--headless", "--fast", "--home", (root.path() / "home").string(), "--script",
                      script("short.script", "wait 1\n").string()});
    const std::vector<std::string> launch = {"ShareSheet setShareAppKey",
                                             "Analytics startAnalytics",
                                             "Analytics refreshOnlineParams",
                                             "ShareSheet setShareWeChatInfo",
                                             "WeChat registerWithAppId",
                                             "QQ registerWithAppId",
                                             "Analytics readOnlineParam reviewSwitch",
                                             "Analytics reportAppVersion 1.0",
                                             "Analytics promptForUpdate",
                                             "Feedback checkNewReplies",
                                             "AdMediation interstitialForAppKey",
                                             "AdMediation setInterstitialDelegate"};
    for (int run = 0; run < 2; ++run) {
        auto r = ChildProcess::run(args, 60);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> calls;
        std::istringstream in(
            core::Files::read(root.path() / "messenger-outbox/home/service-calls.jsonl").value_or(""));
        for (std::string line; std::getline(in, line);) {
            auto call = nlohmann::json::parse(line);
            calls.push_back(call["service"].get<std::string>() + " " + call["call"].get<std::string>());
        }
        ASSERT_GE(calls.size(), launch.size()) << "run " << run;
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + launch.size()), launch)
            << "run " << run;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), launch[0]), 1) << "run " << run;
        EXPECT_EQ(countLines(r.out, "service: " + launch[0]), 1u) << r.out;
    }
}

// Two hosts whose homes lie in one folder send at once: each keeps its own
// outbox and service-call file beside its home, nothing one was told was sent
// is lost, and each counts only its own messages.
TEST_F(HostTest, TwoHostsInOneFolderSendingAtOnceKeepEveryMessage) {
    standins::StandInServers servers;
    std::vector<std::string> env;
    for (const auto& [name, value] : servers.environment())
        env.push_back(name + "=" + value);
    const int sends = 4;
    std::string steps = kToTheHomeScreen + "tap action:FunnyVelnoritAction:\nwait 2\n";
    // Each send is answered as sent and followed by a full-screen ad.
    for (int i = 0; i < sends; ++i)
        steps += "tap action:show\nwait 1\ntap image:WX_friend_btn1\nwait 3\ntap \"✕\"\n";
    auto both = script("sends.script", steps);
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (const char* name : {"a", "b"})
        runs.push_back(
            std::make_unique<ChildProcess>(host({"--headless", "--fast", "--home",
                                                 (root.path() / name).string(), "--script", both.string()}),
                                           env));
    for (auto& run : runs) {
        auto r = run->wait(100);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(", " + std::to_string(sends) + " message(s) sent, "), std::string::npos)
            << r.out;
        EXPECT_EQ(countLines(r.out, "toast: 发送成功"), size_t(sends)) << r.out;
    }
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        auto outbox = root.path() / "messenger-outbox" / name;
        std::istringstream in(core::Files::read(outbox / "wechat.jsonl").value_or(""));
        int lines = 0;
        for (std::string line; std::getline(in, line); ++lines)
            EXPECT_EQ(nlohmann::json::parse(line)["kind"], "music");
        EXPECT_EQ(lines, sends);
        auto calls = core::Files::read(outbox / "service-calls.jsonl").value_or("");
        EXPECT_EQ(countLines(calls, R"({"call":"sendMusicMessage","service":"WeChat"})"), size_t(sends))
            << calls;
    }
    EXPECT_FALSE(core::Files::exists(root.path() / "messenger-outbox" / "wechat.jsonl"));
}

// Temporaries that a killed host or messenger stand-in left in the home's
// outbox go at the next start; those of a process still running stay.
TEST_F(HostTest, TheStartRemovesTemporariesOfGoneWritersFromTheOutbox) {
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string running = std::to_string(::getpid());
    auto outbox = root.path() / "messenger-outbox" / "home";
    ASSERT_TRUE(core::Files::createFolder(outbox));
    const std::vector<std::string> left = {"service-calls.jsonl.tmp-" + std::to_string(gone) + "-3",
                                           "wechat.jsonl.tmp-" + std::to_string(gone) + "-0"};
    const std::string kept = "qq.jsonl.tmp-" + running + "-1";
    for (const auto& name : left)
        ASSERT_TRUE(core::Files::writeAtomic(outbox / name, std::string("cut")));
    ASSERT_TRUE(core::Files::writeAtomic(outbox / kept, std::string("being written")));
    auto r = ChildProcess::run(host({"--headless", "--fast", "--home", (root.path() / "home").string(),
                                     "--script", script("short.script", "wait 1\n").string()}),
                               60);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& name : left)
        EXPECT_FALSE(core::Files::exists(outbox / name)) << name;
    EXPECT_TRUE(core::Files::exists(outbox / kept));
    EXPECT_TRUE(core::Files::exists(outbox / "service-calls.jsonl"));
}

// A home given as a relative path (option or environment) is made absolute
// at start: the wall's pictures, cached by absolute path, are shown.
TEST_F(HostTest, ARelativeHomeShowsTheWallsPictures) {
    standins::StandInServers servers;
    std::vector<std::string> env;
    for (const auto& [name, value] : servers.environment())
        env.push_back(name + "=" + value);
    auto wall =
        script("wall.script", kToTheHomeScreen + "tap action:showADWall:\nwait 2\nscreenshot wall.png\n");
    for (bool byOption : {true, false}) {
        SCOPED_TRACE(byOption ? "--home" : "VELNORIT_HOME");
        auto dir = root.path() / (byOption ? "option" : "environment");
        auto home = fs::relative(dir / "home", fs::current_path()).string();
        ASSERT_FALSE(fs::path(home).is_absolute());
        auto args =
            host({"--headless", "--fast", "--out", (dir / "out").string(), "--script", wall.string()});
        auto runEnv = env;
        if (byOption) {
            args.insert(args.end(), {"--home", home});
        } else {
            runEnv.push_back("VELNORIT_HOME=" + home);
        }
        auto r = ChildProcess::run(args, 100, runEnv);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        auto picture = ui::ImageDecoder::decode(core::Files::read(dir / "out/wall.png").value_or(""));
        ASSERT_TRUE(picture);
        // The weather app's tile is drawn in its own blue, which nothing else on the screen uses.
        size_t blue = 0;
        for (size_t i = 0; i + 3 < picture->rgba.size(); i += 4)
            blue += picture->rgba[i] == 72 && picture->rgba[i + 1] == 150 && picture->rgba[i + 2] == 220;
        EXPECT_GT(blue, 1000u);
        EXPECT_TRUE(fs::exists(dir / "home/Library/Caches"));
    }
}

// The demo that scripts/run plays, against the stand-ins with the spoken
// sample as the microphone, runs to its end on each screen height.
TEST_F(HostTest, TheDemoRunsToItsEndOnEachScreen) {
    standins::StandInServers servers;
    std::vector<std::string> env;
    for (const auto& [name, value] : servers.environment())
        env.push_back(name + "=" + value);
    const auto top = testsupport::sourceFolder(__FILE__) / ".." / "..";
    for (const char* screen : {"320x568", "320x480"}) {
        SCOPED_TRACE(screen);
        auto dir = root.path() / screen;
        auto r = ChildProcess::run(
            host({"--headless", "--fast", "--screen", screen, "--home", (dir / "home").string(), "--out",
                  (dir / "out").string(), "--mic", (top / "tools/samples/spoken-hello.wav").string(),
                  "--script", (top / "shell/demo.script").string()}),
            100, env);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("velnorit: 10 file(s) saved, 2 message(s) sent, 16 screenshot(s)"),
                  std::string::npos)
            << r.out;
    }
}

// The short screen's layouts: home and the add-WeChat help at 320 x 480
// points, drawn at twice that.
TEST_F(HostTest, TheShortScreenLaysOutHomeAndTheAddWeChatHelp) {
    auto look = script("short-screen.script", kToTheHomeScreen + "screenshot home-480.png\n"
                                                                 "tap action:addWXAction:\n"
                                                                 "wait 1\n"
                                                                 "screenshot add-wechat-480.png\n");
    auto out = root.path() / "out";
    auto r = ChildProcess::run(
        host({"--headless", "--fast", "--screen", "320x480", "--home", (root.path() / "home").string(),
              "--out", out.string(), "--script", look.string()}),
        60);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(countLines(r.out, "screen shown: AddWXViewController"), 1u) << r.out;
    for (const char* name : {"home-480.png", "add-wechat-480.png"}) {
        auto size = ui::ImageDecoder::dimensions(core::Files::read(out / name).value_or(""));
        EXPECT_EQ(size, std::make_pair(640, 960)) << name;
    }
}

// A daily award is refused a second time in one run and given again in a run
// started a day later on the manual clock; a run started before that one is
// warned of.
TEST_F(HostTest, ADailyAwardRefusedInOneRunIsGivenInTheNextADayLater) {
    const std::string share =
        "tap action:aboutAction:\nwait 1\ntap \"分享给朋友\"\nwait 1\ntap \"微信朋友圈\"\nwait 1\n";
    const std::string award = "alert: 温馨提示 - 恭喜你获得了10积分! [确定]";
    auto first =
        script("first.script", kToTheHomeScreen + share + "tap \"确定\"\ntap \"分享给朋友\"\nwait 1\n" +
                                   "tap \"微信朋友圈\"\nwait 1\n");
    // A later launch: no guide, the rating question instead.
    auto next = script("next.script", "wait 3\ntap \"✕\"\ntap \"残忍拒绝\"\nwait 1\n" + share);
    auto run = [&](const fs::path& script, const char* start) {
        return ChildProcess::run(host({"--headless", "--fast", "--start-time", start, "--home",
                                       (root.path() / "home").string(), "--script", script.string()}),
                                 60);
    };
    auto r = run(first, "2027-01-15T08:00:00Z");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(countLines(r.out, "service: ShareSheet share wxtimeline"), 2u) << r.out;
    EXPECT_EQ(countLines(r.out, award), 1u) << r.out;
    EXPECT_EQ(r.err.find("the clock starts at"), std::string::npos) << r.err;
    r = run(next, "2027-01-16T08:01:00Z");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(countLines(r.out, award), 1u) << r.out;
    EXPECT_EQ(r.err.find("the clock starts at"), std::string::npos) << r.err;
    // A run started before the dates the last one stored is told so, and
    // the award given a minute "later" stays refused.
    auto earlier = script("earlier.script", "wait 3\ntap \"✕\"\n" + share);
    r = run(earlier, "2027-01-16T08:00:00Z");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(countLines(r.out, award), 0u) << r.out;
    EXPECT_NE(r.err.find("velnorit: the clock starts at 2027-01-16T08:00:00Z, before 2027-01-16T08:0"),
              std::string::npos)
        << r.err;
}

} // namespace
