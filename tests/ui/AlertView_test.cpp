/*
 * Tests the alert view through the touch driver. AlertLog records each delegate call as a string,
 * so one vector comparison checks both which calls happen and their order. The helpers find
 * buttons by their tag, which equals their button index, and labels and scroll views among the
 * box's direct subviews. This lets the tests check placement in window coordinates on 568- and
 * 480-point screens. Alerts are made with AlertView::make, shown, then closed by a press or by
 * dismissWithClickedButtonIndex.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMeasurer.h"

using namespace ui;

namespace {

// Keeps calls in arrival order; the click line also records the alert's tag to show the delegate
// gets the alert itself.
class AlertLog : public AlertViewDelegate {
  public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView& a, int i) override {
        calls.push_back("clicked " + std::to_string(i) + " tag " + std::to_string(a.tag()));
    }
    void alertViewWillDismissWithButtonIndex(AlertView&, int i) override {
        calls.push_back("willDismiss " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, int i) override {
        calls.push_back("didDismiss " + std::to_string(i));
    }
};

} // namespace

using AlertViewTest = testsupport::UiTest;

TEST_F(AlertViewTest, PressedButtonReachesTheDelegateWithItsIndex) {
    auto log = std::make_shared<AlertLog>();
    auto alert = AlertView::make("温馨提示", "是否要删除！", log, "确定", {"取消"});
    alert->setTag(7);
    // With a cancel title, cancel takes index 0 and the other buttons number from 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);

    auto cover = View::make(Rect(0, 0, 320, 568)); // something already on screen
    window->addSubview(cover);
    alert->show();
    EXPECT_EQ(window->subviews().back(), alert); // above everything
    EXPECT_EQ(driver.topAlert(), alert);

    EXPECT_TRUE(driver.pressAlertButton("取消"));
    // The pressed title is the first other button, so it arrives as index 1, followed by the will-
    // and did-dismiss calls.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 1 tag 7", "willDismiss 1", "didDismiss 1"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(driver.topAlert(), nullptr);
    // Once dismissed, no alert is on top, so pressing any index reports failure.
    EXPECT_FALSE(driver.pressAlertButton(0));
}

TEST_F(AlertViewTest, ButtonsWithoutCancelAndProgrammaticDismiss) {
    auto log = std::make_shared<AlertLog>();
    auto alert = AlertView::make("提示", "m", log, std::nullopt, {"确定"});
    // Without a cancel title, the index is -1 and the other buttons start at 0.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    // Dismissing from code sends no click, only the two dismiss calls.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"})); // no click

    // An alert with no delegate still goes away when pressed.
    auto plain = AlertView::make("t", "m", {}, "OK");
    plain->show();
    EXPECT_TRUE(driver.pressAlertButton(0));
    EXPECT_FALSE(plain->isVisible());
}

namespace {

// A text of `n` characters, as long update logs are.
std::string chineseText(size_t n) {
    const std::string phrase = "修复了若干问题并改进了声音效果，提升稳定性。";
    std::string out;
    for (size_t chars = 0; chars < n; chars += 1)
        out += phrase.substr((chars % 22) * 3, 3);
    return out;
}

// The new-replies message as the app builds it, `n` replies.
std::string replies(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += std::to_string(i) + " .......2027-01-" + std::to_string(i % 28 + 1) +
               " 10:00.......\r\n感谢您的反馈，这个问题已在新版本中修复，请更新后再试。\r\n\r\n";
    return out;
}

ui::Rect onWindow(const std::shared_ptr<View>& v) {
    return v->convertRectTo(v->bounds(), nullptr);
}

// Inclusive on every edge, so a box that exactly touches the allowed area still passes.
bool within(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

// Looks only at the box's direct subviews, so a label held inside a scroll view is not returned.
template <class T> std::vector<std::shared_ptr<T>> boxed(const AlertView& alert) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : alert.box()->subviews())
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    return out;
}

// Gives null when no button carries that index as its tag.
std::shared_ptr<Button> buttonAt(const AlertView& alert, int index) {
    for (const auto& b : boxed<Button>(alert))
        if (b->tag() == index) return b;
    return nullptr;
}

} // namespace

// However long its title and message, an alert keeps its box between the
// status bar and the screen's bottom, on both screen heights: its buttons
// take touches, the message scrolls to its last line and a title of more
// than three lines is cut.
TEST_F(AlertViewTest, LongTextsKeepTheBoxAndButtonsOnTheScreen) {
    struct Case {
        const char* name;
        double height;
        std::string title, message;
        const char* cancel;
        const char* other;
    };
    const Case cases[] = {
        {"update log 568", 568, "发现新版本", chineseText(720), "以后再说", "立即更新"},
        {"update log 480", 480, "发现新版本", chineseText(720), "以后再说", "立即更新"},
        {"12 replies 568", 568, "有12条新回复", replies(12), "取消", "查看"},
        {"12 replies 480", 480, "有12条新回复", replies(12), "取消", "查看"},
        {"40 replies 480", 480, "有40条新回复", replies(40), "取消", "查看"},
        {"long title 480", 480, chineseText(300), "m", "取消", "确定"},
        {"short 480", 480, "温馨提示", "是否要删除！", "确定", "取消"},
    };
    const double statusBar = 20;
    TextStyle titleStyle;
    titleStyle.font = Font::boldSystem(17);
    // The title label may be no taller than three one-character lines in the title font at a
    // 238-point width.
    const double threeLines = measureText("一\n二\n三", titleStyle, 238).height;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own key window at its screen height, so the alert appears on that
        // one.
        auto screen = Window::make({0, 0, 320, c.height});
        screen->makeKeyAndVisible();
        auto log = std::make_shared<AlertLog>();
        auto alert = AlertView::make(c.title, c.message, log, c.cancel, {c.other});
        alert->show();
        const ui::Rect box = onWindow(alert->box());
        // The allowed area runs from y = 20 to the screen's bottom; for 480 that is 20 to 480.
        EXPECT_TRUE(within(box, {0, statusBar, 320, c.height - statusBar})) << box.y() << " " << box.maxY();

        for (int i = 0; i < 2; ++i) {
            auto button = buttonAt(*alert, i);
            ASSERT_TRUE(button);
            EXPECT_TRUE(within(onWindow(button), box));
            // The hit test at the centre must find the button itself, so nothing covers it.
            EXPECT_EQ(driver.viewAt(TouchDriver::centerOf(button)), button);
        }
        auto labels = boxed<Label>(*alert);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels[0]->text(), c.title);
        EXPECT_LE(labels[0]->bounds().height(), threeLines);
        for (const auto& l : labels)
            EXPECT_TRUE(within(onWindow(l), box)) << l->text().substr(0, 30);

        // A message too long for the box scrolls in it; dragged up, it shows its last line.
        auto areas = boxed<ScrollView>(*alert);
        // Title and message both sit directly in the box only when the message fits; otherwise the
        // message moves into a scroll view.
        const bool fits = labels.size() == 2;
        EXPECT_EQ(areas.size(), fits ? 0u : 1u);
        if (!areas.empty()) {
            auto area = areas[0];
            EXPECT_TRUE(within(onWindow(area), box));
            ASSERT_EQ(area->subviews().size(), 1u);
            auto message = std::dynamic_pointer_cast<Label>(area->subviews()[0]);
            ASSERT_TRUE(message);
            EXPECT_EQ(message->text(), c.message);
            const ui::Point mid = TouchDriver::centerOf(area);
            // Each drag moves up by half of the area's height less 20 points, with half a second
            // for it to settle. It stops at the maximum offset or after 20 drags.
            const double reach = area->bounds().height() - 20;
            for (int i = 0; i < 20 && area->contentOffset().y < area->maximumOffset().y; ++i) {
                ASSERT_TRUE(driver.drag(mid, {mid.x, mid.y - reach / 2}));
                advance(0.5);
            }
            // At the end, the bottom of the visible part lines up with the message's bottom.
            EXPECT_EQ(area->contentOffset().y + area->bounds().height(), message->frame().maxY());
        }
        ASSERT_TRUE(driver.pressAlertButton(c.other));
        // The other button is index 1, and the tag was never set, so it is 0.
        EXPECT_EQ(log->calls.front(), "clicked 1 tag 0");
        EXPECT_FALSE(alert->isVisible());
    }
}

// Cancel sits left of the other button when both fit side by side, and
// under the others when they are stacked.
TEST_F(AlertViewTest, ButtonsKeepTheirOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        // Button indexes in screen order: left to right when side by side, top to bottom when
        // stacked.
        std::vector<int> order; // indexes, left to right or top to bottom
        bool sideBySide;
    };
    const Case cases[] = {
        {"two", "取消", {"查看"}, {0, 1}, true},
        {"two without cancel", std::nullopt, {"好", "不"}, {0, 1}, true},
        {"two long", "继续录音并保存到我的录音", {"放弃录音并返回首页"}, {1, 0}, false},
        {"three", "取消", {"微信", "QQ"}, {1, 2, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alert = AlertView::make("提示", "m", {}, c.cancel, c.others);
        alert->show();
        // Checks each pair of neighbours, so three buttons give two comparisons.
        for (size_t i = 1; i < c.order.size(); ++i) {
            auto before = buttonAt(*alert, c.order[i - 1]), after = buttonAt(*alert, c.order[i]);
            ASSERT_TRUE(before && after);
            if (c.sideBySide) {
                EXPECT_EQ(before->frame().y(), after->frame().y());
                EXPECT_LT(before->frame().x(), after->frame().x());
            } else {
                EXPECT_EQ(before->frame().x(), after->frame().x());
                EXPECT_LT(before->frame().y(), after->frame().y());
            }
        }
        // Each alert is dismissed before the next case shows its own.
        alert->dismissWithClickedButtonIndex(0, false);
    }
}
