#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "tests/wall/WallFixture.h"

using nlohmann::json;
using Cache = TolvekSDKRecommendWallCache;
namespace fs = std::filesystem;

namespace {

class WallListTest : public WallFixture {
  protected:
    static std::vector<std::string> names(const json& section) {
        std::vector<std::string> out;
        for (const auto& entry : section)
            out.push_back(entry.value("showName", ""));
        return out;
    }
};

// "flag" is read as an integer, as the phone reads it: 4 in any spelling
// hides the item; other values do not.
TEST_F(WallListTest, AFlagIsReadAsAnInteger) {
    struct Case {
        std::string name;
        json flag;
        bool listed;
    } cases[] = {
        {"4", 4, false},      {"text 4", "4", false},   {"4.0", 4.0, false}, {"text 04", "04", false},
        {"4.9", 4.9, false},  {"text 4x", "4x", false}, {"3", 3, true},      {"text 3", "3", true},
        {"true", true, true}, {"null", nullptr, true},  {"list", {4}, true}, {"text x4", "x4", true},
    };
    json list = json::array();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        list.push_back({{"showName", c.name}, {"category", 1}, {"flag", c.flag}});
        if (c.listed) expected.push_back(c.name);
    }
    EXPECT_EQ(names(buildCache(list)->recommendWallCache()["goodItems"]), expected);
}

// The wall reads picture files directly inside the cache folder and
// nowhere else: not a sibling folder whose name merely starts the same.
TEST_F(WallListTest, OnlyFilesDirectlyInTheCacheFolderArePictures) {
    fs::path folder = Cache::cacheFolder();
    std::string sibling = folder.string() + "Evil";
    struct Case {
        std::string name, path;
        bool accepted;
    } cases[] = {
        {"a file in it", (folder / "abc").string(), true},
        {"a sibling sharing the name's start", sibling + "/abc", false},
        {"the sibling itself", sibling, false},
        {"a folder deeper", (folder / "sub" / "abc").string(), false},
        {"climbing out", (folder / ".." / "abc").string(), false},
        {"the folder itself", folder.string(), false},
        {"the folder with a slash", folder.string() + "/", false},
        {"relative", "abc", false},
        {"empty", "", false},
    };
    fs::create_directories(sibling);
    ASSERT_TRUE(core::Files::writeAtomic(sibling + "/abc", "not for the wall"));
    for (const auto& c : cases) {
        EXPECT_EQ(Cache::isCachedImagePath(c.path), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_FALSE(Cache::readImageFile(c.path)) << c.name;
        }
    }
}

// A list of thousands: each section takes its first 100 items in the
// server's order; nothing past them is listed or downloaded.
TEST_F(WallListTest, ALongListTakesAHundredItemsPerSection) {
    json list = json::array();
    for (int i = 0; i < 5000; ++i) {
        json item = {{"showName", "app" + std::to_string(i)}, {"category", i % 3}};
        // The featured apps name pictures the host does not have: a quick 404 each.
        if (i % 3 == 1) item["icon"] = images_.url("/icon-" + std::to_string(i) + ".png");
        list.push_back(item);
    }
    json cache = buildCache(list)->recommendWallCache();
    for (int category = 0; category < 3; ++category) {
        const char* section = category == 0 ? "bannerItems" : category == 1 ? "goodItems" : "hotItems";
        std::vector<std::string> first;
        for (int i = category; first.size() < Cache::kMaxSectionEntries; i += 3)
            first.push_back("app" + std::to_string(i));
        EXPECT_EQ(names(cache[section]), first) << section;
    }
    EXPECT_EQ(images_.server().requestCount(), Cache::kMaxSectionEntries);
    EXPECT_EQ(images_.requestsTo("/icon-298.png"), 1u); // the 100th featured app
    EXPECT_EQ(images_.requestsTo("/icon-301.png"), 0u); // the 101st
}

} // namespace
