/*
 * Exercises FileManagerInstance's install of voice packs from a fixture bundle into the data
 * folder under the current home. The install copies the index and the covers, copies each numbered
 * archive, unpacks it into its own folder and deletes it. It also rewrites every path in the index
 * and in the voice lists to point into the data folder. The tests cover interrupted and repeated
 * launches, a moved home, malformed JSON and archives, oversized or failing archives, and two
 * threads asking for the shared instance at once. Each test runs in a fresh process state with a
 * temporary home, and PackBundle supplies seven packs whose files hold text naming the file and
 * its pack.
 */
#include "app/FileManagerInstance.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "tests/app/ZipFixture.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace packtest;

namespace {

class FileManagerInstanceTest : public testsupport::FreshProcessTest {
  protected:
    // Pointing the main bundle at the fixture makes every install in these tests read the seven
    // generated packs instead of the app's own resources.
    void SetUp() override { core::Bundle::setMainBundlePath(bundle.root); }

    // Parsing with exceptions turned off yields a discarded value on malformed text, so a broken
    // file fails the comparison instead of throwing.
    static json readJson(const fs::path& p) { return json::parse(readText(p), nullptr, false); }
    fs::path data() const { return FileManagerInstance::dataFolderPath(); }

    testsupport::TempHome home;
    // Declared after home, so home already exists when bundle is built from its path; members are
    // initialized in declaration order.
    PackBundle bundle{home.path() / "bundle"};
};

// Checks an installation in the current home from the fixture bundle.
void expectInstalled(const fs::path& data) {
    json index = json::parse(readText(data / "voice_pkgs.json"), nullptr, false);
    ASSERT_TRUE(index.is_array());
    ASSERT_EQ(index.size(), 7u);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        std::string id = std::to_string(n);
        // Covers and archive URLs in the installed index point into the data folder by pack id.
        // For example, pack 3 gets data/3.zip.jpg and data/3.zip, even though the archive itself
        // is deleted after unpacking.
        EXPECT_EQ(index[n - 1]["cover"], (data / (id + ".zip.jpg")).string());
        EXPECT_EQ(index[n - 1]["downloadUrl"], (data / (id + ".zip")).string());
        EXPECT_EQ(readText(data / (id + ".zip.jpg")), "cover " + id);
        EXPECT_FALSE(fs::exists(data / (id + ".zip")));
        json list = json::parse(readText(data / id / "voice.json"), nullptr, false);
        ASSERT_TRUE(list.is_array());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]["title"], "Pack");
        ASSERT_EQ(list[0]["voices"].size(), 2u);
        for (const json& voice : list[0]["voices"])
            for (const char* key : {"image", "mp3"}) {
                // Every image and mp3 path must resolve inside its own pack folder. The file's
                // content, such as "laugh.png of pack 3", proves it came from that pack's archive.
                fs::path file = voice[key].get<std::string>();
                EXPECT_EQ(file.parent_path(), data / id);
                EXPECT_EQ(readText(file), file.filename().string() + " of pack " + id);
            }
    }
}

TEST_F(FileManagerInstanceTest, FreshInstallCopiesUnpacksAndRewrites) {
    // shareInstance alone triggers the install; no explicit preLoad is called here.
    auto store = FileManagerInstance::shareInstance();
    EXPECT_EQ(store->getIndexFilePath(),
              (home.path() / "Library/.com.corvantis.wechatVelnorit/VoiceData/voice_pkgs.json").string());
    // The sub-index path is built from the id alone, so id 12, which the bundle does not have,
    // still yields data/12/voice.json.
    EXPECT_EQ(store->getsubIndexFilePathByID(12), (data() / "12" / "voice.json").string());
    expectInstalled(data());
    // The rewrite is compact JSON.
    EXPECT_EQ(readText(store->getIndexFilePath()).find('\n'), std::string::npos);
}

TEST_F(FileManagerInstanceTest, PlainFileAtTheDataPathIsReplacedByTheFolder) {
    // A regular file occupies the data path, so preLoad must remove it before it can create the
    // folder.
    writeText(data(), "in the way");
    FileManagerInstance().preLoad();
    ASSERT_TRUE(fs::is_directory(data()));
    expectInstalled(data());
}

