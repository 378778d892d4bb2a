/*
 * Checks how one start of the SDK turns the server's recommend list into the wall cache. Items are
 * sorted by category into banner, featured and popular sections, and their pictures are fetched
 * into a cache folder, once per address. Each entry then names the local file. WallCacheTest
 * serves pictures from the fixture's picture host and runs buildCache, which uses a fresh server
 * centre and waits for the build's closing log line. It then compares the cache JSON, the host's
 * request counts and the files on disk. WallCacheStartupTest instead runs the default centre's own
 * start-up and waits for its fetched-all-data notification.
 */
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "tests/support/PictureFormats.h"
#include "tests/support/RefusedPort.h"
#include "tests/wall/WallFixture.h"

using nlohmann::json;
using standins::ImageHostStandIn;
using standins::ScriptedReply;
using standins::SdkServerStandIn;
using testsupport::PictureFormats;
namespace fs = std::filesystem;

// Remembers the bytes of every picture served through served(), so that expectStored can compare
// the file on disk byte for byte.
class WallCacheTest : public WallFixture {
  protected:
    // Serves a small PNG at `path` and returns its address. The default 20 x 20 size stays far
    // inside the side and size caps, so these pictures are always kept.
    std::string served(const std::string& path, int w = 20, int h = 20) {
        bytes_[path] = ImageHostStandIn::png(w, h, {200, 40, 40});
        return images_.serve(path, bytes_[path]);
    }
    // The file of a served picture holds exactly the served bytes.
    void expectStored(const std::string& path) {
        auto stored = core::Files::read(localPath(images_.url(path)));
        ASSERT_TRUE(stored) << path;
        EXPECT_EQ(*stored, bytes_[path]) << path;
    }
    // Keyed by the served path, not by the full address; expectStored looks a picture up with the
    // same path.
    std::map<std::string, std::string> bytes_;
};

// Traces every routing rule. Categories 0, 1 and 2 go to banners, featured and popular, and the
// string "1" counts as 1. Categories 3 and -1, a non-object item and the item with flag 4 are
// dropped. The second GA replaces the first and moves to the end, so featured reads GB then GA.
TEST_F(WallCacheTest, SectionsKeepTheServersOrderWithLocalPictures) {
    std::string b1h = served("/b1-h.png"), b1v = served("/b1-v.png"), b2h = served("/b2-h.png");
    // Never served: a banner's icon keeps its address and is not fetched, as asserted below.
    std::string bannerIcon = images_.url("/b-icon.png");
    std::string ga1 = served("/ga1.png"), gb = served("/gb.png"), ga2 = served("/ga2.png"),
                h1 = served("/h1.png");
    json list = json::array({
        {{"showName", "B1"},
         {"icon", bannerIcon},
         {"jumpUrl", "https://apps.example/b1"},
         {"category", 0},
         {"horizontalImage", b1h},
         {"verticalImage", b1v}},
        {{"showName", "GA"}, {"icon", ga1}, {"jumpUrl", "j1"}, {"category", 1}},
        "not an item",
        {{"showName", "S"}, {"icon", images_.url("/skip.png")}, {"category", 1}, {"flag", 4}},
        {{"showName", "GB"}, {"icon", gb}, {"category", "1"}},
        {{"showName", "H1"}, {"icon", h1}, {"jumpUrl", "jh"}, {"category", 2}},
        {{"showName", "C3"}, {"icon", images_.url("/c3.png")}, {"category", 3}},
        {{"showName", "CN"}, {"icon", images_.url("/cn.png")}, {"category", -1}},
        {{"showName", "B2"}, {"icon", bannerIcon}, {"category", 0}, {"horizontalImage", b2h}},
        // A later item of the same name replaces the earlier one, at the end of the section.
        {{"showName", "GA"}, {"icon", ga2}, {"jumpUrl", "j2"}, {"category", 1}},
    });
    auto center = buildCache(list);

    // Entries lose their "category" key. Featured and popular icons and both banner pictures
    // become local paths, while B1's and B2's "icon" stays the server's address.
    json expected = {
        {"bannerItems",
         {{{"showName", "B1"},
           {"icon", bannerIcon},
           {"jumpUrl", "https://apps.example/b1"},
           {"horizontalImage", localPath(b1h)},
           {"verticalImage", localPath(b1v)}},
          {{"showName", "B2"}, {"icon", bannerIcon}, {"horizontalImage", localPath(b2h)}}}},
        {"goodItems",
         {{{"showName", "GB"}, {"icon", localPath(gb)}},
          {{"showName", "GA"}, {"icon", localPath(ga2)}, {"jumpUrl", "j2"}}}},
        {"hotItems", {{{"showName", "H1"}, {"icon", localPath(h1)}, {"jumpUrl", "jh"}}}},
    };
    EXPECT_EQ(center->recommendWallCache(), expected);
    // ga1.png is fetched once even though its entry was later replaced by ga2, so every listed
    // picture is fetched before duplicates are resolved.
    for (const char* path :
         {"/b1-h.png", "/b1-v.png", "/b2-h.png", "/ga1.png", "/gb.png", "/ga2.png", "/h1.png"}) {
        EXPECT_EQ(images_.requestsTo(path), 1u) << path;
        expectStored(path);
    }
    // Skipped items and a banner's icon are never fetched.
    for (const char* path : {"/skip.png", "/c3.png", "/cn.png", "/b-icon.png"})
        EXPECT_EQ(images_.requestsTo(path), 0u) << path;
    // The local file sits in a hidden folder under the caches directory and is named by the MD5 of
    // the full address.
    EXPECT_EQ(fs::path(localPath(b1h)).parent_path(),
              core::Paths::caches() / ".com_corvantis_tolveksdk" / ".recommendWallCache");
    EXPECT_EQ(fs::path(localPath(b1h)).filename(), TolvekSDKUtilInner::md5(b1h));
    // The closing line names no address of the picture host or the promoted apps.
    for (const auto& line : log()) {
        EXPECT_EQ(line.find(images_.server().baseUrl()), std::string::npos) << line;
        EXPECT_EQ(line.find("apps.example"), std::string::npos) << line;
    }
}

