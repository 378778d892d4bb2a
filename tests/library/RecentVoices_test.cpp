/*
 * Tests the recent-voices list kept in user defaults and the saved-recordings folder listing. Each
 * test runs in a fresh process state under a temporary home, so defaults, notifications and files
 * start empty. The RecentVoices tests write the stored array directly under kKey and then go
 * through load, putFirst and removeAt. They check the ten-item cap, the move to the front when a
 * name is sent again, and how pack paths from an earlier home are rebased into the current data
 * folder. The last test fills the recordings folder with mixed entries and checks which names are
 * listed and which removals are refused.
 */
#include "app/FileManagerInstance.h"
#include "app/RecentVoices.h"
#include "app/SavedRecording.h"
#include "app/SavedRecordingList.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class RecentVoicesTest : public testsupport::FreshProcessTest {};
class SavedRecordingListTest : public testsupport::FreshProcessTest {};

// Builds a voice whose name, image and mp3 all carry n, so voice(5) is named v5; the tests compare
// lists by these names.
json voice(int n) {
    return {{"name", "v" + std::to_string(n)},
            {"image", "/i/" + std::to_string(n)},
            {"mp3", "/m/" + std::to_string(n)}};
}

// Collects each entry's name, with ? for an entry that has none, so order checks read as a plain
// vector of strings.
std::vector<std::string> names(const json& list) {
    std::vector<std::string> out;
    for (const json& v : list)
        out.push_back(v.value("name", "?"));
    return out;
}

TEST_F(RecentVoicesTest, TenNewestFirstWithoutRepeats) {
    testsupport::TempHome home;
    int posted = 0;
    // Counts each kUpdateNotification posted while the test runs.
    core::NotificationCenter::defaultCenter().addObserver(RecentVoices::kUpdateNotification, nullptr,
                                                          [&](const core::Notification&) { ++posted; });
    // With nothing stored, load gives an empty array rather than null.
    EXPECT_EQ(RecentVoices::load(), json::array());
    // Eleven voices go in while the cap is ten, so v1 is pushed off the end and v2 is the oldest
    // one kept.
    for (int n = 1; n <= 11; ++n)
        RecentVoices::putFirst(voice(n));
    // Each putFirst posts exactly one notification, giving 11.
    EXPECT_EQ(posted, 11);
    EXPECT_EQ(names(RecentVoices::load()),
              (std::vector<std::string>{"v11", "v10", "v9", "v8", "v7", "v6", "v5", "v4", "v3", "v2"}));

    // Sent again, a voice moves to the front (a newer copy replaces the stored one).
    json again = voice(5);
    // Same name as v5 but a changed mp3, so the test can tell which copy survives.
    again["mp3"] = "/m/5-new";
    RecentVoices::putFirst(again);
    json list = RecentVoices::load();
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"v5", "v11", "v10", "v9", "v8", "v7", "v6", "v4", "v3", "v2"}));
    EXPECT_EQ(list[0]["mp3"], "/m/5-new");

    // Index 9 is the last of ten, so the first call removes v2; the second call finds index 9 past
    // the end of the nine left.
    EXPECT_TRUE(RecentVoices::removeAt(9));
    EXPECT_FALSE(RecentVoices::removeAt(9));
    EXPECT_EQ(RecentVoices::load().size(), 9u);
    // The 12 counts the eleven inserts plus the re-sent v5.
    EXPECT_EQ(posted, 12); // removing is not announced
}

TEST_F(RecentVoicesTest, AStoredListLongerThanTenIsCutToTen) {
    testsupport::TempHome home;
    // Fifteen voices and a trailing plain string, written straight into defaults past the cap.
    json stored = json::array();
    for (int n = 1; n <= 15; ++n)
        stored.push_back(voice(n));
    stored.push_back("not a voice");
    core::UserDefaults::standardUserDefaults().setObject(RecentVoices::kKey, stored);
    // v3 moves to the front and the rest keep their stored order, v1, v2, v4 onward, until ten are
    // reached, so v11 to v15 and the string fall away.
    RecentVoices::putFirst(voice(3));
    EXPECT_EQ(names(RecentVoices::load()),
              (std::vector<std::string>{"v3", "v1", "v2", "v4", "v5", "v6", "v7", "v8", "v9", "v10"}));

    // A non-array value under the key loads as an empty list.
    core::UserDefaults::standardUserDefaults().setObject(RecentVoices::kKey, "text");
    EXPECT_EQ(RecentVoices::load(), json::array());
}

