/*
 * Tests NSNetOperation, which fetches the video and normal-ad configurations from the ad server,
 * stores them in UserDefaults and, from the stored copy, draws a random number against a
 * percentage to decide whether the video module gets ad ids and the mediation helper gets its
 * keys. Random numbers come from nextRandom_ or a per-case source set through
 * setRandomSourceForTesting, so each case fixes the draw's outcome. The draw is taken once per
 * process, so table tests call resetForTesting between cases and the mediation table forks a child
 * per case. In these tests the video module's preload follows each fetch, whether it succeeded or
 * not.
 */
#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDKRandom.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "tests/sdk/RecordingModule.h"
#include "tests/sdk/SdkFixture.h"
#include "tests/support/RefusedPort.h"
#include "tools/servers/AdServerStandIn.h"
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;
using standins::AdServerStandIn;

class NetOperationTest : public SdkFixture {
  protected:
    void SetUp() override {
        SdkFixture::SetUp();
        ads_.install();
        // The lambda reads nextRandom_ at each draw, so tests may set it after SetUp.
        NSNetOperation::setRandomSourceForTesting([this] { return nextRandom_; });
    }
    void registerVideo() {
        video_.registerAs("TolvekSDKVideoExtend", "defaultExtend",
                          {"setNetworkAAppId", "setNetworkBGameId", "preload"});
    }
    void registerMediation() {
        mediation_.registerAs("sdkMogoHelper", "shareHelper",
                              {"setIPadMogoKey", "setIPhoneMogoKey", "setControl", "reloadAll"});
    }
    // Runs the start-up operation and waits for both fetches to finish.
    void runSystemOperation(size_t preloads) {
        NSNetOperation::systemOperation();
        EXPECT_TRUE(
            pump([&] { return count("preload") >= preloads && ads_.server().requestCount() >= 2; }, 30));
        settle();
    }
    size_t count(const std::string& call) { return video_.count(call); }
    static json videoConfig(int percentage, bool status = true) {
        // Builds a video configuration with a status, a percentage and the two ids under vungle
        // and u3d.
        return {{"status", status},
                {"percentage", percentage},
                {"VideoAdData", {{"vungle", "VA"}, {"u3d", "UB"}}}};
    }

    AdServerStandIn ads_;
    RecordingModule video_, mediation_;
    long nextRandom_ = 0;
};

TEST_F(NetOperationTest, FirstLaunchFetchStoresAndDrawsWithHeadersAndAppId) {
    registerVideo();
    ads_.replyJson(AdServerStandIn::kVideo, videoConfig(100));
    ads_.replyJson(AdServerStandIn::kNormal, {{"ADswitch", false}});
    // 99 mod 100 is 99, which is within a percentage of 100, so the draw passes and the ids are
    // passed on.
    nextRandom_ = 99;
    runSystemOperation(1);
    EXPECT_EQ(ads_.rejectedCount(), 0u);
    auto requests = ads_.server().requestsTo(AdServerStandIn::kVideo);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("appid"), "777");
    EXPECT_EQ(ads_.server().requestsTo(AdServerStandIn::kNormal).size(), 1u);
    EXPECT_EQ(video_.calls(),
              (std::vector<std::string>{"setNetworkAAppId \"VA\"", "setNetworkBGameId \"UB\"", "preload"}));
    auto& defaults = core::UserDefaults::standardUserDefaults();
    // Each reply is stored whole under its own key.
    EXPECT_EQ(defaults.dictionaryForKey("adServerVideoConfig"), videoConfig(100));
    EXPECT_EQ(defaults.dictionaryForKey("adServerNormalAdConfig"), (json{{"ADswitch", false}}));
}

TEST_F(NetOperationTest, StoredConfigurationDecidesAndTheDrawHappensOncePerProcess) {
    registerVideo();
    core::UserDefaults::standardUserDefaults().setObject("adServerVideoConfig", videoConfig(0));
    ads_.replyJson(AdServerStandIn::kVideo, videoConfig(100));
    ads_.replyJson(AdServerStandIn::kNormal, json::object());
    nextRandom_ = 1; // 1 mod 100 > 0: the stored draw fails
    // The stored percentage of 0 decides, not the fetched 100; the draw is not repeated after the
    // new configuration arrives, yet one preload follows each of the two fetches.
    runSystemOperation(2);
    EXPECT_EQ(count("setNetworkAAppId \"VA\""), 0u);
    EXPECT_EQ(count("preload"), 2u);
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().dictionaryForKey("adServerVideoConfig"),
              videoConfig(100));
}

TEST_F(NetOperationTest, PercentageZeroPassesOnlyOnAWholeHundred) {
    registerVideo();
    core::UserDefaults::standardUserDefaults().setObject("adServerVideoConfig", videoConfig(0));
    // 300 mod 100 is 0, which equals the stored percentage of 0, so the draw passes.
    nextRandom_ = 300;
    NSNetOperation::dealVideoData();
    settle();
    EXPECT_EQ(count("setNetworkAAppId \"VA\""), 1u);
}

