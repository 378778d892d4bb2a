// The host program killed at each file operation of a user's steps and
// launched again on the same home, as when a phone dies part way: after the
// relaunch the seven voice packs are whole, every saved recording is whole,
// the defaults file reads and no temporary file is left in the home.

#include "app/ZipExtractor.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/TemporaryFiles.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileServerStandIn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::ChildProcess;

namespace {

constexpr int kPacks = 7;
const char* kVoiceData = "Library/.com.corvantis.wechatVelnorit/VoiceData";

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

// The host built with AddressSanitizer runs some times slower: there the
// runs are cut short at every few operations rather than at each. Under the
// thread sanitizer (five to fifteen times slower) the test is skipped.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kFirstLaunchStride = 13, kStepsStride = 3;
#else
constexpr size_t kFirstLaunchStride = 1, kStepsStride = 1;
#endif

// The user's steps of one case: `prefix` brings the app to where they start,
// and the run is killed at each file operation from there on.
struct Steps {
    std::string name;
    bool installed; // starts on a home where the app has run once
    std::string prefix;
    std::string steps;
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

class KillRelaunchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
#if defined(__SANITIZE_THREAD__)
        return;
#endif
        work_ = new WorkFolder();
        files_ = new testsupport::FileServerStandIn();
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
        // A home where the app has run once, its first-run guide pulled away.
        std::string guide = "wait 3\ntap \"✕\"\n";
        for (int i = 0; i < 5; ++i)
            guide += "swipe guideScrollView left\nwait 1\n";
        ASSERT_TRUE(core::Files::writeAtomic(root / "guide.script", guide + "wait 2\n"));
        auto ran = host(root / "installed", root / "guide.script");
        ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
    }
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the host runs too slowly under the thread sanitizer for some hundred runs";
#endif
    }
    static void TearDownTestSuite() {
        delete files_;
        delete work_;
    }

    // Runs the host headless on `home` (in its own folder, which also takes
    // the messenger's outbox) with the environment's additions.
    static ChildProcess::Result host(const fs::path& folder, const fs::path& script,
                                     std::vector<std::string> env = {}) {
        // Servers the steps do not need refuse at once.
        env.insert(env.end(), {"VELNORIT_SDKSERVER_BASE=http://127.0.0.1:9",
                               "VELNORIT_ADSERVER_BASE=https://127.0.0.1:9",
                               "VELNORIT_RECOMMENDSERVER_BASE=http://127.0.0.1:9",
                               "VELNORIT_FILESERVER_BASE=" + files_->baseUrl()});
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

    // What is wrong with a home after its relaunch; empty when nothing is.
    static std::vector<std::string> problems(const fs::path& home,
                                             const std::map<std::string, std::string>& recordings) {
        std::vector<std::string> found;
        checkPacks(home, found);
        // Every listed recording is the one the steps saved, whole.
        for (const auto& name : core::Files::list(home / "Library/Caches/SaveRecorders")) {
            auto it = recordings.find(name);
            if (it == recordings.end() ||
                core::Files::read(home / "Library/Caches/SaveRecorders" / name) != it->second)
                found.push_back("saved recording " + name + " is not the one saved");
        }
        for (const auto& name : core::Files::list(home / "Library/Preferences")) {
            if (name.find(".corrupt") != std::string::npos) found.push_back("defaults set aside: " + name);
            auto value = core::Json::readFile(home / "Library/Preferences" / name);
            if (!value || !value->is_object()) found.push_back("defaults file " + name + " does not read");
        }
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

    // Runs `steps`: once whole for what they save and how many file operations
    // they make, once up to where they start, then killed at each operation
    // from there (some runs at once), each kill followed by a relaunch.
    void killAtEachOperation(const Steps& s) {
        const fs::path root = work_->path();
        const fs::path whole = root / (s.name + ".script"), prefix = root / (s.name + "-prefix.script");
        ASSERT_TRUE(core::Files::writeAtomic(whole, s.prefix + s.steps));
        ASSERT_TRUE(s.prefix.empty() || core::Files::writeAtomic(prefix, s.prefix));

        fs::path folder = freshFolder(s.name + "-whole", s.installed);
        auto reference = host(folder, whole, {"VELNORIT_FAULT_REPORT=1"});
        ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
        reference_ = reference.out;
        const size_t total = operationsOf(reference);
        std::map<std::string, std::string> recordings;
        const fs::path saved = folder / "home/Library/Caches/SaveRecorders";
        for (const auto& name : core::Files::list(saved)) {
            recordings[name] = core::Files::read(saved / name).value_or("");
            auto pcm = testsupport::readPcm(saved / name);
            ASSERT_TRUE(pcm) << name;
            EXPECT_GT(pcm->seconds(), 1.5) << name; // the two seconds recorded
        }
        EXPECT_EQ(problems(folder / "home", recordings), std::vector<std::string>{});

        size_t first = 1;
        if (!s.prefix.empty()) {
            auto before =
                host(freshFolder(s.name + "-prefix", s.installed), prefix, {"VELNORIT_FAULT_REPORT=1"});
            ASSERT_EQ(before.status, 0) << before.out << before.err;
            // A few before, in case the prefix's exit wrote something.
            const size_t upTo = operationsOf(before);
            first = upTo > 3 ? upTo - 2 : 1;
        }
        ASSERT_GT(total, first);
        killed_ = 0;

        std::mutex mutex;
        std::vector<std::string> failures;
        std::atomic<size_t> next{first};
        auto worker = [&] {
            for (size_t n; (n = next.fetch_add(s.stride)) <= total;) {
                fs::path at = freshFolder(s.name + "-" + std::to_string(n), s.installed);
                auto cut = host(at, whole, {"VELNORIT_FAULT_KILL_AT=" + std::to_string(n)});
                std::vector<std::string> wrong;
                if (cut.signal == SIGKILL)
                    ++killed_;
                else if (cut.status != 0)
                    wrong.push_back("the run ended with " + std::to_string(cut.status) + ": " + cut.err);
                auto again = host(at, root / "relaunch.script");
                if (again.status != 0)
                    wrong.push_back("the relaunch ended with " + std::to_string(again.status));
                auto more = problems(at / "home", recordings);
                wrong.insert(wrong.end(), more.begin(), more.end());
                std::lock_guard lock(mutex);
                for (const auto& w : wrong)
                    failures.push_back("killed at " + std::to_string(n) + ": " + w);
                std::error_code ec;
                fs::remove_all(at, ec);
            }
        };
        // A run waits on its threads part of the time: more runs than cores.
        const unsigned runners = std::clamp(2 * std::thread::hardware_concurrency(), 4u, 8u);
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < runners; ++i)
            threads.emplace_back(worker);
        for (auto& t : threads)
            t.join();
        std::ostringstream all;
        for (const auto& f : failures)
            all << f << "\n";
        const size_t kills = (total - first) / s.stride + 1;
        EXPECT_TRUE(failures.empty()) << failures.size() << " problem(s) after " << kills << " kills:\n"
                                      << all.str();
        // Nearly every run was cut short: the counts agree with the whole run's.
        EXPECT_GE(killed_ + 3, kills);
        std::printf("%s: killed at operations %zu to %zu (every %zu), %zu runs cut short\n", s.name.c_str(),
                    first, total, s.stride, killed_.load());
    }

    static WorkFolder* work_;
    static testsupport::FileServerStandIn* files_;
    std::string reference_;
    std::atomic<size_t> killed_{0};
};

