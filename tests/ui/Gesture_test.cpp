/*
 * Tests gesture recognizers attached to a button in a window. GestureTest logs the button's
 * touch-down, touch-up-inside and cancel events. It also logs each recognizer's state changes as
 * label, state name and clock time in whole milliseconds, such as "began@800". By comparing the
 * two logs, the tests show when long press, swipe, pan and tap recognizers begin and end. They
 * also show that a recognized gesture keeps touches from the button or cancels them.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

using namespace ui;

namespace {

// Maps each GestureState to the name used in the logs; "?" is only reached for a value outside the
// enum.
std::string stateName(GestureState s) {
    switch (s) {
    case GestureState::Possible:
        return "possible";
    case GestureState::Began:
        return "began";
    case GestureState::Changed:
        return "changed";
    case GestureState::Ended:
        return "ended";
    case GestureState::Cancelled:
        return "cancelled";
    case GestureState::Failed:
        return "failed";
    }
    return "?";
}

} // namespace

class GestureTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        button = Button::withType(ButtonType::Custom, {100, 200, 120, 120});
        window->addSubview(button);
        button->addTarget(
            {}, "down", [this] { buttonEvents.push_back("down"); }, ControlEvent::TouchDown);
        button->addTarget(
            {}, "up", [this] { buttonEvents.push_back("upInside"); }, ControlEvent::TouchUpInside);
        button->addTarget(
            {}, "cancel", [this] { buttonEvents.push_back("cancel"); }, ControlEvent::TouchCancel);
    }
    // The label is copied into the lambda so each recognizer's entries keep their own prefix.
    // now() * 1000 truncated to int turns 0.8 s into 800. The recognizer is returned so a caller
    // can set its fields after attaching it.
    template <class G> std::shared_ptr<G> attach(std::shared_ptr<G> g, std::string label = "") {
        g->addTarget([this, label](GestureRecognizer& r) {
            states.push_back(label + stateName(r.state()) + "@" +
                             std::to_string(static_cast<int>(now() * 1000)));
        });
        button->addGestureRecognizer(g);
        return g;
    }

    std::shared_ptr<Button> button;
    std::vector<std::string> states, buttonEvents;
};

TEST_F(GestureTest, LongPressWithZeroMinimumBeginsAtTouchDownAndEndsAtRelease) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->minimumPressDuration = 0;
    attach(press);

    driver.touchDown(button);
    // With a zero minimum, began fires at touch-down, at time 0.
    EXPECT_EQ(states, (std::vector<std::string>{"began@0"}));
    advance(3);
    driver.touchUp();
    EXPECT_EQ(states, (std::vector<std::string>{"began@0", "ended@3000"}));
    // The recognizer took the touches: the button never saw them.
    EXPECT_TRUE(buttonEvents.empty());
    EXPECT_EQ(press->state(), GestureState::Possible); // ready for the next press
}

TEST_F(GestureTest, LongPressBeginsOnlyAfterItsMinimumOnTheClock) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->minimumPressDuration = 0.5;
    attach(press);

    // A short press: the button gets its tap, the gesture never begins.
    driver.press(button, 0.3);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(buttonEvents, (std::vector<std::string>{"down", "upInside"}));

    buttonEvents.clear();
    driver.press(button, 1.0);
    // The second press starts at 0.3 s, after the first one. The gesture begins at 0.3 + 0.5 = 0.8
    // s and ends on release at 1.3 s, and the button's touch is cancelled.
    EXPECT_EQ(states, (std::vector<std::string>{"began@800", "ended@1300"}));
    EXPECT_EQ(buttonEvents, (std::vector<std::string>{"down", "cancel"}));
}

TEST_F(GestureTest, LongPressCancelledWithTheTouch) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->minimumPressDuration = 0;
    attach(press);
    driver.touchDown(button);
    driver.touchCancel();
    // A cancel at the same instant yields cancelled instead of ended, both stamped 0 ms.
    EXPECT_EQ(states, (std::vector<std::string>{"began@0", "cancelled@0"}));
}

TEST_F(GestureTest, SwipesAreRecognizedByDirection) {
    auto left = std::make_shared<SwipeGestureRecognizer>();
    left->direction = SwipeDirection::Left;
    auto right = std::make_shared<SwipeGestureRecognizer>();
    right->direction = SwipeDirection::Right;
    attach(left, "left:");
    attach(right, "right:");

    struct Case {
        Direction direction;
        double distance;
        std::string expected; // "" for no swipe
    } cases[] = {
        {Direction::Left, 100, "left:ended"},
        {Direction::Right, 100, "right:ended"},
        {Direction::Up, 100, ""},
        {Direction::Right, 10, ""}, // too short
    };
    for (auto& c : cases) {
        states.clear();
        buttonEvents.clear();
        driver.swipe(button, c.direction, c.distance);
        // Only the first entry's label and state before '@' are compared, so timing does not
        // affect the match.
        std::string got = states.empty() ? "" : states[0].substr(0, states[0].find('@'));
        EXPECT_EQ(got, c.expected) << static_cast<int>(c.direction) << " " << c.distance;
        // A recognized swipe logs a single ended entry with no began, and the other direction's
        // recognizer logs nothing.
        EXPECT_LE(states.size(), 1u);
        if (!c.expected.empty()) {
            // A recognized swipe cancels the button's touch.
            EXPECT_EQ(buttonEvents.back(), "cancel");
        }
    }
}

TEST_F(GestureTest, SlowStrokeIsNoSwipe) {
    auto left = attach(std::make_shared<SwipeGestureRecognizer>());
    left->direction = SwipeDirection::Left;
    Point c = TouchDriver::centerOf(button);
    // The same 100 points to the left as the recognized case, but spread over 2.0 s in 10 steps,
    // is too slow to count as a swipe.
    driver.drag(c, {c.x - 100, c.y}, 10, 2.0);
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, PanReportsTranslationAndStates) {
    auto pan = attach(std::make_shared<PanGestureRecognizer>());
    std::vector<Point> translations;
    // A second target on the same recognizer runs on each state change and samples the
    // translation.
    pan->addTarget([&](GestureRecognizer&) { translations.push_back(pan->translationInView(button)); });
    Point c = TouchDriver::centerOf(button);
    driver.drag(c, {c.x + 40, c.y - 20}, 4, 0.4);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front().substr(0, 5), "began");
    EXPECT_EQ(states.back().substr(0, 5), "ended");
    EXPECT_EQ(translations.back(), (Point{40, -20}));
    // 40 points of x travel over 0.4 s gives 40 / 0.4 = 100 points per second.
    EXPECT_NEAR(pan->velocityInView(button).x, 100, 1e-6); // 10 points per 0.1 s
}

TEST_F(GestureTest, TapOnParentRecognizerAndTargetIdempotence) {
    auto tap = std::make_shared<TapGestureRecognizer>();
    int fired = 0;
    auto owner = std::make_shared<int>(0);
    tap->addTarget(owner, "tapped:", [&](GestureRecognizer&) { ++fired; });
    // The same owner and action added twice form one target, so fired rises by one per tap.
    tap->addTarget(owner, "tapped:", [&](GestureRecognizer&) { ++fired; });
    auto parent = View::make(Rect(0, 0, 320, 150));
    auto child = View::make(Rect(10, 10, 50, 50));
    parent->addSubview(child);
    window->addSubview(parent);
    parent->addGestureRecognizer(tap);
    driver.tap(child); // the recognizer of an ancestor sees the touch
    EXPECT_EQ(fired, 1);
    owner.reset();
    driver.tap(child); // the target is gone
    EXPECT_EQ(fired, 1);
}
