// The host program killed at each file operation of a user's steps and
// launched again on the same home, as when a phone dies part way: after the
// relaunch the seven voice packs are whole, every saved recording is whole,
// the defaults file reads, the values the steps change (points, award dates,
// the unlock counter, the recent list) are all as before the steps or all as
// after them, and no temporary file is left in the home.
//
// Each case's kill points are split over a few tests, so that each test's
// cost is bounded whatever the machine: a small one runs them in turn.

#include "app/ZipExtractor.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/TemporaryFiles.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/ChildProcess.h"
#include "tools/servers/FileServerStandIn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::ChildProcess;

namespace {

constexpr int kPacks = 7;
const char* kVoiceData = "Library/.com.corvantis.wechatVelnorit/VoiceData";
const char* kPreferences = "Library/Preferences";
const char* kScoresKey = "adWallScroes";
const char* kUnlockKey = "com.corvantis.velnorit.VideoUnlock";

// The offer the More screen lists in these runs.
const char* kOfferName = "星际快跑";
const char* kOfferScheme = "starrun";

// A folder for the test's homes, removed afterwards: in memory where the
// machine has it, since flushes cost nothing there and a kill needs none.
class WorkFolder {
  public:
    WorkFolder() {
        std::error_code ec;
        const bool memory = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 &&
                            fs::space("/dev/shm", ec).available > (256u << 20);
        fs::path base = memory ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "velnorit-kill-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~WorkFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Each kill costs a run and a relaunch: one to two seconds of processor time
// in the normal build. A test takes at most `kMaxKillsPerTest`, so that it
// ends well within its time on a small machine.
//
// The host built with AddressSanitizer runs some five times slower: there
// the runs are cut short at every few operations rather than at each, and
// the first launch's fewer kills take fewer tests. Under the thread
// sanitizer (five to fifteen times slower) the test is skipped.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kFirstLaunchStride = 13, kStepsStride = 3, kMaxKillsPerTest = 10;
constexpr int kFirstLaunchShards = 4;
#else
constexpr size_t kFirstLaunchStride = 1, kStepsStride = 1, kMaxKillsPerTest = 30;
constexpr int kFirstLaunchShards = 16;
#endif

// The user's steps of one case: `prefix` brings the app to where they start,
// and the run is killed at each file operation from there on. The kill
// points are dealt round `shards` tests.
struct Steps {
    std::string name;
    bool installed; // starts on a home where the app has run once
    std::string prefix;
    std::string steps;
    std::vector<std::string> awardKeys = {}; // award dates the steps may set
    int shards = 1;
    size_t stride = kStepsStride; // every operation, or every stride-th
};

const std::string kCloseAdAndRating = "wait 3\ntap \"✕\"\ntap \"残忍拒绝\"\nwait 1\n";
const std::string kRecord = kCloseAdAndRating +
                            "tap action:FunnyvoiceAction:\nwait 1\npress startRecordButton 2\nwait 3\n"
                            "swipe mainBGImageView left\nwait 3\n";
const std::string kToPreset8 = "swipe mainBGImageView left\nwait 1\nswipe mainBGImageView left\nwait 1\n"
                               "swipe mainBGImageView left\nwait 1\nswipe mainBGImageView left\nwait 1\n"
                               "swipe mainBGImageView left\nwait 1\nswipe mainBGImageView left\nwait 5\n";
const std::string kLibrary = kCloseAdAndRating + "tap action:FunnyVelnoritAction:\nwait 2\n";
const std::string kMore = kCloseAdAndRating + "tap action:aboutAction:\nwait 1\n";
const std::string kToOfferPage = kMore + "tap \"" + kOfferName + "\"\ntap \"确定\"\nbackground\n";
const std::string kInstallAndReturn =
    "install " + std::string(kOfferScheme) + "\nwait 2\nforeground\nwait 1\ntap \"确定\"\nwait 1\n";
const std::string kShare = "tap \"分享给朋友\"\nwait 1\ntap \"微信朋友圈\"\nwait 1\ntap \"确定\"\nwait 1\n";

const Steps kCases[] = {
    // Some four hundred operations: the packs unpacked and installed.
    {"FirstLaunch", false, "", "wait 2\n", {}, kFirstLaunchShards, kFirstLaunchStride},
    {"SaveOfATransformedVoice", true, kRecord, "tap saveButton\nwait 3\n"},
    {"SaveOfASceneVoice", true, kRecord + kToPreset8, "tap saveButton\nwait 3\n"},
    {"Send", true, kRecord, "tap sendButton\nwait 1\ntap \"微信好友\"\nwait 3\n"},
    // Sending a pack's voice writes the recent list into the defaults.
    {"DefaultsWriteOfTheRecentList", true, kLibrary,
     "tap action:show\nwait 1\ntap image:WX_friend_btn1\nwait 3\n"},
    {"PackUnlock", true, kLibrary, "tap #999\nwait 8\ntap \"确定\"\nwait 1\n"},
    // An offer's app installed while away: its points on return.
    {"OfferAward", true, kToOfferPage, kInstallAndReturn, {kOfferName}},
    // The daily award for a share from the More screen.
    {"DailyAward", true, kMore, kShare, {"shareTime-wxtimeline"}},
};

// One test: a case and the share of its kill points it takes.
struct Shard {
    const Steps* steps;
    int index;
};

void PrintTo(const Shard& s, std::ostream* out) {
    *out << s.steps->name << ", shard " << s.index + 1 << " of " << s.steps->shards;
}

std::vector<Shard> allShards() {
    std::vector<Shard> shards;
    for (const Steps& s : kCases)
        for (int i = 0; i < s.shards; ++i)
            shards.push_back({&s, i});
    return shards;
}

std::string shardName(const ::testing::TestParamInfo<Shard>& info) {
    const Shard& s = info.param;
    if (s.steps->shards == 1) return s.steps->name;
    return s.steps->name + "_" + std::to_string(s.index + 1) + "of" + std::to_string(s.steps->shards);
}

// The processors this process may run on (taskset narrows them).
unsigned processors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

class KillRelaunchTest : public ::testing::TestWithParam<Shard> {
  protected:
    static void SetUpTestSuite() {
#if defined(__SANITIZE_THREAD__)
        return;
#endif
        work_ = new WorkFolder();
        files_ = new standins::FileServerStandIn();
        ASSERT_FALSE(work_->path().empty());
        const fs::path root = work_->path();
        ASSERT_TRUE(testsupport::writeWav(root / "mic.wav", testsupport::chirpPcm(200, 900, 44100, 1, 8)));
        ASSERT_TRUE(core::Files::writeAtomic(root / "relaunch.script", std::string("wait 2\n")));
        // The bundle's packs as they should be installed.
        for (int n = 1; n <= kPacks; ++n) {
            auto archive = core::Bundle::mainBundle().pathForResource(std::to_string(n) + ".zip");
            ASSERT_TRUE(archive) << "the bundle carries no pack " << n;
            ZipExtractor zip;
            ASSERT_TRUE(zip.openArchive(*archive));
            ASSERT_TRUE(zip.extractAll(root / "packs" / std::to_string(n), true));
        }
    }
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the host runs too slowly under the thread sanitizer for some hundred runs";
#endif
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
        delete work_;
        work_ = nullptr;
    }

    // A home where the app has run once, its first-run guide pulled away,
    // made at the first case that starts there.
    static void makeInstalledHome() {
        const fs::path root = work_->path();
        if (core::Files::exists(root / "installed")) return;
        std::string guide = "wait 3\ntap \"✕\"\n";
        for (int i = 0; i < 5; ++i)
            guide += "swipe guideScrollView left\nwait 1\n";
        ASSERT_TRUE(core::Files::writeAtomic(root / "guide.script", guide + "wait 2\n"));
        auto ran = host(root / "installed", root / "guide.script");
        ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
        seedInstalledHome();
    }

    // Gives the installed home values that a lost or reset defaults file
    // would change: points, one unlocked pack and a voice in the recent list.
    static void seedInstalledHome() {
        const fs::path home = work_->path() / "installed/home";
        auto file = defaultsFile(home);
        ASSERT_TRUE(file) << "the first run wrote no defaults";
        auto values = core::Json::readFile(*file);
        ASSERT_TRUE(values && values->is_object());
        auto voices = core::Json::readFile(home / kVoiceData / "2/voice.json");
        ASSERT_TRUE(voices && voices->is_array() && !voices->empty());
        const json& voice = (*voices)[0]["voices"][0];
        ASSERT_TRUE(voice.is_object());
        (*values)[kScoresKey] = 120.0;
        (*values)[kUnlockKey] = 1;
        (*values)["useArray"] = json::array({voice});
        ASSERT_TRUE(core::Files::writeAtomic(*file, values->dump()));
    }

    // Runs the host headless on `home` (in its own folder, which also takes
    // the messenger's outbox) with the environment's additions.
    static ChildProcess::Result host(const fs::path& folder, const fs::path& script,
                                     std::vector<std::string> env = {}) {
        const json offer = {{"id", kOfferScheme},
                            {"name", kOfferName},
                            {"summary", "跑得越远，奖励越多"},
                            {"score", "50"},
                            {"icon", ""},
                            {"downloadUrl", "https://apps.velnorit.invalid/app/starrun"}};
        const json params = {{"reviewSwitch", "0"},
                             {"moreProduct", json{{"stories", {offer}}}.dump()},
                             {"shareText", "Velnorit"}};
        // Servers the steps do not need refuse at once.
        env.insert(env.end(), {"VELNORIT_SDKSERVER_BASE=http://127.0.0.1:9",
                               "VELNORIT_ADSERVER_BASE=https://127.0.0.1:9",
                               "VELNORIT_RECOMMENDSERVER_BASE=http://127.0.0.1:9",
                               "VELNORIT_FILESERVER_BASE=" + files_->baseUrl(),
                               "VELNORIT_ANALYTICS_ONLINEPARAMS=" + params.dump()});
        return ChildProcess::run({VELNORIT_HOST_PROGRAM, "--headless", "--fast", "--home",
                                  (folder / "home").string(), "--mic", (work_->path() / "mic.wav").string(),
                                  "--script", script.string()},
                                 120, env);
    }

    static size_t operationsOf(const ChildProcess::Result& run) {
        const std::string mark = "file operations: ";
        size_t at = run.err.rfind(mark);
        return at == std::string::npos ? 0 : std::stoul(run.err.substr(at + mark.size()));
    }

    // A fresh folder for one run: empty, or with a copy of the installed home.
    static fs::path freshFolder(const std::string& name, bool installed) {
        fs::path folder = work_->path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (installed) fs::copy(work_->path() / "installed", folder, fs::copy_options::recursive);
        return folder;
    }

    // The home's defaults file: the one JSON file among the preferences.
    static std::optional<fs::path> defaultsFile(const fs::path& home) {
        for (const auto& name : core::Files::list(home / kPreferences))
            if (name.ends_with(".json")) return home / kPreferences / name;
        return std::nullopt;
    }

    // The values the steps may change, as one text. The recent list holds
    // paths into the home, which lies in another folder on each run: those
    // read "<home>".
    static std::string watchedValues(const fs::path& home, const Steps& s) {
        json values = json::object();
        auto file = defaultsFile(home);
        auto all = file ? core::Json::readFile(*file) : std::nullopt;
        std::vector<std::string> keys = {"AppVersion", kScoresKey, kUnlockKey, "useArray"};
        keys.insert(keys.end(), s.awardKeys.begin(), s.awardKeys.end());
        for (const auto& key : keys)
            values[key] = all && all->is_object() ? all->value(key, json()) : json();
        std::string text = values.dump();
        const std::string root = work_->path().string() + "/";
        for (size_t at; (at = text.find(root)) != std::string::npos;) {
            size_t end = text.find("/home", at + root.size());
            if (end == std::string::npos) break;
            text.replace(at, end + 5 - at, "<home>");
        }
        return text;
    }

    // What a home must hold after a relaunch: its values as before or as
    // after the steps, and the saved recordings of a whole run.
    struct Expected {
        std::string before, after;
        std::map<std::string, std::string> recordings;
    };

    // What is wrong with a home after its relaunch; empty when nothing is.
    static std::vector<std::string> problems(const fs::path& home, const Steps& s, const Expected& expected) {
        std::vector<std::string> found;
        checkPacks(home, found);
        // Every listed recording is the one the steps saved, whole.
        for (const auto& name : core::Files::list(home / "Library/Caches/SaveRecorders")) {
            auto it = expected.recordings.find(name);
            if (it == expected.recordings.end() ||
                core::Files::read(home / "Library/Caches/SaveRecorders" / name) != it->second)
                found.push_back("saved recording " + name + " is not the one saved");
        }
        if (!defaultsFile(home)) found.push_back("no defaults file");
        for (const auto& name : core::Files::list(home / kPreferences)) {
            if (name.find(".corrupt") != std::string::npos) found.push_back("defaults set aside: " + name);
            auto value = core::Json::readFile(home / kPreferences / name);
            if (!value || !value->is_object()) found.push_back("defaults file " + name + " does not read");
        }
        const std::string now = watchedValues(home, s);
        if (now != expected.before && now != expected.after)
            found.push_back("defaults are neither as before nor as after the steps:\n    now    " + now +
                            "\n    before " + expected.before + "\n    after  " + expected.after);
        std::error_code ec;
        for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (core::TemporaryFiles::writerOf(name) || name.ends_with(".part") ||
                name.ends_with(".unpacking") || name.ends_with(".replaced"))
                found.push_back("left behind: " + fs::relative(it->path(), home).string());
        }
        return found;
    }