// The video draw passes for r mod 100 up to the percentage, read as a whole
// number; one that is no whole number draws nothing, so its ids are not used.
TEST_F(NetOperationTest, AVideoPercentageIsAWholeNumberOrNothingIsDrawn) {
    registerVideo();
    struct Case {
        const char* name;
        std::optional<json> percentage; // nullopt: no "percentage" at all
        long random;
        bool passes;
    } cases[] = {
        {"50 at 50", 50, 150, true},
        {"50 at 51", 50, 51, false},
        {"text 50", "50", 50, true},
        {"missing at 0", std::nullopt, 200, true},
        {"missing at 1", std::nullopt, 1, false},
        {"12.9 at 12", 12.9, 12, true},
        {"12.9 at 13", 12.9, 13, false},
        {"negative", -1, 99, true},
        {"1e300", 1e300, 0, false},
        {"2^64", json::parse("18446744073709551616"), 0, false},
        {"text x", "x", 0, false},
        {"empty text", "", 0, false},
        {"list", json::array({100}), 0, false},
    };
    auto& defaults = core::UserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the once-per-process draw so that each case draws again with its own number.
        NSNetOperation::resetForTesting();
        NSNetOperation::setRandomSourceForTesting([&c] { return c.random; });
        json config = videoConfig(0);
        if (c.percentage)
            config["percentage"] = *c.percentage;
        else
            config.erase("percentage");
        ASSERT_TRUE(defaults.setObject("adServerVideoConfig", config));
        // video_ is not cleared between cases, so each check works on the growth since this point.
        size_t before = count("setNetworkAAppId \"VA\""), preloads = count("preload");
        NSNetOperation::dealVideoData();
        settle();
        EXPECT_EQ(count("setNetworkAAppId \"VA\"") - before, c.passes ? 1u : 0u);
        // The module is started either way.
        EXPECT_EQ(count("preload") - preloads, 1u);
    }
}

