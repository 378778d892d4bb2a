#include "TolvekSDK/TolvekSDKSeriesList.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "tests/sdkside/SdkSideFixture.h"
#include "tests/support/RefusedPort.h"
#include <chrono>
#include <thread>

using nlohmann::json;
using standins::ImageHostStandIn;
using standins::ScriptedReply;
namespace fs = std::filesystem;

class SeriesListTest : public SdkSideFixture {
  protected:
    // What a handler received: each call's text, with nullopt for no list, and whether any call
    // ran off the thread that asked.
    struct Delivery {
        std::vector<std::optional<std::string>> texts;
        bool offMainThread = false;
    };
    // Asks through the facade and waits for the handler and for all the work
    // behind it, so a second call would show.
    std::shared_ptr<Delivery> request() {
        auto delivery = std::make_shared<Delivery>();
        auto mainThread = std::this_thread::get_id();
        // The lambda holds its own shared pointer to the delivery and a copy of the asking
        // thread's id.
        startSDK()->getTolvekSeriesRecommends([delivery, mainThread](const std::optional<std::string>& text) {
            delivery->texts.push_back(text);
            delivery->offMainThread |= std::this_thread::get_id() != mainThread;
        });
        // Pumps until the first delivery, with a limit of 20; settle() then drains the remaining
        // work so that a second, unwanted call would be counted.
        EXPECT_TRUE(pump([&] { return !delivery->texts.empty(); }, 20));
        settle();
        EXPECT_EQ(delivery->texts.size(), 1u);
        EXPECT_FALSE(delivery->offMainThread);
        return delivery;
    }
    json requestList() {
        auto delivery = request();
        // No delivery, or a null one, gives a null json, which the tests' size checks then fail
        // on.
        if (delivery->texts.empty() || !delivery->texts[0]) return nullptr;
        // Parsing without exceptions yields a discarded value on bad text, which the array check
        // reports along with the text.
        json list = json::parse(*delivery->texts[0], nullptr, false);
        EXPECT_TRUE(list.is_array()) << *delivery->texts[0];
        return list;
    }
    static std::string iconFile(const std::string& key) {
        // The local path the list uses for a project key, whether or not a file was written there.
        return TolvekSDKSeriesList::iconPath(key).string();
    }
};

TEST_F(SeriesListTest, DeliversTheServersAppsWithLocalIconsAndInstallStates) {
    json apps = recommend_.sampleApps("com.corvantis.velnorit");
    recommend_.setApps(apps);
    // The drum pad is installed; so is this very app, which still counts as itself.
    core::UrlOpener::shared().setInstalledSchemes({"com.corvantis.drumpad", "com.corvantis.velnorit"});

    json list = requestList();

    auto requests = recommend_.listRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target,
              std::string(TolvekSDKSeriesList::kPath) + "?projectKey=com.corvantis.velnorit");
    EXPECT_EQ(standins::RecommendServerStandIn::checkListRequest(requests[0]), "");

    ASSERT_EQ(list.size(), apps.size());
    // Expected states for the sample apps in order, given the installed schemes set above.
    const char* states[] = {"1", "0", "0", "-1"};
    for (size_t i = 0; i < apps.size(); ++i) {
        std::string key = apps[i]["projectKey"];
        SCOPED_TRACE(key);
        json expected = apps[i];
        // Only iconUrl and state differ from what the server sent.
        expected["iconUrl"] = iconFile(key);
        expected["state"] = states[i];
        // Every other member reaches the handler unchanged.
        EXPECT_EQ(list[i], expected);
        EXPECT_EQ(fs::path(iconFile(key)).parent_path(), core::Paths::library() / "tolvekSeries");
        // The file name is the MD5 of the project key plus .png, so items sharing a key share one
        // file.
        EXPECT_EQ(fs::path(iconFile(key)).filename(), TolvekSDKUtilInner::md5(key) + ".png");
        auto bytes = core::Files::read(iconFile(key));
        ASSERT_TRUE(bytes);
        // Bytes 1 to 3 of a PNG file are the letters of its signature, so an image was written
        // rather than some other body.
        EXPECT_EQ(bytes->substr(1, 3), "PNG");
    }
}