// A first launch cut short while archive 7 was copied: the folder holds the
// index, the covers, six archives and the unfinished copy (fifteen entries).
// The next launch copies what is missing and installs all seven packs; an
// archive that is not the bundle's whole is copied again too.
TEST_F(FileManagerInstanceTest, AFirstLaunchCutShortIsFinishedAtTheNext) {
    fs::create_directories(data());
    fs::copy_file(bundle.root / "voice_pkgs.json", data() / "voice_pkgs.json");
    for (int n = 1; n <= 7; ++n) {
        std::string id = std::to_string(n);
        fs::copy_file(bundle.root / (id + ".zip.jpg"), data() / (id + ".zip.jpg"));
        if (n < 7) fs::copy_file(bundle.root / (id + ".zip"), data() / (id + ".zip"));
    }
    std::string archive5 = readText(bundle.root / "5.zip");
    // Pack 5's archive is present under its right name but holds only half the bundle's bytes, and
    // the test expects it to be copied again.
    writeText(data() / "5.zip", archive5.substr(0, archive5.size() / 2));
    // A leftover partial copy of archive 7 under a temporary name; pack 7 must still be installed
    // from the bundle's whole archive.
    writeText(data() / "7.zip.tmp-99999-4", readText(bundle.root / "7.zip").substr(0, 100));

    FileManagerInstance().preLoad();
    expectInstalled(data());
    // A new instance is built after the install to show that hasCompletePack judges from the files
    // on disk.
    FileManagerInstance store;
    for (int n = 1; n <= 7; ++n)
        EXPECT_TRUE(store.hasCompletePack(n)) << n;
}

// A pack folder without its voice list is not a whole pack: it is not listed,
// and the next launch installs the pack again from the bundle.
TEST_F(FileManagerInstanceTest, APackWithoutItsVoiceListIsInstalledAgain) {
    FileManagerInstance().preLoad();
    fs::remove(data() / "3" / "voice.json");
    FileManagerInstance store;
    EXPECT_FALSE(store.hasCompletePack(3));
    EXPECT_TRUE(store.hasCompletePack(4));

    FileManagerInstance().preLoad();
    // The store built before the second preLoad now reports pack 3 complete, so hasCompletePack
    // reads the disk on each call instead of caching an earlier answer.
    EXPECT_TRUE(store.hasCompletePack(3));
    EXPECT_EQ(readJson(data() / "3" / "voice.json")[0]["voices"][1]["mp3"],
              (data() / "3" / "cry.mp3").string());
    EXPECT_FALSE(fs::exists(data() / "3.zip"));
}

TEST_F(FileManagerInstanceTest, SecondLaunchCopiesNothingAndFollowsAMovedHome) {
    FileManagerInstance().preLoad();
    // Deleting a cover and editing a sound after the install lets the second launch show that it
    // copies and unpacks nothing again.
    fs::remove(data() / "1.zip.jpg");
    writeText(data() / "2" / "laugh.mp3", "edited");
    std::string index = readText(data() / "voice_pkgs.json");

    fs::path moved = home.path().string() + "-moved";
    fs::rename(home.path(), moved);
    // After the home moves, the voice lists are expected to follow the new data folder, while the
    // index keeps its exact bytes.
    core::Paths::setHome(moved);
    FileManagerInstance().preLoad();
    fs::path data2 = FileManagerInstance::dataFolderPath();

    EXPECT_FALSE(fs::exists(data2 / "1.zip.jpg"));
    EXPECT_EQ(readText(data2 / "2" / "laugh.mp3"), "edited");
    EXPECT_EQ(readText(data2 / "voice_pkgs.json"), index);
    json list = readJson(data2 / "4" / "voice.json");
    EXPECT_EQ(list[0]["voices"][1]["mp3"], (data2 / "4" / "cry.mp3").string());
    // Moving the home back lets TempHome remove the folder it created.
    fs::rename(moved, home.path());
}