// A stored list may hold a name twice: sending that voice again drops the
// later copy and keeps the earlier one behind the new head.
TEST_F(RecentVoicesTest, ARepeatedNameLosesItsLastCopy) {
    testsupport::TempHome home;
    json first = voice(1), last = voice(1);
    first["mp3"] = "/m/1-first";
    last["mp3"] = "/m/1-last";
    core::UserDefaults::standardUserDefaults().setObject(RecentVoices::kKey,
                                                         json::array({first, voice(2), last, voice(3)}));
    json again = voice(1);
    again["mp3"] = "/m/1-again";
    // The stored list is first, v2, last, v3; after the call it is again, first, v2, v3, so the
    // copy nearer the front is kept.
    RecentVoices::putFirst(again);
    json list = RecentVoices::load();
    EXPECT_EQ(names(list), (std::vector<std::string>{"v1", "v1", "v2", "v3"}));
    EXPECT_EQ(list[0]["mp3"], "/m/1-again");
    EXPECT_EQ(list[1]["mp3"], "/m/1-first");
}

// The list names pack files by their full paths. An app whose home has moved
// since (as on an update) finds them in its own data folder, the rest as stored.
TEST_F(RecentVoicesTest, PackFilesOfAMovedHomeAreFoundInTheCurrentDataFolder) {
    testsupport::TempHome home;
    // A data folder path under an earlier home; entries beneath it are expected to be rebased onto
    // dataFolderPath.
    const std::string old = "/old/home/Library/.com.corvantis.wechatVelnorit/VoiceData/";
    const fs::path data = FileManagerInstance::dataFolderPath();
    // The extra key checks that rebasing rewrites only image and mp3 and keeps every other field.
    json moved = {{"name", "a"}, {"image", old + "1/haha.png"}, {"mp3", old + "1/haha.mp3"}, {"extra", 1}};
    json current = {
        {"name", "b"}, {"image", (data / "2/meow.png").string()}, {"mp3", (data / "2/meow.mp3").string()}};
    // The paths of voice(3) lie outside both folders and come back unchanged.
    json outside = voice(3);
    // A non-string image and an mp3 that climbs out through .. segments; the test expects this
    // entry back exactly as stored.
    json walking = {{"name", "d"}, {"image", 5}, {"mp3", old + "../../../../etc/passwd"}};
    core::UserDefaults::standardUserDefaults().setObject(RecentVoices::kKey,
                                                         json::array({moved, current, outside, walking}));
    json list = RecentVoices::load();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["image"], (data / "1/haha.png").string());
    EXPECT_EQ(list[0]["mp3"], (data / "1/haha.mp3").string());
    EXPECT_EQ(list[0]["extra"], 1);
    EXPECT_EQ(list[1], current);
    EXPECT_EQ(list[2], outside);
    EXPECT_EQ(list[3], walking);

    // Sending one stores the list as found.
    RecentVoices::putFirst(list[1]);
    // Moving b to the front writes the loaded form, so the stored second entry, a, now holds the
    // rebased mp3 path.
    json stored = core::UserDefaults::standardUserDefaults().arrayForKey(RecentVoices::kKey);
    EXPECT_EQ(stored[1]["mp3"], (data / "1/haha.mp3").string());
}

TEST_F(SavedRecordingListTest, NewestFirstByNameAndDeletesOnlyItsOwnFiles) {
    testsupport::TempHome home;
    // The recordings folder does not exist under the temporary home until it is made here.
    fs::path folder = SavedRecording::folder();
    ASSERT_TRUE(core::Files::createFolder(folder));
    // Three dated mp3 files, one text file and one wav; only the mp3 names are expected in the
    // listing.
    for (const char* name : {"2015-06-01-09-00-0001.mp3", "2016-01-01-01-00-0002.mp3",
                             "2015-12-31-11-59-5907.mp3", "notes.txt", "2017-01-01-01-00-00-02.wav"})
        ASSERT_TRUE(core::Files::writeAtomic(folder / name, "x"));
    ASSERT_TRUE(core::Files::writeAtomic(home.path() / "outside.mp3", "keep"));
    // A symlink with an mp3 name that points to a file outside the folder.
    fs::create_symlink(home.path() / "outside.mp3", folder / "link.mp3");

    // Names come back in descending order, so link.mp3 sorts ahead of the digit-led names and the
    // dated files run newest first; the symlink is listed even though it cannot be removed.
    EXPECT_EQ(SavedRecordingList::names(),
              (std::vector<std::string>{"link.mp3", "2016-01-01-01-00-0002.mp3", "2015-12-31-11-59-5907.mp3",
                                        "2015-06-01-09-00-0001.mp3"}));
    // Each is refused: a path leaving the folder, a non-mp3 name, the symlink, an empty name, an
    // absent file and the folder itself.
    for (const char* refused : {"../outside.mp3", "notes.txt", "link.mp3", "", "missing.mp3", "."})
        EXPECT_FALSE(SavedRecordingList::remove(refused)) << refused;
    // The symlink's target and the text file both survive the refused calls.
    EXPECT_TRUE(fs::exists(home.path() / "outside.mp3"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(SavedRecordingList::remove("2016-01-01-01-00-0002.mp3"));
    EXPECT_FALSE(fs::exists(folder / "2016-01-01-01-00-0002.mp3"));
}

} // namespace