    // Seven packs installed, each holding the bundle's files, its voice list
    // pointing at them, and no archive waiting.
    static void checkPacks(const fs::path& home, std::vector<std::string>& found) {
        const fs::path data = home / kVoiceData;
        auto index = core::Json::readFile(data / "voice_pkgs.json");
        if (!index || !index->is_array() || index->size() != kPacks)
            found.push_back("the pack index is not whole");
        for (int n = 1; n <= kPacks; ++n) {
            const std::string id = std::to_string(n);
            const fs::path pack = data / id, bundled = work_->path() / "packs" / id;
            if (core::Files::exists(data / (id + ".zip"))) found.push_back("archive " + id + " still waits");
            if (core::Files::list(pack) != core::Files::list(bundled)) {
                found.push_back("pack " + id + " does not hold the bundle's files");
                continue;
            }
            for (const auto& name : core::Files::list(bundled))
                if (name != "voice.json" &&
                    core::Files::read(pack / name) != core::Files::read(bundled / name))
                    found.push_back("pack " + id + ": " + name + " differs");
            auto list = core::Json::readFile(pack / "voice.json");
            auto original = core::Json::readFile(bundled / "voice.json");
            if (!list || !original || list->size() != 1 ||
                (*list)[0]["voices"].size() != (*original)[0]["voices"].size()) {
                found.push_back("pack " + id + ": the voice list is not whole");
                continue;
            }
            for (const json& voice : (*list)[0]["voices"])
                if (!voice.value("mp3", std::string()).starts_with(pack.string() + "/"))
                    found.push_back("pack " + id + ": a voice does not point into its folder");
        }
    }