// A passed draw hands the module each id that is a text, and nil for any
// other shape (the module then takes its ids from the configuration file).
TEST_F(NetOperationTest, IdsThatAreNoTextArePassedAsNil) {
    registerVideo();
    struct Case {
        const char* name;
        json ids;
        std::vector<std::string> calls;
    } cases[] = {
        {"texts", {{"vungle", "VA"}, {"u3d", "UB"}}, {"setNetworkAAppId \"VA\"", "setNetworkBGameId \"UB\""}},
        {"number and boolean",
         {{"vungle", 5}, {"u3d", true}},
         {"setNetworkAAppId nil", "setNetworkBGameId nil"}},
        {"structures",
         {{"vungle", {{"id", "VA"}}}, {"u3d", json::array({"UB"})}},
         {"setNetworkAAppId nil", "setNetworkBGameId nil"}},
        {"missing", json::object(), {"setNetworkAAppId nil", "setNetworkBGameId nil"}},
        {"no object", json::array({"VA", "UB"}), {"setNetworkAAppId nil", "setNetworkBGameId nil"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSNetOperation::resetForTesting();
        // A draw of 0 against a percentage of 100 passes, so only the shape of the ids changes
        // between cases.
        NSNetOperation::setRandomSourceForTesting([] { return 0L; });
        video_.clear();
        json config = videoConfig(100);
        config["VideoAdData"] = c.ids;
        ASSERT_TRUE(core::UserDefaults::standardUserDefaults().setObject("adServerVideoConfig", config));
        NSNetOperation::dealVideoData();
        auto calls = video_.calls();
        // preload comes either way, so it is dropped to compare only the id calls.
        std::erase(calls, "preload");
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(NetOperationTest, StatusFalseDrawsNothingButPreloads) {
    registerVideo();
    ads_.replyJson(AdServerStandIn::kVideo, videoConfig(100, false));
    ads_.replyJson(AdServerStandIn::kNormal, json::object());
    runSystemOperation(1);
    // With status false the percentage of 100 is ignored and only preload is called.
    EXPECT_EQ(video_.calls(), std::vector<std::string>{"preload"});
}

TEST_F(NetOperationTest, UnreachableServerLogsAndPreloadsAfterEachFailure) {
    registerVideo();
    core::UserDefaults::standardUserDefaults().setObject("adServerNormalAdConfig", {{"ADswitch", false}});
    // Connections to this port are refused, so both fetches fail.
    testsupport::RefusedPort refused;
    setenv("VELNORIT_ADSERVER_BASE", refused.baseUrl().c_str(), 1);
    NSNetOperation::systemOperation();
    EXPECT_TRUE(pump([&] { return count("preload") >= 2; }, 30));
    settle();
    EXPECT_EQ(count("preload"), 2u);
    // The lines describe the failure without naming the server.
    EXPECT_EQ(log(), (std::vector<std::string>(2, "Could not connect to the server.")));
    // A failed fetch leaves the stored configuration as it was.
    EXPECT_EQ(core::UserDefaults::standardUserDefaults().dictionaryForKey("adServerNormalAdConfig"),
              (json{{"ADswitch", false}}));
}

TEST_F(NetOperationTest, NullsNonObjectsAndBadJsonCountAsFailed) {
    registerVideo();
    ads_.reply(AdServerStandIn::kVideo,
               standins::ScriptedReply::json(R"({"status":true,"percentage":null})"));
    ads_.reply(AdServerStandIn::kNormal, standins::ScriptedReply::json("[1]"));
    runSystemOperation(2);
    auto& defaults = core::UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.objectForKey("adServerVideoConfig").is_null());
    EXPECT_TRUE(defaults.objectForKey("adServerNormalAdConfig").is_null());
    EXPECT_EQ(count("preload"), 2u);
    // Unlike a refused connection, these failures write no log line.
    EXPECT_TRUE(log().empty());
}

TEST_F(NetOperationTest, WrongCredentialsAreRejectedByTheServer) {
    setenv("VELNORIT_ADSERVER_ADPWD", "999999", 1);
    ads_.replyJson(AdServerStandIn::kVideo, videoConfig(100));
    NSNetOperation::fetchVideoData();
    EXPECT_TRUE(ads_.server().waitForRequests(1, 30));
    settle();
    unsetenv("VELNORIT_ADSERVER_ADPWD");
    // The server rejects the wrong password, so nothing is stored.
    EXPECT_EQ(ads_.rejectedCount(), 1u);
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults().objectForKey("adServerVideoConfig").is_null());
    for (const auto& line : log())
        EXPECT_EQ(line.find("999999"), std::string::npos);
    auto r = ads_.server().requests().at(0);
    EXPECT_EQ(r.header("adpwd"), "999999");
    EXPECT_EQ(r.header("aduser"), "adu");
}

TEST_F(NetOperationTest, MediationDrawTable) {
    registerMediation();
    struct Case {
        long random;
        json percentage;
        bool passes;
    } cases[] = {{0, 0, false},
                 {99, 109, true},
                 {0, 1, true},
                 {50, 56, true},
                 {50, 55, false},
                 {0, "200", true},
                 {0, -1, true},
                 {0, "x", false},
                 {0, 1e300, false},
                 {0, "1e300", false},
                 {0, json::array({56}), false}};
    for (const auto& c : cases) {
        // The draw is once per process: each case runs in a forked child.
        pid_t pid = fork();
        if (pid == 0) {
            nextRandom_ = c.random;
            core::UserDefaults::standardUserDefaults().setObject(
                "adServerNormalAdConfig",
                {{"ADswitch", true},
                 {"data", {{"percentage", c.percentage}, {"iPhone", "P"}, {"iPad", "D"}}}});
            NSNetOperation::dealNormalAdData();
            // The second call adds no calls, since the draw has already been taken in this
            // process.
            NSNetOperation::dealNormalAdData();
            std::vector<std::string> expected;
            if (c.passes)
                expected = {"setIPadMogoKey \"D\"", "setIPhoneMogoKey \"P\"", "setControl true", "reloadAll"};
            // The result travels back only through the exit status; _exit ends the child without
            // running exit handlers.
            _exit(mediation_.calls() == expected ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The case passes only if the child exited normally with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.random << " " << c.percentage;
    }
}

TEST_F(NetOperationTest, AbsentModulesAreSkipped) {
    core::UserDefaults::standardUserDefaults().setObject("adServerVideoConfig", videoConfig(100));
    core::UserDefaults::standardUserDefaults().setObject(
        "adServerNormalAdConfig", {{"ADswitch", true}, {"data", {{"percentage", 200}}}});
    NSNetOperation::dealVideoData();
    NSNetOperation::dealNormalAdData();
    settle();
    // With neither module registered, passing configurations cause no log line.
    EXPECT_TRUE(log().empty());
}

// The seed is the platform clock's whole seconds, so two runs from the same
// instant of a manual clock draw the same numbers.
TEST_F(NetOperationTest, TheSeedComesFromThePlatformClock) {
    // A null source restores the seeded generator, so the test sees the real draws.
    NSNetOperation::setRandomSourceForTesting(nullptr);
    ads_.replyJson(AdServerStandIn::kVideo, json::object());
    ads_.replyJson(AdServerStandIn::kNormal, json::object());
    const double start = 1900000123.75;
    srandom(1900000123);
    std::vector<long> expected = {random(), random(), random()};
    srandom(1); // nothing left over from the line above
    // The fixture's clock is a ManualClock, so the wall time can be fixed before systemOperation
    // seeds from it.
    static_cast<core::ManualClock&>(core::Clock::current()).setWallTime(start);
    NSNetOperation::systemOperation();
    std::vector<long> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.push_back(TolvekSDKRandom::next());
    EXPECT_EQ(drawn, expected);
    // Waits for both fetches so they finish before the test does.
    EXPECT_TRUE(ads_.server().waitForRequests(2, 30));
    settle();
}
