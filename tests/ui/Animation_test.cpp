/*
 * Drives the view animation API against the test clock. Each test starts animations through View's
 * begin and commit calls, animateWithDuration, a layer transition or an ImageView frame sequence.
 * It then steps time with advance and compares model values, on-screen presentation values and the
 * moment did-stop callbacks run. StopLog records every did-stop call together with the clock time
 * at which it arrived. Timing checks straddle each deadline, a little before and a little after,
 * to show that a callback fires at the end and not earlier.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

using namespace ui;

namespace {

class StopLog : public AnimationDelegate {
  public:
    struct Stop {
        std::string name;
        bool finished;
        void* context;
        // Read from core::Clock::current() when the callback runs, so under the test clock it
        // holds the elapsed simulated time at the stop.
        double at;
    };
    std::vector<Stop> stops;
    void animationDidStop(const std::string& name, bool finished, void* context) override {
        stops.push_back({name, finished, context, core::Clock::current().now()});
    }
};

} // namespace

using AnimationTest = testsupport::UiTest;

TEST_F(AnimationTest, NamedAnimationStopsAfterItsDurationWithModelAndScreenValues) {
    auto v = View::make(Rect(0, 0, 100, 100));
    window->addSubview(v);
    auto log = std::make_shared<StopLog>();
    int context = 0;
    std::vector<std::string> selectorCalls;

    View::beginAnimations("start", &context);
    View::setAnimationDuration(1.0);
    View::setAnimationCurve(AnimationCurve::Linear);
    View::setAnimationDelegate(log);
    // This lambda forwards to the log itself, so stops[0] below carries the stop time and the
    // context pointer passed to beginAnimations.
    View::setAnimationDidStopSelector([&](const std::string& name, bool finished, void*) {
        selectorCalls.push_back(name + (finished ? ":yes" : ":no"));
        log->animationDidStop(name, finished, &context);
    });
    v->setFrame({38, 51, 245, 195});
    v->setAlpha(0);
    View::commitAnimations();

    // The model changes at once; the screen starts where it was.
    EXPECT_EQ(v->frame(), Rect(38, 51, 245, 195));
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->presentationFrame(), Rect(0, 0, 100, 100));

    advance(0.5);
    Rect mid = v->presentationFrame();
    // Linear curve at half the duration: x goes from 0 to 38, so half is 19. Width goes from 100
    // to 245, giving 172.5, and alpha goes from 1 to 0, giving 0.5.
    EXPECT_NEAR(mid.x(), 19, 1e-6);
    EXPECT_NEAR(mid.width(), 172.5, 1e-6);
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-6);
    EXPECT_TRUE(v->hasRunningAnimations());

    // 0.5 + 0.49 = 0.99 s is just short of the 1.0 s duration; the next 0.02 s crosses it.
    advance(0.49);
    EXPECT_TRUE(selectorCalls.empty()) << "did-stop ran before the duration";
    advance(0.02);
    ASSERT_EQ(selectorCalls, (std::vector<std::string>{"start:yes"}));
    // The clock was advanced to 1.01 but the stop is stamped 1.0, so the callback runs at the
    // deadline itself, not at the end of the step.
    EXPECT_NEAR(log->stops[0].at, 1.0, 1e-9);
    EXPECT_EQ(log->stops[0].context, &context);
    EXPECT_EQ(v->presentationFrame(), v->frame());
    EXPECT_FALSE(v->hasRunningAnimations());
}

TEST_F(AnimationTest, DidStopNeedsALiveDelegate) {
    auto v = View::make(Rect(0, 0, 10, 10));
    auto log = std::make_shared<StopLog>();
    View::beginAnimations("gone");
    View::setAnimationDelegate(log);
    v->setCenter({50, 50});
    View::commitAnimations();
    std::weak_ptr<StopLog> weak = log;
    log.reset(); // the screen went away before the animation ended
    advance(1);
    // The animation does not keep its delegate alive: once the only strong reference is dropped,
    // the weak pointer expires even though the animation is still pending.
    EXPECT_TRUE(weak.expired());

    // Without a selector the delegate's animationDidStop is called, with the default 0.2 s.
    auto kept = std::make_shared<StopLog>();
    View::beginAnimations("plain");
    View::setAnimationDelegate(kept);
    v->setCenter({0, 0});
    View::commitAnimations();
    // 0.19 s and then 0.21 s in total bracket the default 0.2 s duration used when none is set.
    advance(0.19);
    EXPECT_TRUE(kept->stops.empty());
    advance(0.02);
    ASSERT_EQ(kept->stops.size(), 1u);
    EXPECT_EQ(kept->stops[0].name, "plain");
}

TEST_F(AnimationTest, BlockAnimationHonoursDelayCurveAndCompletion) {
    auto v = View::make(Rect(0, 0, 100, 100));
    std::vector<std::pair<double, bool>> done;
    // A 0.3 s move after a 0.2 s delay runs from 0.2 to 0.5 s. The completion logs the clock time
    // and whether the move ran to its end.
    View::animateWithDuration(
        0.3, 0.2, AnimationOption::CurveEaseIn,
        [&] {
            v->setFrame({0, 300, 100, 100});
        },
        [&](bool finished) {
            done.push_back({now(), finished});
        });

    advance(0.1);
    EXPECT_EQ(v->presentationCenter().y, 50); // still in its delay
    advance(0.25);                            // 0.15 s into the move
    // The target center y is 350 (frame y 300 plus half of 100), so the halfway value is 200;
    // ease-in must stay below it.
    double y = v->presentationCenter().y;
    EXPECT_GT(y, 50);
    EXPECT_LT(y, 50 + 150); // ease-in: less than half the way at half the time
    EXPECT_TRUE(done.empty());
    advance(0.2);
    ASSERT_EQ(done.size(), 1u);
    // 0.1 + 0.25 + 0.2 = 0.55 s have passed, but the completion is logged at 0.5, the end of the
    // delay plus the duration.
    EXPECT_NEAR(done[0].first, 0.5, 1e-9);
    EXPECT_TRUE(done[0].second);
}

TEST_F(AnimationTest, RemovingAnimationsStopsThemUnfinished) {
    auto v = View::make(Rect(0, 0, 100, 100));
    std::vector<bool> done;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0.2); }, [&](bool f) { done.push_back(f); });
    advance(0.3);
    // Removing the animation mid-flight calls the completion at once with false. The screen value
    // snaps to the model value 0.2.
    v->removeAllAnimations();
    EXPECT_EQ(done, (std::vector<bool>{false}));
    EXPECT_EQ(v->presentationAlpha(), 0.2);
    advance(1);
    EXPECT_EQ(done.size(), 1u); // never twice
}

TEST_F(AnimationTest, TransitionIsRecordedUnderItsKeyUntilItsDuration) {
    auto bg = std::make_shared<ImageView>();
    window->addSubview(bg);
    std::vector<bool> stops;
    Transition t;
    t.type = "fade";
    t.subtype = "fromTop";
    t.duration = 0.8;
    t.timingFunction = "easeOut";
    t.didStop = [&](bool finished) { stops.push_back(finished); };
    // The key is an opaque string; animationForKey returns the transition under it until its 0.8 s
    // have elapsed.
    bg->layer().addAnimation(t, "阿萨德");

    auto running = bg->layer().animationForKey("阿萨德");
    ASSERT_TRUE(running);
    EXPECT_EQ(running->type, "fade");
    EXPECT_EQ(running->subtype, "fromTop");
    EXPECT_EQ(running->timingFunction, "easeOut");
    EXPECT_EQ(running->duration, 0.8);

    advance(0.79);
    EXPECT_TRUE(bg->layer().animationForKey("阿萨德"));
    advance(0.02);
    EXPECT_FALSE(bg->layer().animationForKey("阿萨德"));
    EXPECT_EQ(stops, (std::vector<bool>{true}));
    // After leaving the running set, a finished transition stays in transitionHistory under its
    // key.
    ASSERT_EQ(bg->layer().transitionHistory().size(), 1u);
    EXPECT_EQ(bg->layer().transitionHistory()[0].first, "阿萨德");

    // Adding under the same key replaces the running one, which stops unfinished.
    bg->layer().addAnimation(t, "k");
    // The second add under "k" stops the first with false, and animationKeys then lists "k" only
    // once.
    bg->layer().addAnimation(t, "k");
    EXPECT_EQ(stops, (std::vector<bool>{true, false}));
    EXPECT_EQ(bg->layer().animationKeys(), (std::vector<std::string>{"k"}));
}

TEST_F(AnimationTest, ImageViewFramesFollowTheClock) {
    auto iv = std::make_shared<ImageView>();
    // Five null image pointers: only their count matters, giving 3.0 / 5 = 0.6 s per frame.
    std::vector<std::shared_ptr<Image>> frames(5); // identities are enough here
    iv->setAnimationImages(frames);
    iv->setAnimationDuration(3.0);
    iv->setAnimationRepeatCount(2);
    iv->startAnimating();
    EXPECT_EQ(iv->currentFrameIndex(), 0);
    advance(0.61);
    // 0.61 s is past the first 0.6 s frame, so the index is 1.
    EXPECT_EQ(iv->currentFrameIndex(), 1);
    advance(3.0);
    // At 3.61 s the second 3.0 s cycle is 0.61 s in, again frame 1.
    EXPECT_EQ(iv->currentFrameIndex(), 1); // second cycle
    advance(2.5);
    // At 6.11 s both cycles (6.0 s) are over; the sequence stops and reports index -1.
    EXPECT_FALSE(iv->isAnimating()); // two cycles done
    EXPECT_EQ(iv->currentFrameIndex(), -1);
}