TEST_F(FileManagerInstanceTest, RewriteKeepsShapeAndOddValues) {
    // The bundle's base prefix plus pack 1's folder; the install is expected to rewrite this to
    // data/1.
    std::string at = std::string(PackBundle::kBase) + "/1/";
    json voices = json::array({
        json{{"name", "plain"}, {"image", "laugh.png"}, {"mp3", at + "laugh.mp3"}, {"extra", 5}},
        json{{"name", "number"}, {"image", at + "cry.png"}, {"mp3", 42}},
        json{{"name", "folder"}, {"image", at}, {"mp3", at + ".."}},
        "not a voice",
    });
    // The list's second top-level entry is expected to be dropped, leaving only the first.
    json list = json::array({json{{"id", 1}, {"voices", voices}}, json{{"second", true}}});
    bundle.writeArchive(1, list);
    json index = json::array({json{{"id", "1"},
                                   {"name", "one"},
                                   {"sortOrder", 1},
                                   {"cover", std::string(PackBundle::kBase) + "/x/" + PackBundle::kBase},
                                   {"downloadUrl", 7},
                                   {"keep", "me"}},
                              3, "text", json::array()});
    // Index entries that are not objects (3, "text" and an empty array) are expected to be
    // dropped. The object entry keeps its unknown key "keep" and its non-string downloadUrl of 7.
    writeText(bundle.root / "voice_pkgs.json", index.dump());

    auto store = FileManagerInstance::shareInstance();
    json newIndex = readJson(store->getIndexFilePath());
    // Every occurrence of the base in cover is replaced, so base/x/base becomes data/x/data.
    EXPECT_EQ(newIndex, json::array({json{{"id", "1"},
                                          {"name", "one"},
                                          {"sortOrder", 1},
                                          {"cover", data().string() + "/x/" + data().string()},
                                          {"downloadUrl", 7},
                                          {"keep", "me"}}}));

    json newList = readJson(store->getsubIndexFilePathByID(1));
    fs::path pack = data() / "1";
    // A bare name such as laugh.png is placed in the pack folder, and the non-string mp3 value 42
    // is kept. Keys naming the pack folder itself, or its parent through "..", are removed, and a
    // voice that is not an object stays as written.
    json expected = json::array(
        {json{{"id", 1},
              {"voices", json::array({
                             json{{"name", "plain"},
                                  {"image", (pack / "laugh.png").string()},
                                  {"mp3", (pack / "laugh.mp3").string()},
                                  {"extra", 5}},
                             json{{"name", "number"}, {"image", (pack / "cry.png").string()}, {"mp3", 42}},
                             json{{"name", "folder"}},
                             "not a voice",
                         })}}});
    EXPECT_EQ(newList, expected);
}

TEST_F(FileManagerInstanceTest, BrokenFilesAreLeftAloneAndOtherPacksInstall) {
    // Truncated index JSON is expected to be copied verbatim rather than rewritten.
    writeText(bundle.root / "voice_pkgs.json", "[{\"id\": 1,");
    // Pack 2 lists nothing, pack 3's list is not JSON and pack 4's voices is not an array. Each is
    // still unpacked, and its list is left exactly as written.
    bundle.writeArchive(2, json::array());
    writeZip(bundle.root / "3.zip", {{"voice.json", "{not json"}});
    writeZip(bundle.root / "4.zip", {{"voice.json", "[{\"voices\": 1}]"}});
    // Pack 5 has no archive in the bundle, so it gets no folder.
    fs::remove(bundle.root / "5.zip");
    // Pack 6 carries an entry that would leave its folder; it is not unpacked.
    bundle.writeArchive(6, PackBundle::voiceList(6), {{"../escape.txt", "x"}});

    FileManagerInstance().preLoad();
    EXPECT_EQ(readText(data() / "voice_pkgs.json"), "[{\"id\": 1,");
    EXPECT_EQ(readText(data() / "2" / "voice.json"), "[]");
    EXPECT_EQ(readText(data() / "3" / "voice.json"), "{not json");
    EXPECT_EQ(readText(data() / "4" / "voice.json"), "[{\"voices\": 1}]");
    EXPECT_FALSE(fs::exists(data() / "5"));
    // The refused pack 6 keeps its archive in the data folder, and nothing is written outside that
    // folder.
    EXPECT_TRUE(fs::exists(data() / "6.zip"));
    EXPECT_FALSE(fs::exists(data() / "6"));
    EXPECT_FALSE(fs::exists(data() / "escape.txt"));
    // Pack 7 is untouched by the damage to the others and installs with rewritten paths.
    json list = readJson(data() / "7" / "voice.json");
    EXPECT_EQ(list[0]["voices"][0]["image"], (data() / "7" / "laugh.png").string());
}