    // The kill points of one shard: every stride-th operation from `first`
    // to `total`, dealt round the shards.
    static std::vector<size_t> killPoints(const Steps& s, int shard, size_t first, size_t total) {
        std::vector<size_t> points;
        size_t k = 0;
        for (size_t n = first; n <= total; n += s.stride, ++k)
            if (k % static_cast<size_t>(s.shards) == static_cast<size_t>(shard)) points.push_back(n);
        return points;
    }

    // Runs `steps`: once whole for what they save and how many file operations
    // they make, once up to where they start, then killed at each of this
    // shard's operations from there (some runs at once), each kill followed
    // by a relaunch.
    void killAtEachOperation(const Steps& s, int shard) {
        const fs::path root = work_->path();
        if (s.installed) {
            makeInstalledHome();
            if (HasFatalFailure()) return;
        }
        const fs::path whole = root / (s.name + ".script"), prefix = root / (s.name + "-prefix.script");
        ASSERT_TRUE(core::Files::writeAtomic(whole, s.prefix + s.steps));
        ASSERT_TRUE(s.prefix.empty() || core::Files::writeAtomic(prefix, s.prefix));

        Expected expected;
        fs::path folder = freshFolder(s.name + "-whole", s.installed);
        auto reference = host(folder, whole, {"VELNORIT_FAULT_REPORT=1"});
        ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
        reference_ = reference.out;
        const size_t total = operationsOf(reference);
        const fs::path saved = folder / "home/Library/Caches/SaveRecorders";
        for (const auto& name : core::Files::list(saved)) {
            expected.recordings[name] = core::Files::read(saved / name).value_or("");
            auto pcm = testsupport::readPcm(saved / name);
            ASSERT_TRUE(pcm) << name;
            EXPECT_GT(pcm->seconds(), 1.5) << name; // the two seconds recorded
        }
        expected.after = watchedValues(folder / "home", s);

        size_t first = 1;
        fs::path start = s.installed ? root / "installed" : freshFolder(s.name + "-empty", false);
        if (!s.prefix.empty()) {
            start = freshFolder(s.name + "-prefix", s.installed);
            auto before = host(start, prefix, {"VELNORIT_FAULT_REPORT=1"});
            ASSERT_EQ(before.status, 0) << before.out << before.err;
            // A few before, in case the prefix's exit wrote something.
            const size_t upTo = operationsOf(before);
            first = upTo > 3 ? upTo - 2 : 1;
        }
        expected.before = watchedValues(start / "home", s);
        EXPECT_EQ(problems(folder / "home", s, expected), std::vector<std::string>{});
        ASSERT_GT(total, first);

        const std::vector<size_t> points = killPoints(s, shard, first, total);
        // A case that grows past the cap needs more shards.
        EXPECT_LE(points.size(), kMaxKillsPerTest) << "give " << s.name << " more shards";
        std::mutex mutex;
        std::vector<std::string> failures;
        std::atomic<size_t> next{0}, killed{0};
        auto worker = [&] {
            for (size_t i; (i = next.fetch_add(1)) < points.size();) {
                const size_t n = points[i];
                fs::path at = freshFolder(s.name + "-" + std::to_string(n), s.installed);
                auto cut = host(at, whole, {"VELNORIT_FAULT_KILL_AT=" + std::to_string(n)});
                std::vector<std::string> wrong;
                if (cut.signal == SIGKILL)
                    ++killed;
                else if (cut.status != 0)
                    wrong.push_back("the run ended with " + std::to_string(cut.status) + ": " + cut.err);
                auto again = host(at, root / "relaunch.script");
                if (again.status != 0)
                    wrong.push_back("the relaunch ended with " + std::to_string(again.status));
                auto more = problems(at / "home", s, expected);
                wrong.insert(wrong.end(), more.begin(), more.end());
                std::lock_guard lock(mutex);
                for (const auto& w : wrong)
                    failures.push_back("killed at " + std::to_string(n) + ": " + w);
                std::error_code ec;
                fs::remove_all(at, ec);
            }
        };
        // A run waits on its threads part of the time: more runs than the
        // processors this test may use, and no more than eight.
        const unsigned runners = std::clamp(2 * processors(), 2u, 8u);
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < runners; ++i)
            threads.emplace_back(worker);
        for (auto& t : threads)
            t.join();
        std::ostringstream all;
        for (const auto& f : failures)
            all << f << "\n";
        EXPECT_TRUE(failures.empty())
            << failures.size() << " problem(s) after " << points.size() << " kills:\n"
            << all.str();
        // Nearly every run was cut short: the counts agree with the whole run's.
        EXPECT_GE(killed + 3, points.size());
        std::printf("%s: killed at %zu of operations %zu to %zu (every %zu, shard %d of %d), %zu runs cut "
                    "short\n",
                    s.name.c_str(), points.size(), first, total, s.stride, shard + 1, s.shards,
                    killed.load());
    }

    static WorkFolder* work_;
    static standins::FileServerStandIn* files_;
    std::string reference_;
};

WorkFolder* KillRelaunchTest::work_ = nullptr;
standins::FileServerStandIn* KillRelaunchTest::files_ = nullptr;

// What the whole run of each case shows, so that the steps did what they
// are meant to.
const std::map<std::string, std::string> kShown = {
    {"SaveOfATransformedVoice", "toast: 保存成功..."},
    {"SaveOfASceneVoice", "toast: 保存成功..."},
    {"Send", "sent to WeChat"},
    {"DefaultsWriteOfTheRecentList", "sent to WeChat"},
    {"PackUnlock", "alert: 解锁成功"},
    {"OfferAward", "恭喜你获得了50积分!"},
    {"DailyAward", "恭喜你获得了10积分!"},
};

TEST_P(KillRelaunchTest, AtEachOperation) {
    const Shard& shard = GetParam();
    killAtEachOperation(*shard.steps, shard.index);
    auto shown = kShown.find(shard.steps->name);
    if (shown != kShown.end()) {
        EXPECT_NE(reference_.find(shown->second), std::string::npos) << reference_;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, KillRelaunchTest, ::testing::ValuesIn(allShards()), shardName);

} // namespace
