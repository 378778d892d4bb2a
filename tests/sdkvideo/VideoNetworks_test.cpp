#include "platform/services/StandInVideoView.h"
#include "platform/services/VideoAdStandIn.h"
#include "tests/sdkvideo/VideoFixture.h"
#include <cstdlib>

using nlohmann::json;

// Records what the two networks tell, as "call arg".
class NetworkListener : public services::VideoAdNetworkADelegate,
                        public services::VideoAdNetworkALogger,
                        public services::VideoAdNetworkBDelegate {
  public:
    void networkLog(const std::string& message) override { calls.push_back("log " + message); }
    void networkAdPlayableChanged(bool playable) override {
        calls.push_back(std::string("playable ") + (playable ? "YES" : "NO"));
    }
    void networkAdWillShow() override { calls.push_back("A willShow"); }
    void networkAdWillClose(const json& info, bool) override {
        calls.push_back("A willClose " + info.dump());
    }
    void networkAdsFetchCompleted() override { calls.push_back("B fetched"); }
    void networkAdsFetchFailed() override { calls.push_back("B failed"); }
    void networkAdsWillShow() override { calls.push_back("B willShow"); }
    void networkAdDidShow() override { calls.push_back("B didShow"); }
    void networkAdsVideoStarted() override { calls.push_back("B started"); }
    void networkVideoCompleted(const std::string& key, bool skipped) override {
        calls.push_back("B completed " + key + (skipped ? " skipped" : ""));
    }
    void networkAdsDidHide() override { calls.push_back("B didHide"); }
    // Returns the calls so far and leaves the record empty, so each later EXPECT_EQ sees only the
    // calls made since the previous take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

class VideoNetworksTest : public VideoFixture {
  protected:
    void SetUp() override {
        VideoFixture::SetUp();
        networkA()->setDelegate(listener);
        networkA()->setLogger(listener);
        // The tests expect "log ..." entries from network A, so its logging is switched on here.
        networkA()->setLoggingEnabled(true);
        networkB()->setDelegate(listener);
    }
    // One listener for both networks, so calls from A and B land in the same ordered record.
    std::shared_ptr<NetworkListener> listener = std::make_shared<NetworkListener>();
};

TEST_F(VideoNetworksTest, NetworkALoadsWithAnIdPlaysOverTheWindowAndLoadsTheNext) {
    auto a = networkA();
    // An empty id starts nothing: after two seconds only the log line has arrived, no playable
    // change, so the play attempt fails with the error text.
    a->startVideoNetwork("");
    advance(2.0);
    EXPECT_EQ(listener->take(), std::vector<std::string>{"log no application id: no ads"});
    std::string error;
    EXPECT_FALSE(a->playNetworkAd(root, &error));
    EXPECT_EQ(error, "No ad is ready to play.");

    a->startVideoNetwork("A1");
    // The repeated start with the same id is only logged as already started; a second later
    // exactly one ad is cached, seen as one "log ad cached" and one "playable YES".
    a->startVideoNetwork("A1");
    advance(1.0);
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"log ad cached", "playable YES"}));
    ASSERT_TRUE(a->playNetworkAd(root, &error));
    auto video = a->shownVideo();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->superview(), window);
    EXPECT_EQ(video->frame(), window->bounds());
    EXPECT_TRUE(driver.viewWithText("视频广告 · VIDEO AD"));
    EXPECT_FALSE(a->playNetworkAd(root, &error)); // one at a time
    settle();
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"playable NO", "A willShow"}));
    // The video lasts five seconds: at 4.9 s it is still shown, and the extra 0.1 s takes it off
    // the window.
    advance(4.9);
    EXPECT_TRUE(a->shownVideo());
    advance(0.1);
    EXPECT_FALSE(video->superview());
    // Within the next second the close reports a completed view with playTime 5.0, and network A
    // loads the next ad by itself, making it playable again.
    advance(1.0);
    EXPECT_EQ(
        listener->take(),
        (std::vector<std::string>{R"(A willClose {"completedView":true,"didDownload":false,"playTime":5.0})",
                                  "log ad cached", "playable YES"}));
    // a->log() is network A's own history of calls, separate from the listener record that take()
    // empties; a refused play appears as "playAd" followed by "playAd refused".
    EXPECT_EQ(a->log(),
              (std::vector<std::string>{"start without an id", "playAd", "playAd refused", "start A1",
                                        "start: already started", "ad loaded", "playAd", "playAd",
                                        "playAd refused", "video completed", "ad loaded"}));

    // The user's skip ends the video early, not completed.
    ASSERT_TRUE(a->playNetworkAd(root, &error));
    settle();
    listener->take();
    // Tapping the skip text closes the ad at once: completedView false and playTime 0.0, with the
    // clock not advanced since the show.
    ASSERT_TRUE(driver.tapText("跳过"));
    EXPECT_EQ(listener->take(),
              (std::vector<std::string>{
                  R"(A willClose {"completedView":false,"didDownload":false,"playTime":0.0})"}));
}