// An archive of more entries than any pack holds is refused before anything
// is written: its pack is not installed, the log says why, the others install.
TEST_F(FileManagerInstanceTest, AnArchiveOfTooManyEntriesIsNotInstalled) {
    std::vector<ZipItem> empties;
    // A thousand extra empty entries on top of the pack's own files push the archive past the
    // 1000-entry limit named in the log.
    for (int i = 0; i < 1000; ++i)
        empties.push_back({"e" + std::to_string(i), ""});
    bundle.writeArchive(4, PackBundle::voiceList(4), empties);
    std::vector<std::string> lines;
    // The sink collects log lines so the refusal reason can be checked; it is cleared right after
    // the install so later code logs normally.
    core::Log::setSink([&](core::Log::Level, const std::string& line) { lines.push_back(line); });
    FileManagerInstance().preLoad();
    core::Log::setSink({});

    FileManagerInstance store;
    EXPECT_FALSE(store.hasCompletePack(4));
    // The refusal comes before any staging folder is created, so none is left behind.
    EXPECT_FALSE(fs::exists(data() / ".4.unpacking"));
    EXPECT_TRUE(fs::exists(data() / "4.zip"));
    EXPECT_TRUE(store.hasCompletePack(5));
    EXPECT_NE(std::find_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("more than 1000 entries") != std::string::npos; }),
              lines.end());
}

