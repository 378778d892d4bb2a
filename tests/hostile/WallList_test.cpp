#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "tests/support/PeakMemory.h"
#include "tests/wall/WallFixture.h"
#include <map>
#include <optional>

using nlohmann::json;
using standins::ImageHostStandIn;
using standins::ScriptedReply;
using standins::SdkServerStandIn;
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

// "flag" and "category" are whole numbers: a flag of 4 in any spelling
// hides the item, and a value that is no whole number (or one no integer
// holds) skips it, never reading as 0. A missing flag is none; a missing
// category is the banners' 0.
TEST_F(WallListTest, FlagAndCategoryAreWholeNumbersOrTheItemIsSkipped) {
    const std::optional<json> missing;
    struct Case {
        std::string name;
        std::optional<json> flag, category;
        const char* section; // null: skipped
    } cases[] = {
        {"flag 4", 4, 1, nullptr},
        {"flag text 4", "4", 1, nullptr},
        {"flag 4.0", 4.0, 1, nullptr},
        {"flag text 04", "04", 1, nullptr},
        {"flag 4.9", 4.9, 1, nullptr},
        {"flag 3", 3, 1, "goodItems"},
        {"flag text 3", "3", 1, "goodItems"},
        {"flag true", true, 1, "goodItems"},
        {"flag missing", missing, 1, "goodItems"},
        {"flag text 4x", "4x", 1, nullptr},
        {"flag text x4", "x4", 1, nullptr},
        {"flag empty text", "", 1, nullptr},
        {"flag null", nullptr, 1, nullptr},
        {"flag list", json::array({4}), 1, nullptr},
        {"flag 1e300", 1e300, 1, nullptr},
        {"flag 2^64", json::parse("18446744073709551616"), 1, nullptr},
        {"category 0", missing, 0, "bannerItems"},
        {"category 1", missing, 1, "goodItems"},
        {"category 2", missing, 2, "hotItems"},
        {"category text 2", missing, "2", "hotItems"},
        {"category 2.5", missing, 2.5, "hotItems"},
        {"category true", missing, true, "goodItems"},
        {"category missing", missing, missing, "bannerItems"},
        {"category 3", missing, 3, nullptr},
        {"category -1", missing, -1, nullptr},
        {"category 1e300", missing, 1e300, nullptr},
        {"category -1e300", missing, -1e300, nullptr},
        {"category 2^64", missing, json::parse("18446744073709551616"), nullptr},
        {"category 2^63", missing, json(9223372036854775808ull), nullptr},
        {"category -2^63-1", missing, json::parse("-9223372036854775809"), nullptr},
        {"category text x", missing, "x", nullptr},
        {"category empty text", missing, "", nullptr},
        {"category null", missing, nullptr, nullptr},
        {"category object", missing, json{{"category", 1}}, nullptr},
        {"category list", missing, json::array({1}), nullptr},
    };
    json list = json::array();
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& c : cases) {
        json item = {{"showName", c.name}};
        if (c.flag) item["flag"] = *c.flag;
        if (c.category) item["category"] = *c.category;
        list.push_back(item);
        if (c.section) expected[c.section].push_back(c.name);
        EXPECT_EQ(Cache::sectionOf(item) ? std::string(Cache::sectionOf(item)) : "none",
                  c.section ? c.section : "none")
            << c.name;
    }
    json cache = buildCache(list)->recommendWallCache();
    for (const char* section : {"bannerItems", "goodItems", "hotItems"})
        EXPECT_EQ(names(cache[section]), expected[section]) << section;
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