TEST_F(VideoNetworksTest, NetworkBFetchesByTheFillRateAndReportsHowTheVideoEnded) {
    auto b = networkB();
    // With an empty id network B fails the fetch straight away, seen after settle without
    // advancing the clock.
    b->startVideoNetwork("", root);
    settle();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"B failed"});

    // With fill rate 0 the fetch for B1 fails within one second and nothing can show.
    b->setFillRate(0);
    b->startVideoNetwork("B1", root);
    advance(1.0);
    EXPECT_EQ(listener->take(), std::vector<std::string>{"B failed"});
    EXPECT_FALSE(b->showNetworkAd());
    // B retries 30 s after the failure, so raising the fill rate now lets that retry and its load
    // succeed within the 31 s advanced.
    b->setFillRate(1);
    advance(31.0); // the next try, 30 s later, and its load
    EXPECT_EQ(listener->take(), std::vector<std::string>{"B fetched"});

    // With skipping on, a shown video ends within one second as skipped, and canShow turns false
    // as soon as the show starts.
    b->setSkips(true);
    ASSERT_TRUE(b->showNetworkAd());
    EXPECT_FALSE(b->canShow());
    settle();
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"B willShow", "B didShow", "B started"}));
    advance(1.0);
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"B completed rewardedVideo skipped", "B didHide"}));
    b->setSkips(false);
    // After the skipped video B fetches again, which is why "B fetched" leads the next batch; the
    // unskipped video then runs to its end within the five seconds advanced.
    advance(1.0);
    ASSERT_TRUE(b->showNetworkAd());
    settle();
    advance(5.0);
    EXPECT_EQ(listener->take(), (std::vector<std::string>{"B fetched", "B willShow", "B didShow", "B started",
                                                          "B completed rewardedVideo", "B didHide"}));
}

TEST_F(VideoNetworksTest, SettingsGiveFillSkipAndLengthUnlessATestSetsThem) {
    // The variables are set after SetUp yet still change what the getters return; each network
    // reads only its own variables, so A keeps its default skip and five-second length and B its
    // fill of 1.
    setenv("VELNORIT_VIDEONETWORKA_FILL", "0.25", 1);
    setenv("VELNORIT_VIDEONETWORKB_SKIP", "true", 1);
    setenv("VELNORIT_VIDEONETWORKB_SECONDS", "3", 1);
    EXPECT_EQ(networkA()->fillRate(), 0.25);
    EXPECT_FALSE(networkA()->skips());
    EXPECT_EQ(networkA()->videoSeconds(), 5);
    EXPECT_EQ(networkB()->fillRate(), 1);
    EXPECT_TRUE(networkB()->skips());
    EXPECT_EQ(networkB()->videoSeconds(), 3);
    // A value set by the test overrides the environment's 0.25.
    networkA()->setFillRate(0.5);
    EXPECT_EQ(networkA()->fillRate(), 0.5);
    // Unset so later tests see the defaults again.
    unsetenv("VELNORIT_VIDEONETWORKA_FILL");
    unsetenv("VELNORIT_VIDEONETWORKB_SKIP");
    unsetenv("VELNORIT_VIDEONETWORKB_SECONDS");
}

namespace {

// A network stand-in whose ad requests a test makes one by one.
class DrawingNetwork : public services::VideoAdStandIn {
  public:
    // Makes requestAd callable from the test, so requests are issued directly without a network's
    // start and retry cycle.
    DrawingNetwork() : VideoAdStandIn("drawingNetwork", "Drawing") {}
    using VideoAdStandIn::requestAd;
};

} // namespace

// A fill rate between 0 and 1 fills about that share of the requests. The
// draws are seeded, so the counts are the same on every run; the band is
// wide enough for any seed.
TEST_F(VideoNetworksTest, AFillRateFillsAboutThatShareOfRequests) {
    const int requests = 1000;
    for (double rate : {0.25, 0.75}) {
        SCOPED_TRACE(rate);
        DrawingNetwork network;
        network.setFillRate(rate);
        // No load delay, so all 1000 answers arrive within the 0.1 s advanced.
        network.setLoadDelay(0);
        int filled = 0;
        for (int i = 0; i < requests; ++i)
            network.requestAd([&](bool f) { filled += f; }, false);
        advance(0.1);
        // The band is 7 percentage points either way: for 0.25 it is 180 to 320 of 1000 requests,
        // for 0.75 it is 680 to 820.
        EXPECT_GT(filled, requests * (rate - 0.07));
        EXPECT_LT(filled, requests * (rate + 0.07));
    }
}
