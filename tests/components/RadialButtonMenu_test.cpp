/*
 * Checks the radial menu opened from a button. A delegate supplies the count, arc, radius and
 * images, and the items rest on an arc around the button, on its wider side, once
 * kAnimationSeconds pass. Tapping an item reports its 1-based index and closes the menu, while
 * tapping elsewhere closes it with no choice. After the closing animation the menu detaches and
 * can be opened again.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/RadialButtonMenu.h"
#include "tests/support/UiTest.h"

#include <cmath>
#include <numbers>

using ui::RadialButtonMenu;

namespace {

// Delegate with three items on a 120-degree arc of radius 40. Each image is named after its index
// so tests can see which button got which image, and each selection is recorded along with the
// menu's tag.
struct Chooser : ui::RadialButtonMenuDelegate {
    std::vector<int> chosen;
    int radialItemCount(RadialButtonMenu&) override { return 3; }
    double radialArcSize(RadialButtonMenu&) override { return 120; }
    double radialArcRadius(RadialButtonMenu&) override { return 40; }
    std::shared_ptr<ui::Image> radialImageForIndex(RadialButtonMenu&, int index) override {
        auto image = ui::Image::filled({30, 30}, ui::Color::blue());
        image->setName("item" + std::to_string(index));
        return image;
    }
    void radialDidSelectIndex(RadialButtonMenu& menu, int index) override {
        chosen.push_back(index);
        tag = menu.tag();
    }
    int tag = -1;
};

class RadialButtonMenuTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        content = ui::View::make({0, 100, 320, 80});
        // The button's centre is (280, 40) in content, near the right edge of the 320-wide view,
        // so the left side is the wider one.
        share = ui::Button::withType(ui::ButtonType::Custom, {260, 20, 40, 40});
        content->addSubview(share);
        window->addSubview(content);
        delegate = std::make_shared<Chooser>();
        menu = std::make_shared<RadialButtonMenu>(delegate);
        menu->setTag(5);
    }
    void open() {
        menu->showRadialMenu(share, share->frame(), content);
        core::RunLoop::main().advance(RadialButtonMenu::kAnimationSeconds);
    }
    // itemCenter is in content coordinates, the same space as share's frame, while the driver taps
    // in window coordinates.
    ui::Point inWindow(ui::Point contentPoint) { return content->convertPointTo(contentPoint, nullptr); }

    std::shared_ptr<ui::View> content;
    std::shared_ptr<ui::Button> share;
    std::shared_ptr<Chooser> delegate;
    std::shared_ptr<RadialButtonMenu> menu;
};

TEST_F(RadialButtonMenuTest, ItemsRestOnTheArcAroundTheOpeningPoint) {
    open();
    ASSERT_TRUE(menu->isOpen());
    ASSERT_EQ(menu->itemButtons().size(), 3u);
    ui::Point c = share->frame().center();
    std::vector<double> angles;
    for (int i = 1; i <= 3; ++i) {
        ui::Point p = menu->itemCenter(i);
        EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), 40, 1e-6);
        EXPECT_LT(p.x, c.x); // opens towards the wider, left side
        angles.push_back(std::atan2(p.y - c.y, p.x - c.x));
        // Item indexes start at 1 while itemButtons is zero-based, hence i - 1.
        EXPECT_EQ(menu->itemButtons()[size_t(i) - 1]->currentImage()->name(), "item" + std::to_string(i));
    }
    EXPECT_LT(menu->itemCenter(1).y, menu->itemCenter(3).y); // item 1 at the upper end
    // atan2 returns angles in (-pi, pi], and on the left side the arc straddles pi, so negative
    // angles are raised by 2 pi. For example, an upper end at -120 degrees becomes 240, and with
    // the lower end at 120 the span is 120 degrees.
    auto unwrap = [](double a) { return a < 0 ? a + 2 * std::numbers::pi : a; };
    EXPECT_NEAR(std::abs(unwrap(angles[0]) - unwrap(angles[2])) * 180 / std::numbers::pi, 120, 1e-6);
    EXPECT_EQ(menu->itemButtons()[1]->center(), menu->itemCenter(2)); // animation has ended there
}

TEST_F(RadialButtonMenuTest, TappingAnItemReportsItsIndexAndCloses) {
    open();
    driver.tap(inWindow(menu->itemCenter(2)));
    EXPECT_EQ(delegate->chosen, std::vector<int>{2});
    EXPECT_EQ(delegate->tag, 5);
    EXPECT_FALSE(menu->isOpen());
    core::RunLoop::main().advance(RadialButtonMenu::kAnimationSeconds + 0.01);
    EXPECT_FALSE(menu->superview());
}

TEST_F(RadialButtonMenuTest, TappingElsewhereClosesWithoutAChoiceAndItReopens) {
    open();
    // (20, 40) is 260 points left of the button's centre, far beyond the 40-point radius, so it
    // hits no item.
    driver.tap(inWindow({20, 40}));
    EXPECT_TRUE(delegate->chosen.empty());
    EXPECT_FALSE(menu->isOpen());
    core::RunLoop::main().advance(1);
    EXPECT_FALSE(menu->superview());

    open();
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->itemButtons().size(), 3u);
    driver.tap(inWindow(menu->itemCenter(3)));
    EXPECT_EQ(delegate->chosen, std::vector<int>{3});
}

TEST_F(RadialButtonMenuTest, OpensRightwardsFromTheLeftSide) {
    share->setFrame({10, 20, 40, 40});
    open();
    for (int i = 1; i <= 3; ++i)
        EXPECT_GT(menu->itemCenter(i).x, share->frame().center().x - 1e-9);
}

} // namespace