TEST_F(SeriesListTest, IconsAreCachedOnceForEachProjectKey) {
    std::string first = recommend_.serveIcon("first", {200, 40, 40});
    std::string second = recommend_.serveIcon("second", {40, 200, 40});
    std::string missing = recommend_.iconUrl("missing");
    recommend_.setApps(json::array({
        {{"projectKey", "com.a.same"}, {"iconUrl", first}, {"n", 1}},
        {{"projectKey", "com.a.same"}, {"iconUrl", second}, {"n", 2}},
        // Left out: no text key or icon.
        {{"projectKey", 12}, {"iconUrl", first}},
        {{"projectKey", "com.a.noicon"}},
        "not an item",
        // Kept, without a file: a failed download and a link that is not http(s).
        {{"projectKey", "com.a.missing"}, {"iconUrl", missing}},
        {{"projectKey", "com.a.local"}, {"iconUrl", "file:///etc/hostname"}},
    }));

    json list = requestList();
    // Four are kept: the two same-key items, the failed download and the file link, in server
    // order.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["n"], 1);
    EXPECT_EQ(list[1]["n"], 2);
    EXPECT_EQ(list[0]["iconUrl"], iconFile("com.a.same"));
    EXPECT_EQ(list[1]["iconUrl"], iconFile("com.a.same"));
    EXPECT_EQ(list[2]["iconUrl"], iconFile("com.a.missing"));
    EXPECT_EQ(list[3]["iconUrl"], iconFile("com.a.local"));
    EXPECT_FALSE(fs::exists(iconFile("com.a.missing")));
    EXPECT_FALSE(fs::exists(iconFile("com.a.local")));
    // Only the com.a.same file exists; the failed and the file icons wrote nothing.
    EXPECT_EQ(core::Files::list(TolvekSDKSeriesList::iconFolder()).size(), 1u);
    // The first download wrote the shared file; later ones never replace it.
    std::string firstPng = ImageHostStandIn::png(120, 120, {200, 40, 40}, "fi");
    // The bytes expected for the icon served as first.
    EXPECT_EQ(core::Files::read(iconFile("com.a.same")), firstPng);

    recommend_.setApps(json::array({{{"projectKey", "com.a.same"}, {"iconUrl", second}}}));
    // Counts requests for the second icon before a list that names only it.
    size_t before = recommend_.iconRequests("second");
    requestList();
    // Downloaded again, but the file stays the first one.
    EXPECT_EQ(recommend_.iconRequests("second"), before + 1);
    EXPECT_EQ(core::Files::read(iconFile("com.a.same")), firstPng);
}

TEST_F(SeriesListTest, AnEmptyListIsDeliveredAsAnEmptyArray) {
    recommend_.setApps(json::array());
    auto delivery = request();
    EXPECT_EQ(delivery->texts.at(0), "[]");
}

TEST_F(SeriesListTest, EveryFailedRequestOrReplyDeliversNothingOnce) {
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    const Case cases[] = {
        {"server error", ScriptedReply::json(R"({"data":[]})", 500)},
        {"empty body", ScriptedReply(200, "")},
        {"not JSON", ScriptedReply(200, "<html>busy</html>", "text/html")},
        {"an array", ScriptedReply::json(R"([{"projectKey":"a"}])")},
        {"no data", ScriptedReply::json(R"({"code":1000})")},
        {"data not a list", ScriptedReply::json(R"({"data":{"projectKey":"a"}})")},
        {"dropped connection", ScriptedReply(200, "").hangUp()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recommend_.reply(c.reply);
        auto delivery = request();
        ASSERT_EQ(delivery->texts.size(), 1u);
        EXPECT_EQ(delivery->texts[0], std::nullopt);
    }
}

TEST_F(SeriesListTest, AnUnreachableServerIsLoggedWithoutItsAddressAndDeliversNothing) {
    testsupport::RefusedPort refused;
    // Points the SDK's server base at a port that refuses connections.
    setenv("VELNORIT_RECOMMENDSERVER_BASE", refused.baseUrl().c_str(), 1);
    auto delivery = request();
    EXPECT_EQ(delivery->texts.at(0), std::nullopt);
    std::vector<std::string> lines;
    for (const auto& line : log())
        if (line.starts_with("Tolvek Recommend Connection Error:")) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    // The log line must contain neither the loopback host nor the refused port number.
    EXPECT_EQ(lines[0].find("127.0.0.1"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(std::to_string(refused.port())), std::string::npos) << lines[0];
}

// Thirty icons that never finish arriving: the list has one deadline, so
// the handler is called once, at that deadline, with every app listed and
// the icons not fetched left out; no icon is asked for after it.
TEST_F(SeriesListTest, SlowIconsEndAtTheListsDeadline) {
    constexpr double deadline = 2.0;
    TolvekSDKSeriesList::setDeadline(deadline);
    // Resets the deadline to kDeadline when the test ends, also after a failed assertion.
    struct Restore {
        ~Restore() { TolvekSDKSeriesList::setDeadline(TolvekSDKSeriesList::kDeadline); }
    } restore;
    json apps = json::array();
    std::string icon = ImageHostStandIn::png(120, 120, {40, 40, 200});
    for (int i = 0; i < 30; ++i) {
        std::string path = "/icons/slow" + std::to_string(i) + ".png";
        // Each icon is held back 62 seconds, far past the 2-second deadline.
        recommend_.server().reply(path, ScriptedReply(200, icon, "image/png").withDelay(deadline + 60));
        apps.push_back(
            {{"projectKey", "com.slow.app" + std::to_string(i)}, {"iconUrl", recommend_.baseUrl() + path}});
    }
    recommend_.setApps(apps);

    auto started = std::chrono::steady_clock::now();
    json list = requestList();
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Allows 0.1 s of slack: the handler must not come much before 2 s.
    EXPECT_GE(took, deadline - 0.1);
    // Below one icon's own time-out, which a list without a deadline would wait out.
    EXPECT_LT(took, TolvekSDKUtilInner::kRequestTimeout);
    ASSERT_EQ(list.size(), 30u);
    // Apps whose icon never came still list their local path.
    EXPECT_EQ(list[29]["iconUrl"], iconFile("com.slow.app29"));
    // No icon file was written.
    EXPECT_TRUE(core::Files::list(TolvekSDKSeriesList::iconFolder()).empty());
    settle();
    size_t asked = 0;
    for (int i = 0; i < 30; ++i)
        asked += recommend_.iconRequests("slow" + std::to_string(i));
    // Settling after delivery and then counting shows that at most two of the thirty icons were
    // ever asked for.
    EXPECT_LE(asked, 2u);
}