// Two items name one address: one request is made and both entries name the same file. A second
// build with the same list finds the file and makes no request, yet yields an identical cache.
TEST_F(WallCacheTest, EachPictureIsDownloadedOnceAndNotAgainOnTheNextStart) {
    std::string shared = served("/shared.png");
    json list = json::array({{{"showName", "A"}, {"icon", shared}, {"category", 2}},
                             {{"showName", "B"}, {"icon", shared}, {"category", 2}}});
    json first = buildCache(list)->recommendWallCache();
    EXPECT_EQ(images_.requestsTo("/shared.png"), 1u);
    EXPECT_EQ(first["hotItems"][0]["icon"], first["hotItems"][1]["icon"]);

    // Resets the host's counts, so the empty map below holds only the second start's requests.
    images_.clearRequests();
    json second = buildCache(list)->recommendWallCache();
    EXPECT_EQ(images_.requestCounts(), (std::map<std::string, size_t>{}));
    EXPECT_EQ(second, first);
}

TEST_F(WallCacheTest, OnlyHttpRepliesThatArePicturesWithinTheCapsAreKept) {
    struct Case {
        std::string name;
        std::string url;
        bool kept;
    };
    std::string png = ImageHostStandIn::png(8, 8, {0, 0, 255});
    std::vector<Case> cases = {
        {"at the side cap", images_.serve("/4096.png", ImageHostStandIn::png(4096, 1, {1, 2, 3})), true},
        {"not found", images_.reply("/404.png", ScriptedReply(404, png, "image/png")), false},
        {"server error", images_.reply("/500.png", ScriptedReply(500, png, "image/png")), false},
        {"not a picture", images_.serve("/page.png", "<html>no</html>", "text/html"), false},
        {"too wide", images_.serve("/wide.png", ImageHostStandIn::png(4097, 1, {1, 2, 3})), false},
        {"too high", images_.serve("/high.png", ImageHostStandIn::png(1, 4097, {1, 2, 3})), false},
        // Decodes (the trailing bytes are ignored) but is larger than the size cap.
        {"too large", images_.serve("/large.png", png + std::string(9u << 20, 'x')), false},
        {"not http", "ftp://127.0.0.1:" + std::to_string(images_.server().port()) + "/4096.png", false},
        {"a local file", "file://" + (bundle_ / "Info.plist").string(), false},
    };
    // Cut inside its pixel data, as a reply that ends early: never kept, so the
    // next start fetches it again.
    for (auto format : PictureFormats::all()) {
        // For each picture format, a 96 x 64 noise picture is served whole and kept, and also cut
        // to two thirds of its bytes and refused. For example, 3000 bytes are cut to 2000.
        std::string name = PictureFormats::name(format);
        std::string whole = PictureFormats::encode(format, 96, 64, PictureFormats::noise);
        cases.push_back({"whole " + name, images_.serve("/whole-" + name, whole), true});
        cases.push_back(
            {"cut " + name, images_.serve("/cut-" + name, whole.substr(0, whole.size() * 2 / 3)), false});
    }
    json list = json::array();
    for (const auto& c : cases)
        list.push_back({{"showName", c.name}, {"icon", c.url}, {"category", 1}});
    // Refused pictures do not drop their entries: every case still yields one featured entry, in
    // list order.
    json good = buildCache(list)->recommendWallCache()["goodItems"];
    ASSERT_EQ(good.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Only the kept flag decides whether a file exists. The entry's icon is the local path in
        // both cases.
        EXPECT_EQ(core::Files::exists(localPath(cases[i].url)), cases[i].kept) << cases[i].name;
        // The entry names its local path whether or not the picture came.
        EXPECT_EQ(good[i]["icon"], localPath(cases[i].url)) << cases[i].name;
    }
}