WorkFolder* KillRelaunchTest::work_ = nullptr;
testsupport::FileServerStandIn* KillRelaunchTest::files_ = nullptr;

TEST_F(KillRelaunchTest, FirstLaunch) {
    killAtEachOperation({"first", false, "", "wait 2\n", kFirstLaunchStride});
}

TEST_F(KillRelaunchTest, SaveOfATransformedVoice) {
    killAtEachOperation({"save", true, kRecord, "tap saveButton\nwait 3\n"});
    EXPECT_NE(reference_.find("toast: 保存成功..."), std::string::npos) << reference_;
}

TEST_F(KillRelaunchTest, SaveOfASceneVoice) {
    killAtEachOperation({"scene", true, kRecord + kToPreset8, "tap saveButton\nwait 3\n"});
    EXPECT_NE(reference_.find("toast: 保存成功..."), std::string::npos) << reference_;
}

TEST_F(KillRelaunchTest, Send) {
    killAtEachOperation({"send", true, kRecord, "tap sendButton\nwait 1\ntap \"微信好友\"\nwait 3\n"});
    EXPECT_NE(reference_.find("sent to WeChat"), std::string::npos) << reference_;
}

// Sending a pack's voice writes the recent list into the defaults.
TEST_F(KillRelaunchTest, DefaultsWriteOfTheRecentList) {
    killAtEachOperation(
        {"recent", true, kLibrary, "tap action:show\nwait 1\ntap image:WX_friend_btn1\nwait 3\n"});
    EXPECT_NE(reference_.find("sent to WeChat"), std::string::npos) << reference_;
}

TEST_F(KillRelaunchTest, PackUnlock) {
    killAtEachOperation({"unlock", true, kLibrary, "tap #999\nwait 8\ntap \"确定\"\nwait 1\n"});
    EXPECT_NE(reference_.find("alert: 解锁成功"), std::string::npos) << reference_;
}

} // namespace
