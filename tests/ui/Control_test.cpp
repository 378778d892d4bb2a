/*
 * Exercises the target-action registrations of controls. It covers how Button merges repeated
 * (target, action, events) entries and which touch sequences from the test driver produce which
 * control events. It also checks how a button's title falls back between states, and how a
 * slider's value follows a drag and stays inside its range. Once a target's last owner is reset,
 * that target's actions are skipped. Entries registered with an empty target fire on every
 * matching event.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

using namespace ui;

using ControlTest = testsupport::UiTest;

TEST_F(ControlTest, TargetActionIsIdempotentPerTargetActionAndEvent) {
    auto button = Button::withType(ButtonType::Custom, {0, 0, 100, 44});
    auto owner = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    int save = 0, share = 0, otherSave = 0;
    button->addTarget(
        owner, "saveAction:", [&] { ++save; }, ControlEvent::TouchUpInside);
    // A repeated add of the same target, action and event adds no second call.
    button->addTarget(
        owner, "saveAction:", [&] { ++save; }, ControlEvent::TouchUpInside); // again
    button->addTarget(
        owner, "shareAction:", [&] { ++share; }, ControlEvent::TouchUpInside);
    button->addTarget(
        other, "saveAction:", [&] { ++otherSave; }, ControlEvent::TouchUpInside);
    // A new event for an existing pair is added.
    button->addTarget(
        owner, "saveAction:", [&] { ++save; }, ControlEvent::TouchUpInside | ControlEvent::TouchDown);

    // Each entry fires once: the duplicate add and the widened add did not create extra calls.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(save, 1);
    EXPECT_EQ(share, 1);
    EXPECT_EQ(otherSave, 1);
    // TouchDown reaches saveAction only through the mask added for the existing pair.
    button->sendActionsForControlEvents(ControlEvent::TouchDown);
    EXPECT_EQ(save, 2);

    // AllEvents drops saveAction for owner under both events; shareAction is untouched.
    button->removeTarget(owner, "saveAction:", ControlEvent::AllEvents);
    other.reset(); // a dead target's actions are skipped
    // share, registered only for TouchUpInside, goes from 1 to 2; saveAction is gone and other's
    // target is dead.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside | ControlEvent::TouchDown);
    EXPECT_EQ(save, 2);
    EXPECT_EQ(share, 2);
    EXPECT_EQ(otherSave, 1);
}

TEST_F(ControlTest, TouchSequencesProduceTheirEvents) {
    auto button = Button::withType(ButtonType::Custom, {100, 100, 100, 50});
    window->addSubview(button);
    std::vector<std::string> events;
    auto record = [&](uint32_t e, const char* name) {
        // The lambda copies the name pointer, so each entry logs its own label.
        button->addTarget(
            {}, name, [&events, name] { events.push_back(name); }, e);
    };
    record(ControlEvent::TouchDown, "down");
    record(ControlEvent::TouchUpInside, "upInside");
    record(ControlEvent::TouchUpOutside, "upOutside");
    record(ControlEvent::TouchDragExit, "exit");

    driver.tap(button);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));

    events.clear();
    driver.touchDown(button);
    EXPECT_TRUE(button->isHighlighted());
    driver.touchMove({150, 400}); // far outside (beyond the 70-point margin)
    EXPECT_FALSE(button->isHighlighted());
    driver.touchUp({150, 400});
    // Leaving the margin while down sends TouchDragExit and clears the highlight. The release
    // outside then sends TouchUpOutside instead of TouchUpInside.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "upOutside"}));

    events.clear();
    button->setEnabled(false);
    // A disabled button sends no events at all for a full tap.
    driver.tap(button);
    EXPECT_TRUE(events.empty());
}

TEST_F(ControlTest, ButtonStatesFallBackToNormal) {
    auto button = Button::withType(ButtonType::Custom, {0, 0, 100, 44});
    window->addSubview(button);
    button->setTitle("Play");
    button->setTitle("Playing", ControlState::Selected);
    EXPECT_EQ(button->currentTitle(), "Play");
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Play"); // no highlighted title: the normal one
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Playing"); // highlighted + selected falls back to selected
    EXPECT_EQ(button->titleLabel()->text(), "Playing");
    // Clearing the selected title with nullopt falls back to the normal one, though the button is
    // still selected and highlighted.
    button->setTitle(std::nullopt, ControlState::Selected);
    EXPECT_EQ(button->currentTitle(), "Play");
}

TEST_F(ControlTest, SliderDragChangesValueWithinRange) {
    auto slider = std::make_shared<Slider>();
    slider->setFrame({0, 100, 200, 30});
    slider->setMinimumValue(0.5);
    slider->setMaximumValue(2.0);
    window->addSubview(slider);
    std::vector<double> values;
    slider->addTarget(
        {}, "chageNum:", [&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); },
        ControlEvent::ValueChanged);
    // The drag ends at x 300, 100 points past the slider's right edge at 200, so the value clamps
    // at the 2.0 maximum.
    driver.drag({100, 115}, {300, 115}, 4, 0.2); // past the right end
    ASSERT_FALSE(values.empty());
    EXPECT_DOUBLE_EQ(values.back(), 2.0);
    EXPECT_DOUBLE_EQ(slider->value(), 2.0);
    // setValue clamps as well: -3 is below the 0.5 minimum.
    slider->setValue(-3);
    EXPECT_DOUBLE_EQ(slider->value(), 0.5);
}