// Many items may name one address: it is fetched and checked once in a
// start, whether its picture was kept or refused.
TEST_F(WallCacheTest, EachAddressIsFetchedAndCheckedOncePerStart) {
    // Builds 6 rounds of three items. Good and Cut alternate between featured and popular by i %
    // 2, and the banners name both addresses again. Across these 18 references, each address is
    // still requested once.
    std::string good = served("/good.png");
    std::string whole =
        PictureFormats::encode(testsupport::PictureFormat::Png, 96, 64, PictureFormats::noise);
    std::string cut = images_.serve("/cut.png", whole.substr(0, whole.size() / 2));
    json list = json::array();
    for (int i = 0; i < 6; ++i) {
        std::string n = std::to_string(i);
        list.push_back({{"showName", "Good " + n}, {"icon", good}, {"category", 1 + i % 2}});
        list.push_back({{"showName", "Cut " + n}, {"icon", cut}, {"category", 1 + i % 2}});
        list.push_back({{"showName", "Banner " + n},
                        {"horizontalImage", cut},
                        {"verticalImage", good},
                        {"category", 0}});
    }
    json cache = buildCache(list)->recommendWallCache();
    // 6 Good plus 6 Cut items; the 6 banners are counted elsewhere.
    EXPECT_EQ(cache["goodItems"].size() + cache["hotItems"].size(), 12u);
    EXPECT_EQ(images_.requestCounts(), (std::map<std::string, size_t>{{"/cut.png", 1}, {"/good.png", 1}}));
    expectStored("/good.png");
    EXPECT_FALSE(core::Files::exists(localPath(cut)));

    // The next start tries the refused picture again, once.
    images_.clearRequests();
    // The refused picture left no file, so this start fetches it once more. The stored good.png is
    // not fetched again.
    buildCache(list);
    EXPECT_EQ(images_.requestCounts(), (std::map<std::string, size_t>{{"/cut.png", 1}}));
}

// Items without a name are all kept, so the two identical featured items do not replace one
// another. A plain path such as /etc/hostname still becomes a cache-folder path named from that
// string, never the server's value.
TEST_F(WallCacheTest, NamelessItemsNeverKeepTheServersUrls) {
    std::string v = served("/v.png"), icon = served("/icon.png");
    json list = json::array({{{"verticalImage", v}, {"horizontalImage", "/etc/hostname"}, {"category", 0}},
                             {{"icon", icon}, {"category", 1}},
                             {{"icon", icon}, {"category", 1}}});
    json cache = buildCache(list)->recommendWallCache();
    EXPECT_EQ(cache["bannerItems"], json::array({{{"verticalImage", localPath(v)},
                                                  {"horizontalImage", localPath("/etc/hostname")}}}));
    EXPECT_EQ(cache["goodItems"], json::array({{{"icon", localPath(icon)}}, {{"icon", localPath(icon)}}}));
    expectStored("/v.png");
}

// An entry takes "showName", "icon" and "jumpUrl" in that order up to the
// first one missing; a featured or popular icon then names its local file.
TEST_F(WallCacheTest, AnEntryTakesItsFieldsUpToTheFirstMissing) {
    // Never served, so no file exists; entries still name its local path.
    std::string icon = images_.url("/absent.png");
    // B has a name but no icon, so its jumpUrl is dropped. The nameless popular item keeps only
    // its icon. A numeric icon (C) counts as missing. A banner keeps its icon as the address (E).
    struct Case {
        json item, entry;
    } cases[] = {
        {{{"showName", "A"}, {"icon", icon}, {"jumpUrl", "j"}, {"category", 1}},
         {{"showName", "A"}, {"icon", localPath(icon)}, {"jumpUrl", "j"}}},
        {{{"showName", "B"}, {"jumpUrl", "j"}, {"category", 1}}, {{"showName", "B"}}},
        {{{"icon", icon}, {"jumpUrl", "j"}, {"category", 2}}, {{"icon", localPath(icon)}}},
        {{{"showName", "C"}, {"icon", 5}, {"jumpUrl", "j"}, {"category", 2}}, {{"showName", "C"}}},
        {{{"showName", "D"}, {"jumpUrl", "j"}, {"category", 0}}, {{"showName", "D"}}},
        {{{"showName", "E"}, {"icon", icon}, {"jumpUrl", "j"}, {"category", 0}},
         {{"showName", "E"}, {"icon", icon}, {"jumpUrl", "j"}}},
    };
    for (const auto& c : cases) {
        json cache = buildCache(json::array({c.item}))->recommendWallCache();
        // Each single-item list yields one section, so begin() is that section.
        ASSERT_EQ(cache.size(), 1u) << c.item.dump();
        EXPECT_EQ(cache.begin().value(), json::array({c.entry})) << c.item.dump();
    }
}