// A list of 220,000 compact items, under the reply's size cap, is cut while
// it is read on the fetch queue: the main queue and the cache only ever get
// the cut list (a hundred items per section and a hundred of none), and the
// memory taken stays far below what the whole list would need.
TEST_F(WallListTest, AListOfHundredsOfThousandsIsCutWhileItIsRead) {
    constexpr int kItems = 220000;
    std::string body = R"({"code":1000,"message":"","data":[)";
    for (int i = 0; i < kItems; ++i) {
        if (i) body += ',';
        // Categories 0-2 and 3, which belongs to no section.
        body += R"({"showName":"a)" + std::to_string(i) + R"(","category":)" + std::to_string(i % 4) + "}";
    }
    body += "]}";
    ASSERT_LT(body.size(), core::Json::kMaxBytes);
    server_.reply(SdkServerStandIn::kRecommends, ScriptedReply::json(std::move(body)));
    auto posted = std::make_shared<std::vector<size_t>>();
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKRecommendWallNotification, nullptr,
        [posted](const core::Notification& n) { posted->push_back(n.userInfo["rWall"].size()); });

    testsupport::resetPeakMemory();
    double before = testsupport::residentMegabytes();
    core::RunLoop::main().resetLongestTask();
    auto center = TolvekSDKServerCenter::defaultCenter();
    ASSERT_TRUE(pump([&] { return resultLines() == 1; }, 120));
    double grown = testsupport::peakMegabytes() - before;
    RecordProperty("peak_growth_MB", std::to_string(grown));
    RecordProperty("longest_main_task_ms", std::to_string(core::RunLoop::main().longestTask() * 1000));

    EXPECT_EQ(*posted, std::vector<size_t>{4 * Cache::kMaxSectionEntries});
    json kept = center->getRecommendWallData();
    ASSERT_EQ(kept.size(), 4 * Cache::kMaxSectionEntries);
    EXPECT_EQ(kept[0]["showName"], "a0");
    EXPECT_EQ(kept.back()["showName"], "a399");
    json cache = center->recommendWallCache();
    const char* sections[] = {"bannerItems", "goodItems", "hotItems"};
    for (int category = 0; category < 3; ++category) {
        std::vector<std::string> first;
        for (int i = category; first.size() < Cache::kMaxSectionEntries; i += 4)
            first.push_back("a" + std::to_string(i));
        EXPECT_EQ(names(cache[sections[category]]), first) << sections[category];
    }
    // The whole list, held once, took far more than this (351 MB). Under
    // AddressSanitizer freed blocks stay resident a while (its quarantine),
    // so the bound there is looser; ThreadSanitizer's shadow of every byte
    // touched says nothing of the code.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown, 300) << "peak " << testsupport::peakMegabytes() << " MB";
#elif !defined(__SANITIZE_THREAD__)
    EXPECT_LT(grown, 150) << "peak " << testsupport::peakMegabytes() << " MB";
#endif
}

// A picture host that never answers: the list's pictures share one deadline,
// so the build ends by it and asks for no picture after it; every entry is
// listed, with its name, before the first picture is asked for.
TEST_F(WallListTest, AStalledPictureHostEndsAtTheListsDeadline) {
    constexpr double deadline = 1.0;
    Cache::setDeadline(deadline);
    struct Restore {
        ~Restore() { Cache::setDeadline(Cache::kDeadline); }
    } restore;
    std::string icon = ImageHostStandIn::png(100, 100, {40, 40, 200});
    json list = json::array();
    for (int i = 0; i < 30; ++i) {
        std::string path = "/stalled-" + std::to_string(i) + ".png";
        images_.reply(path, ScriptedReply(200, icon, "image/png").withDelay(600));
        list.push_back(
            {{"showName", "app" + std::to_string(i)}, {"icon", images_.url(path)}, {"category", 1}});
    }
    auto center = std::make_shared<TolvekSDKServerCenter>();
    center->setRecommendWallData(list);
    size_t before = resultLines();
    Cache::build(*center);
    // Listed at once, while the first picture is still awaited.
    ASSERT_TRUE(images_.server().waitForRequests(1, 20));
    json listed = center->recommendWallCache()["goodItems"];
    ASSERT_EQ(listed.size(), 30u);
    EXPECT_EQ(listed[29], (json{{"showName", "app29"}, {"icon", localPath(images_.url("/stalled-29.png"))}}));
    // Far sooner than one stalled picture, let alone thirty of them at 15 s each.
    ASSERT_TRUE(pump([&] { return resultLines() > before; }, 60));
    settle();
    EXPECT_LE(images_.server().requestCount(), 2u);
    EXPECT_TRUE(core::Files::list(Cache::cacheFolder()).empty());
    EXPECT_EQ(center->recommendWallCache()["goodItems"], listed);
}

} // namespace