// Archive 2 whose third entry fails its CRC check after two entries were
// written: no pack folder appears, the other packs install, and the next
// launch unpacks the repaired archive.
TEST_F(FileManagerInstanceTest, ArchiveFailingPartWayLeavesNoPackFolder) {
    std::vector<ZipItem> items{{"voice.json", PackBundle::voiceList(2).dump(), 0, true},
                               {"laugh.png", "laugh.png of pack 2", 0, true},
                               {"laugh.mp3", "laugh.mp3 of pack 2", 0, true},
                               {"cry.png", "cry.png of pack 2", 0, true},
                               {"cry.mp3", "cry.mp3 of pack 2", 0, true}};
    ASSERT_TRUE(writeZip(bundle.root / "2.zip", items));
    std::string good = readText(bundle.root / "2.zip");
    std::string bytes = good;
    // The first match of "laugh.mp3 of" lies in the third entry's data. Changing one byte there
    // breaks that entry's CRC, while the first two entries still extract.
    bytes[bytes.find("laugh.mp3 of")] = 'L';
    writeText(bundle.root / "2.zip", bytes);

    FileManagerInstance().preLoad();
    EXPECT_TRUE(fs::exists(data() / "2.zip"));
    EXPECT_FALSE(fs::exists(data() / "2"));
    // Staging folders start with a dot, so no dot-named entry may survive the failed unpack.
    for (auto& entry : fs::directory_iterator(data()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path(); // no staging left
    FileManagerInstance store;
    EXPECT_FALSE(store.hasCompletePack(2));
    for (int n : {1, 3, 4, 5, 6, 7}) {
        EXPECT_TRUE(store.hasCompletePack(n)) << n;
        EXPECT_FALSE(fs::exists(data() / (std::to_string(n) + ".zip"))) << n;
    }

    // Putting the good bytes back into the kept archive stands for a later launch with a repaired
    // copy.
    writeText(data() / "2.zip", good); // the next launch tries again
    FileManagerInstance().preLoad();
    EXPECT_FALSE(fs::exists(data() / "2.zip"));
    EXPECT_TRUE(store.hasCompletePack(2));
    EXPECT_EQ(readJson(data() / "2" / "voice.json")[0]["voices"][0]["mp3"],
              (data() / "2" / "laugh.mp3").string());
}

// An archive that appears again (its pack was found incomplete and the
// bundle's archive copied again) replaces its pack folder whole.
TEST_F(FileManagerInstanceTest, ArchiveCopiedAgainReplacesThePackWhole) {
    FileManagerInstance().preLoad();
    // stale.txt marks the old folder; its absence afterwards shows the folder was replaced whole,
    // not unpacked over.
    writeText(data() / "3" / "stale.txt", "old");
    bundle.writeArchive(3, PackBundle::voiceList(3));
    fs::copy_file(bundle.root / "3.zip", data() / "3.zip");
    FileManagerInstance().preLoad();
    EXPECT_FALSE(fs::exists(data() / "3.zip"));
    EXPECT_FALSE(fs::exists(data() / "3" / "stale.txt"));
    EXPECT_EQ(readText(data() / "3" / "cry.mp3"), "cry.mp3 of pack 3");
}

TEST_F(FileManagerInstanceTest, ConcurrentFirstCallsInstallOnce) {
    std::atomic<int> preLoads{0};
    core::Log::setLevel(core::Log::Level::Debug);
    // Each install logs a line starting with "voice packs: preparing" at the Debug level set
    // above, so counting those lines counts installs.
    core::Log::setSink([&](core::Log::Level, const std::string& line) {
        if (line.rfind("voice packs: preparing", 0) == 0) ++preLoads;
    });
    std::shared_ptr<FileManagerInstance> seen[2];
    bool installed[2] = {false, false};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            // Both threads spin on go, so their shareInstance calls start as close together as
            // possible.
            while (!go)
                std::this_thread::yield();
            seen[i] = FileManagerInstance::shareInstance();
            // Checked right after shareInstance returns, so the thread that did not install must
            // also see pack 7 unpacked and its archive gone. That means the second caller waits
            // for the first caller's install to finish.
            installed[i] = fs::exists(data() / "7" / "voice.json") && !fs::exists(data() / "7.zip");
        });
    go = true;
    for (auto& t : threads)
        t.join();
    core::Log::setSink({});

    EXPECT_EQ(preLoads, 1);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_TRUE(installed[0]);
    EXPECT_TRUE(installed[1]);
    // A later call returns the same instance and runs no further install.
    EXPECT_EQ(FileManagerInstance::shareInstance(), seen[0]);
    EXPECT_EQ(preLoads, 1);
}

// The app's own bundle, when its packs have been generated.
TEST(FileManagerInstanceBundle, InstallsTheRealPacks) {
    testsupport::TempHome home;
    // This plain TEST has no fixture, so it resets the process state itself, and the main bundle
    // stays the app's own.
    testsupport::resetProcessState();
    const core::Bundle& real = core::Bundle::mainBundle();
    // The test is skipped instead of failed when the generated packs are absent.
    if (!real.pathForResource("voice_pkgs.json") || !real.pathForResource("7.zip"))
        GTEST_SKIP() << "the bundle's voice packs are not generated";
    auto store = FileManagerInstance::shareInstance();
    fs::path data = FileManagerInstance::dataFolderPath();
    json index = json::parse(readText(store->getIndexFilePath()), nullptr, false);
    ASSERT_TRUE(index.is_array());
    EXPECT_EQ(index.size(), 7u);
    for (const json& pack : index)
        EXPECT_EQ(pack["cover"].get<std::string>().rfind(data.string() + "/", 0), 0u) << pack["cover"];
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(fs::exists(data / (std::to_string(n) + ".zip")));
        json list = json::parse(readText(store->getsubIndexFilePathByID(n)), nullptr, false);
        ASSERT_TRUE(list.is_array() && list.size() == 1 && list[0]["voices"].is_array());
        EXPECT_FALSE(list[0]["voices"].empty());
        for (const json& voice : list[0]["voices"])
            for (const char* key : {"image", "mp3"})
                EXPECT_TRUE(fs::is_regular_file(voice.value(key, std::string()))) << voice;
    }
}

} // namespace