// An empty list gives an empty object, not null, and the build still logs its closing line with
// "{}". A single featured item gives only the "goodItems" key; other sections are absent rather
// than empty.
TEST_F(WallCacheTest, EmptyListsAndSectionsWithoutItems) {
    auto empty = buildCache(json::array());
    EXPECT_EQ(empty->recommendWallCache(), json::object());
    EXPECT_EQ(logCount("test result -- {}"), 1u);

    json onlyFeatured = buildCache(json::array({{{"showName", "A"}, {"category", 1}}}))->recommendWallCache();
    EXPECT_EQ(onlyFeatured, (json{{"goodItems", {{{"showName", "A"}}}}}));
}

TEST_F(WallCacheTest, AFolderWhereAPictureBelongsIsReplacedByThePicture) {
    std::string url = served("/a.png");
    // A folder with a child of its own occupies the picture's file path. The build fetches once
    // and replaces the folder with the picture.
    fs::create_directories(fs::path(localPath(url)) / "inner");
    buildCache(json::array({{{"showName", "A"}, {"icon", url}, {"category", 2}}}));
    EXPECT_EQ(images_.requestsTo("/a.png"), 1u);
    expectStored("/a.png");
}

// A plain file occupies the cache folder's path. The first build removes it but makes no folder,
// so nothing is stored, though the entry still names the local path. The second build makes the
// folder and stores the picture.
TEST_F(WallCacheTest, AFileWhereTheCacheFolderBelongsIsRemovedAndTheFolderMadeAtTheNextStart) {
    std::string url = served("/a.png");
    fs::path folder = TolvekSDKRecommendWallCache::cacheFolder();
    fs::create_directories(folder.parent_path());
    ASSERT_TRUE(core::Files::writeAtomic(folder, "in the way"));
    json list = json::array({{{"showName", "A"}, {"icon", url}, {"category", 2}}});

    json first = buildCache(list)->recommendWallCache();
    EXPECT_FALSE(core::Files::exists(folder));
    EXPECT_EQ(first["hotItems"][0]["icon"], localPath(url));

    buildCache(list);
    EXPECT_TRUE(core::Files::isFolder(folder));
    expectStored("/a.png");
}

class WallCacheStartupTest : public WallFixture {
  protected:
    // The notification recorder is attached before the default centre is first asked for, so the
    // start-up's notification cannot pass unseen.
    void start() {
        auto fetched = recordNotifications(TolvekSDKFetchedAllDataNotification);
        TolvekSDKServerCenter::defaultCenter();
        ASSERT_TRUE(pump([&] { return !fetched->empty(); }, 20));
    }
};

TEST_F(WallCacheStartupTest, TheStartUpFetchesFillTheCacheFromTheListedPictures) {
    json list = images_.sampleRecommends();
    server_.succeed(SdkServerStandIn::kRecommends, list);
    start();
    ASSERT_TRUE(pump([&] { return resultLines() == 1; }, 20));
    json cache = TolvekSDKServerCenter::defaultCenter()->recommendWallCache();
    ASSERT_EQ(cache["bannerItems"].size(), 2u);
    ASSERT_EQ(cache["goodItems"].size(), 4u);
    ASSERT_EQ(cache["hotItems"].size(), 4u);
    // The first featured entry comes from the third item of the list.
    EXPECT_EQ(cache["goodItems"][0]["showName"], list[2]["showName"]);
    EXPECT_TRUE(core::Files::exists(cache["goodItems"][0]["icon"].get<std::string>()));
    EXPECT_TRUE(core::Files::exists(cache["bannerItems"][1]["verticalImage"].get<std::string>()));
}

// An old picture sits on disk, but the recommend request goes to a port that refuses connections.
// The cache then stays null and no closing line is logged.
TEST_F(WallCacheStartupTest, NoListMeansNoCacheEvenWithPicturesOnDisk) {
    fs::create_directories(TolvekSDKRecommendWallCache::cacheFolder());
    // Written under the name the cache would give that address.
    ASSERT_TRUE(core::Files::writeAtomic(TolvekSDKRecommendWallCache::localPath("http://x/a.png"), "old"));
    testsupport::RefusedPort refused;
    setenv("VELNORIT_SDKSERVER_BASE", ("http://127.0.0.1:" + std::to_string(refused.port())).c_str(), 1);
    start();
    settle();
    EXPECT_TRUE(TolvekSDKServerCenter::defaultCenter()->recommendWallCache().is_null());
    EXPECT_EQ(resultLines(), 0u);
}
